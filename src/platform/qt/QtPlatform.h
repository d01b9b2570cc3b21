#pragma once
// Everything the program needs on a Linux desktop: the toolkit's event loop, tray icon, dialogs,
// the X11 window, key and mouse services, sounds through the sound server, with the real clock,
// files, folders, settings store, processes, system facts and single-instance channel of this
// machine, and the browser the program watches: a Chromium it starts and owns, talking over the
// DevTools pipe, when it is asked for one; else no browser window is watched.
//
// The browser's adapter runs on the toolkit's loop, so it is made here, after the loop and before
// anything that hands it out. Addresses the program opens (the default browser, an address opened
// with its associated program) then open windows of that browser.
//
// The application object must exist before this and outlive it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/cdp/CdpProcesses.h"
#include "platform/posix/HeadlessBrowsers.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PosixSingleInstance.h"
#include "platform/posix/PosixSystem.h"
#include "platform/qt/BrowserFactsRegistry.h"
#include "platform/qt/PulseSound.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtNotifierView.h"
#include "platform/qt/QtTray.h"
#include "platform/qt/QtWindows.h"
#include "platform/qt/X11Desktop.h"

namespace vornex::qt {

class QtPlatform {
 public:
  struct Options {
    // Where the single-instance channel lives; empty: the user's runtime folder.
    std::string instanceFolder;
    // The settings store's files; unset: under the desktop's settings folders.
    std::optional<posix::PosixRegistry::Files> registryFiles;
    // The watched browser; unset: none is watched (no browser windows, no cookies, no cache).
    std::optional<cdp::CdpBrowsers::Options> browser;
  };
  explicit QtPlatform(Options options);
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  platform::Platform& platform() { return platform_; }
  QtLoop& loop() { return loop_; }
  QtTray& tray() { return tray_; }
  X11Desktop& x11() { return x11_; }
  // The watched browser, or null when none is.
  cdp::CdpBrowsers* browser() { return browser_.get(); }
  // On a Wayland session the other programs' windows are out of reach (see the README).
  bool otherWindowsInReach() const { return x11_.connected(); }

  // Runs the event loop until the program ends the process; answers its exit code.
  int run();
  // Closes the single-instance channel: no later start reaches this process any more.
  void closeSingleInstance();

 private:
  posix::PosixClock clock_;
  QtLoop loop_;
  X11Desktop x11_;
  QtInput input_;
  QtDialogs dialogs_;
  posix::PosixProcesses processes_;
  QtWindows windows_;
  posix::PosixFolders folders_;
  posix::PosixFiles files_;
  PulseSound sound_;
  posix::PosixSystem system_;
  posix::PosixRegistry registry_;
  BrowserFactsRegistry browserFacts_;
  QtTray tray_;
  posix::HeadlessBrowsers noBrowser_;
  std::unique_ptr<cdp::CdpBrowsers> browser_;
  std::unique_ptr<cdp::CdpProcesses> browserProcesses_;
  QtNotifierViews notifierViews_;
  std::unique_ptr<posix::PosixSingleInstance> singleInstance_;
  platform::Platform platform_;
};

}  // namespace vornex::qt
