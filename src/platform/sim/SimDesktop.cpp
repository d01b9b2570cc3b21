#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

bool SimFiles::writeFileAtomically(const std::string& p, const std::string& content, bool ownerOnly) {
  bool ok = real_.writeFileAtomically(p, content, ownerOnly);
  transcript_.line("file", (ok ? "wrote " : "could not write ") + box_.display(p));
  return ok;
}

bool SimFiles::removeFile(const std::string& p) {
  bool ok = real_.removeFile(p);
  if (ok) transcript_.line("file", "deleted " + box_.display(p));
  return ok;
}

bool SimFiles::moveFile(const std::string& from, const std::string& to) {
  bool ok = real_.moveFile(from, to);
  if (ok) transcript_.line("file", "moved " + box_.display(from) + " to " + box_.display(to));
  return ok;
}

std::string SimFolders::specialFolder(int id) const {
  const Sandbox& b = desk_.sandbox();
  switch (id) {
    case platform::kStartup: return desk_.hasStartupFolders ? b.userStartup() : std::string();
    case platform::kCommonStartup: return desk_.hasStartupFolders ? b.machineStartup() : std::string();
    case platform::kLocalAppData: return b.userData();
    case platform::kCommonAppData: return b.machineData();
    default: return {};
  }
}
std::string SimFolders::tempFolder() const { return desk_.sandbox().temp() + "/"; }
std::string SimFolders::programFolder() const { return desk_.sandbox().program() + "/"; }
std::string SimFolders::userConfigFolder() const { return desk_.sandbox().userConfig(); }
std::string SimFolders::machineConfigFolder() const { return desk_.sandbox().machineConfig(); }

bool SimSound::playFile(const std::string& path, bool asynchronous) {
  bool ok = !path.empty() && desk_.files().exists(path);
  desk_.transcript().line("sound", (ok ? "play " : "cannot play ") + desk_.sandbox().display(path) +
                                       (asynchronous ? " (asynchronous)" : ""));
  return ok;
}

void SimSound::beep(int frequencyHz, int durationMs) {
  desk_.transcript().line("sound", "beep " + std::to_string(frequencyHz) + " Hz " + std::to_string(durationMs) + " ms");
}

platform::OsVersion SimSystem::osVersion() const {
  switch (desk_.platformClass) {
    case 0: return {true, 2, 4, 0, 1381};
    case 1: return {true, 1, 4, 10, 2222};
    default: return {true, 2, 5, 1, 2600};
  }
}

std::string SimSystem::loginName() const { return desk_.loginName; }

SimProcess::SimProcess(SimDesktop& desk, platform::ProcessId pid, std::string commandLine)
    : desk_(desk),
      pid_(pid),
      commandLine_(std::move(commandLine)),
      loop_(desk.loop(), pid),
      windows_(desk.windows(), pid),
      platform_{desk.clock(), loop_,   desk.input(), desk.dialogs(), windows_, desk.folders(),
                desk.files(), *this,   desk.sound(), desk.system(), desk.registry()} {}

platform::ProcessId SimProcess::startProcess(const std::string& commandLine) {
  return desk_.createProcess(commandLine).currentProcessId();
}

bool SimProcess::openWithAssociated(const std::string& target) {
  desk_.transcript().line("process", "open " + Transcript::quote(desk_.sandbox().display(target)));
  return true;
}

std::string SimProcess::defaultBrowserPath() const { return desk_.defaultBrowser; }

void SimProcess::exitProcess(int code) { desk_.endProcess(pid_, code); }

SimDesktop::SimDesktop(std::string sandboxRoot, bool keepSandbox)
    : sandbox_(std::move(sandboxRoot), keepSandbox),
      transcript_([this] { return clock_.now().toClockText(); }),
      loop_(clock_, transcript_),
      dialogs_(transcript_),
      windows_(loop_, transcript_),
      files_(sandbox_, transcript_),
      folders_(*this),
      sound_(*this),
      system_(*this),
      registry_(sandbox_, transcript_) {}

SimProcess& SimDesktop::createProcess(const std::string& commandLine) {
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
  if (!p || p->ended()) return;
  // The record stays (with its exit code) so the runner can report it; its windows and timers go.
  transcript_.line("process", std::to_string(pid) + " exited with code " + std::to_string(code));
  windows_.dropProcess(pid);
  loop_.dropProcess(pid);
  p->markEnded(code);
}

}  // namespace vornex::sim
