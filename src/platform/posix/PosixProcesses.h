#pragma once
// Processes on this machine: this process's id, starting programs (each argument passed as it
// is, nothing read by a shell), opening a file or address with the desktop's associated program
// (the freedesktop.org associations, through GIO), the default web browser, and ending this
// process.
#include <functional>
#include <mutex>
#include <set>

#include "platform/IProcesses.h"

namespace vornex::posix {

class PosixProcesses : public platform::IProcesses {
 public:
  ~PosixProcesses() override;

  platform::ProcessId currentProcessId() const override;
  // The command line is split into words at blanks; double quotes keep blanks inside a word.
  platform::ProcessId startProcess(const std::string& commandLine) override;
  platform::ProcessId startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  bool openWithAssociated(const std::string& target) override;
  std::string defaultBrowserPath() const override;
  // With an exit handler (the resident program's main loop sets one) the handler is told the
  // code and the caller unwinds, so that what the program holds is released on the way out;
  // without one the process ends here.
  void exitProcess(int code) override;
  void setExitHandler(std::function<void(int)> handler) { onExit_ = std::move(handler); }

  static std::vector<std::string> splitCommandLine(const std::string& commandLine);

 private:
  // Collects the programs started here that have ended, so none is left a zombie.
  void reap();

  std::function<void(int)> onExit_;
  std::mutex m_;
  std::set<platform::ProcessId> children_;
};

}  // namespace vornex::posix
