#include "platform/sim/SimProcess.h"

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

SimProcess::SimProcess(SimDesktop& desk, platform::ProcessId pid, std::string commandLine)
    : desk_(desk),
      pid_(pid),
      commandLine_(std::move(commandLine)),
      loop_(desk.loop(), pid),
      windows_(desk.windows(), pid),
      platform_{desk.clock(), loop_,   desk.input(), desk.dialogs(), windows_, desk.folders(),
                desk.files(), *this,   desk.sound(), desk.system()} {}

platform::ProcessId SimProcess::startProcess(const std::string& commandLine) {
  return desk_.createProcess(commandLine).currentProcessId();
}

bool SimProcess::openWithAssociated(const std::string& target) {
  desk_.transcript().line("process", "open " + Transcript::quote(desk_.sandbox().display(target)));
  return true;
}

std::string SimProcess::defaultBrowserPath() const { return desk_.defaultBrowser; }

void SimProcess::exitProcess(int code) { desk_.endProcess(pid_, code); }

}  // namespace vornex::sim
