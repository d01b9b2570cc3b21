#pragma once
// A machine without a desktop session that still has the watched browser: this machine's clock,
// message loop, files, folders, processes and system facts, the settings store in the files named,
// the Chromium the program starts (addresses it opens open there, its windows are browser windows
// beside the program's own), and no desktop (dialogs, sounds and the tray are told to the log, the
// notifier keeps its lines in a window nobody sees). For commands and benchmarks that run the whole
// program around a real page.
#include <functional>
#include <string>

#include "platform/Platform.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/cdp/CdpProcesses.h"
#include "platform/cdp/CdpWindows.h"
#include "platform/posix/HeadlessDialogs.h"
#include "platform/posix/HeadlessInput.h"
#include "platform/posix/HeadlessNotifierView.h"
#include "platform/posix/HeadlessSound.h"
#include "platform/posix/HeadlessTray.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PosixSystem.h"

namespace vornex::cdp {

class CdpHeadlessPlatform {
 public:
  using Log = std::function<void(const std::string&)>;
  CdpHeadlessPlatform(posix::PosixRegistry::Files registryFiles, CdpBrowsers::Options browser, Log log);
  CdpHeadlessPlatform(const CdpHeadlessPlatform&) = delete;
  CdpHeadlessPlatform& operator=(const CdpHeadlessPlatform&) = delete;

  platform::Platform& platform() { return platform_; }
  posix::PosixLoop& loop() { return loop_; }
  CdpBrowsers& browsers() { return browsers_; }
  // Runs the message loop until the program ends the process; answers its exit code.
  int run() { return loop_.run(); }

 private:
  Log log_;
  posix::PosixClock clock_;
  posix::PosixLoop loop_;
  posix::HeadlessInput input_;
  posix::HeadlessDialogs dialogs_;
  posix::PosixProcesses processes_;
  CdpBrowsers browsers_;
  CdpWindows windows_;
  posix::PosixFolders folders_;
  posix::PosixFiles files_;
  posix::HeadlessSound sound_;
  posix::PosixSystem system_;
  posix::PosixRegistry registry_;
  CdpProcesses browserProcesses_;
  posix::HeadlessTray tray_;
  posix::HeadlessNotifierViews notifierViews_;
  platform::Platform platform_;
};

}  // namespace vornex::cdp
