#pragma once
// The simulated desktop: one virtual clock, message loop, input state, dialog queue and window
// table shared by every simulated process, over a sandbox folder on disk. Each process gets its
// own Platform (its own process id for windows, timers and exits).
#include <map>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/PosixFiles.h"
#include "platform/sim/Sandbox.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimLoop.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimDesktop;

// Files on the real disk inside the sandbox; writes are recorded in the transcript.
class SimFiles : public platform::IFiles {
 public:
  SimFiles(const Sandbox& box, Transcript& t) : box_(box), transcript_(t) {}
  bool exists(const std::string& p) const override { return real_.exists(p); }
  bool isFolder(const std::string& p) const override { return real_.isFolder(p); }
  std::optional<std::string> readFile(const std::string& p) const override { return real_.readFile(p); }
  bool writeFileAtomically(const std::string& p, const std::string& content, bool ownerOnly) override;
  bool removeFile(const std::string& p) override;
  bool moveFile(const std::string& from, const std::string& to) override;
  bool createFolder(const std::string& p, bool ownerOnly) override { return real_.createFolder(p, ownerOnly); }

 private:
  const Sandbox& box_;
  Transcript& transcript_;
  posix::PosixFiles real_;
};

class SimFolders : public platform::IFolders {
 public:
  explicit SimFolders(const SimDesktop& d) : desk_(d) {}
  std::string specialFolder(int id) const override;
  std::string tempFolder() const override;
  std::string programFolder() const override;
  std::string executableName() const override { return "vornex"; }
  std::string userConfigFolder() const override;
  std::string machineConfigFolder() const override;

 private:
  const SimDesktop& desk_;
};

class SimSound : public platform::ISound {
 public:
  explicit SimSound(SimDesktop& d) : desk_(d) {}
  bool playFile(const std::string& path, bool asynchronous) override;
  void beep(int frequencyHz, int durationMs) override;

 private:
  SimDesktop& desk_;
};

class SimSystem : public platform::ISystem {
 public:
  explicit SimSystem(const SimDesktop& d) : desk_(d) {}
  platform::OsVersion osVersion() const override;
  std::string loginName() const override;

 private:
  const SimDesktop& desk_;
};

class SimProcess : public platform::IProcesses {
 public:
  SimProcess(SimDesktop& desk, platform::ProcessId pid, std::string commandLine);

  platform::ProcessId currentProcessId() const override { return pid_; }
  platform::ProcessId startProcess(const std::string& commandLine) override;
  bool openWithAssociated(const std::string& target) override;
  std::string defaultBrowserPath() const override;
  void exitProcess(int code) override;

  platform::Platform& platform() { return platform_; }
  const std::string& commandLine() const { return commandLine_; }
  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }
  void markEnded(int code) {
    ended_ = true;
    exitCode_ = code;
  }

 private:
  SimDesktop& desk_;
  platform::ProcessId pid_;
  std::string commandLine_;
  bool ended_ = false;
  int exitCode_ = 0;
  SimProcessLoop loop_;
  SimProcessWindows windows_;
  platform::Platform platform_;
};

class SimDesktop {
 public:
  explicit SimDesktop(std::string sandboxRoot = {}, bool keepSandbox = false);

  Transcript& transcript() { return transcript_; }
  SimClock& clock() { return clock_; }
  SimLoop& loop() { return loop_; }
  SimInput& input() { return input_; }
  SimDialogs& dialogs() { return dialogs_; }
  SimWindows& windows() { return windows_; }
  const Sandbox& sandbox() const { return sandbox_; }
  SimFiles& files() { return files_; }
  SimFolders& folders() { return folders_; }
  SimSound& sound() { return sound_; }
  SimSystem& system() { return system_; }
  SimRegistry& registry() { return registry_; }

  // A new simulated process (the program or any other). Its id is recorded in the transcript.
  SimProcess& createProcess(const std::string& commandLine);
  SimProcess* process(platform::ProcessId pid);
  void endProcess(platform::ProcessId pid, int code);

  // What the script sets about the machine.
  int platformClass = 2;           // 2 = NT 5.0 or later, 1 = 9x, 0 = older NT
  std::string loginName = "jo";    // empty: the login name can't be read
  std::string defaultBrowser = "/usr/bin/sim-browser";
  bool hasStartupFolders = true;

 private:
  Sandbox sandbox_;
  SimClock clock_;
  Transcript transcript_;
  SimLoop loop_;
  SimInput input_;
  SimDialogs dialogs_;
  SimWindows windows_;
  SimFiles files_;
  SimFolders folders_;
  SimSound sound_;
  SimSystem system_;
  SimRegistry registry_;
  std::map<platform::ProcessId, std::unique_ptr<SimProcess>> processes_;
  platform::ProcessId nextPid_ = 1;
};

}  // namespace vornex::sim
