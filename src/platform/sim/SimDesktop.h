#pragma once
// The simulated desktop: one virtual clock, message loop, input state, dialog queue and window
// table shared by every simulated process, over a sandbox folder on disk. Each process gets its
// own Platform (its own process id for windows, timers and exits).
#include <map>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/sim/Sandbox.h"
#include "platform/sim/SimBrowsers.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimFolders.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimLoop.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSound.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/SimTray.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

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
  SimBrowsers& browsers() { return browsers_; }
  SimTray& tray() { return tray_; }

  // A new simulated process (the program or any other). Its id is recorded in the transcript.
  SimProcess& createProcess(const std::string& commandLine);
  SimProcess* process(platform::ProcessId pid);
  void endProcess(platform::ProcessId pid, int code);

  // What the script sets about the machine.
  int platformClass = 2;         // 2 = NT 5.0 or later, 1 = 9x, 0 = older NT
  std::string loginName = "jo";  // empty: the login name can't be read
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
  SimBrowsers browsers_;
  SimTray tray_;
  std::map<platform::ProcessId, std::unique_ptr<SimProcess>> processes_;
  platform::ProcessId nextPid_ = 1;
};

}  // namespace vornex::sim
