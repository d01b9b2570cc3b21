#pragma once
// Everything a process of the program needs when it runs on this machine without a desktop
// session: the real clock, message loop, files, folders, settings store, processes, system facts
// and single-instance channel, with the headless windows, dialogs, input, sound and browser side
// (see each of those for what a desktop front end will put in their place).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/HeadlessBrowsers.h"
#include "platform/posix/HeadlessDialogs.h"
#include "platform/posix/HeadlessInput.h"
#include "platform/posix/HeadlessNotifierView.h"
#include "platform/posix/HeadlessSound.h"
#include "platform/posix/HeadlessTray.h"
#include "platform/posix/HeadlessWindows.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PosixSingleInstance.h"
#include "platform/posix/PosixSystem.h"

namespace vornex::posix {

class HeadlessPlatform {
 public:
  struct Options {
    // Where the single-instance channel lives; empty: the user's runtime folder.
    std::string instanceFolder;
    // The settings store's files; unset: under the desktop's settings folders.
    std::optional<PosixRegistry::Files> registryFiles;
    // Where dialogs and sounds are told; unset: standard error.
    std::function<void(const std::string&)> log;
  };
  explicit HeadlessPlatform(Options options);
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  platform::Platform& platform() { return platform_; }
  PosixLoop& loop() { return loop_; }
  HeadlessWindows& windows() { return windows_; }

  // Runs the message loop until the program ends the process; answers its exit code.
  int run();
  // Closes the single-instance channel: no later start reaches this process any more. Whoever
  // handles its requests must not go before this is done.
  void closeSingleInstance();

 private:
  std::function<void(const std::string&)> log_;
  PosixClock clock_;
  PosixLoop loop_;
  HeadlessInput input_;
  HeadlessDialogs dialogs_;
  PosixProcesses processes_;
  HeadlessWindows windows_;
  PosixFolders folders_;
  PosixFiles files_;
  HeadlessSound sound_;
  PosixSystem system_;
  PosixRegistry registry_;
  HeadlessBrowsers browsers_;
  HeadlessTray tray_;
  HeadlessNotifierViews notifierViews_;
  std::unique_ptr<PosixSingleInstance> singleInstance_;
  platform::Platform platform_;
};

}  // namespace vornex::posix
