/*
 * Builds every simulated service in member declaration order, each from services declared before
 * it, then points the browser's settings at the registry and installs the browser's version value.
 * Processes are numbered from 1 upward and kept in a map that holds ended records too.
 */
#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

// browsers_ is declared after clock_ and windows_, which its constructor uses, so moving members
// would break it.
SimDesktop::SimDesktop(std::string sandboxRoot, bool keepSandbox)
    : sandbox_(std::move(sandboxRoot), keepSandbox),
      transcript_([this] { return clock_.now(); }),
      loop_(clock_, transcript_),
      dialogs_(transcript_, loop_),
      windows_(loop_, transcript_),
      files_(sandbox_, transcript_),
      folders_(*this),
      sound_(*this),
      system_(*this),
      registry_(sandbox_, transcript_),
      browsers_(*this),
      tray_(loop_, windows_, transcript_) {
  transcript_.showFoldersAs(sandbox_.variables());
  browsers_.setSettingsStore(&registry_);
  SimBrowsers::install(registry_.store());
}

SimProcess& SimDesktop::createProcess(const std::string& commandLine) {
  // Ids only grow, so none is reused; the returned reference stays valid because the record sits
  // behind a unique_ptr and is never erased here.
  platform::ProcessId pid = nextPid_++;
  auto p = std::make_unique<SimProcess>(*this, pid, commandLine);
  SimProcess& ref = *p;
  processes_[pid] = std::move(p);
  transcript_.line("process", std::to_string(pid) + " started " + Transcript::quote(commandLine));
  return ref;
}

SimProcess* SimDesktop::process(platform::ProcessId pid) {
  auto it = processes_.find(pid);
  return it == processes_.end() ? nullptr : it->second.get();
}

void SimDesktop::endProcess(platform::ProcessId pid, int code) {
  SimProcess* p = process(pid);
  // Ending an unknown or already ended process does nothing, so each exit is logged once.
  if (!p || p->ended()) return;
  // The record stays (with its exit code) so the runner can report it; its windows and timers go.
  transcript_.line("process", std::to_string(pid) + " exited with code " + std::to_string(code));
  windows_.dropProcess(pid);
  loop_.dropProcess(pid);
  p->markEnded(code);
}

}  // namespace vornex::sim
