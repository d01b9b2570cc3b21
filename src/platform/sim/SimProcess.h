/*
 * Models one process of the simulated desktop. It holds the process's id, command line and exit
 * state, and its own views of the shared loop and window table, plus its notifier windows. From
 * these and the desktop-wide services it builds the Platform bundle its code runs against.
 */
#pragma once
#include <string>
#include "platform/IProcesses.h"
#include "platform/Platform.h"
#include "platform/sim/SimNotifierView.h"
#include "platform/sim/SimProcessLoop.h"
#include "platform/sim/SimProcessWindows.h"

namespace vornex::sim {

class SimDesktop;

class SimProcess : public platform::IProcesses {
 public:
  SimProcess(SimDesktop& desk, platform::ProcessId pid, std::string commandLine);

  platform::ProcessId currentProcessId() const override { return pid_; }
  platform::ProcessId startProcess(const std::string& commandLine) override;
  platform::ProcessId startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  bool openWithAssociated(const std::string& target) override;
  std::string defaultBrowserPath() const override;
  void exitProcess(int code) override;

  platform::Platform& platform() { return platform_; }
  SimNotifierViews& notifierViews() { return notifierViews_; }
  const std::string& commandLine() const { return commandLine_; }
  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }
  // Only records the end and its code; it stops nothing by itself.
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
  // These are initialised in declaration order: notifierViews_ uses loop_ and windows_, and
  // platform_ uses all three, so the order must stay.
  SimProcessLoop loop_;
  SimProcessWindows windows_;
  SimNotifierViews notifierViews_;
  platform::Platform platform_;
};

}  // namespace vornex::sim
