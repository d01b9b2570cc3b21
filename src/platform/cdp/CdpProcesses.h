#pragma once
// The program's own browser as the desktop's web browser: starting the default browser, opening
// an address with its associated program, or starting the browser's program by its path opens a
// window of the Chromium the program watches instead of a browser it could not see. Everything
// else goes to the processes service underneath.
#include <string>
#include <vector>

#include "platform/IProcesses.h"
#include "platform/cdp/CdpBrowsers.h"

namespace vornex::cdp {

class CdpProcesses : public platform::IProcesses {
 public:
  // browserProgram: the path that names the browser (Chromium's program).
  CdpProcesses(platform::IProcesses& base, CdpBrowsers& browsers, std::string browserProgram)
      : base_(base), browsers_(browsers), program_(std::move(browserProgram)) {}

  platform::ProcessId currentProcessId() const override { return base_.currentProcessId(); }
  // A command line that starts the browser's program opens its first argument in a window.
  platform::ProcessId startProcess(const std::string& commandLine) override;
  platform::ProcessId startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  // A web address opens in a window of the browser; anything else as the desktop opens it.
  bool openWithAssociated(const std::string& target) override;
  std::string defaultBrowserPath() const override { return program_; }
  void exitProcess(int code) override { base_.exitProcess(code); }

 private:
  platform::ProcessId openWindow(const std::string& url);
  platform::IProcesses& base_;
  CdpBrowsers& browsers_;
  std::string program_;
};

}  // namespace vornex::cdp
