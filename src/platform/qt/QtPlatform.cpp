/*
 * Builds the desktop services in member order and puts the optional browser adapter in place of
 * the plain process and browser services. It gathers everything into the platform table that the
 * program receives and ties the process's exit to the event loop.
 */
#include "platform/qt/QtPlatform.h"

namespace vornex::qt {

namespace {

// Without browser options there is no adapter, and the table takes the plain processes and the
// headless browsers instead.
std::unique_ptr<cdp::CdpBrowsers> makeBrowser(platform::IMessageLoop& loop,
                                              const std::optional<cdp::CdpBrowsers::Options>& o) {
  return o ? std::make_unique<cdp::CdpBrowsers>(loop, *o) : nullptr;
}

std::function<std::string()> versionOf(const std::optional<cdp::CdpBrowsers::Options>& o) {
  if (!o) return nullptr;
  // The launch settings are captured by value, so the lookup does not depend on the options
  // outliving it.
  return [launch = o->launch] { return cdp::browserVersion(launch); };
}

}  // namespace

QtPlatform::QtPlatform(Options options)
    : input_(x11_),
      windows_(loop_, processes_.currentProcessId(), x11_),
      registry_(options.registryFiles ? *options.registryFiles : posix::PosixRegistry::filesUnder(folders_)),
      browserFacts_(registry_, versionOf(options.browser)),
      tray_(loop_),
      browser_(makeBrowser(loop_, options.browser)),
      browserProcesses_(
          browser_ ? std::make_unique<cdp::CdpProcesses>(processes_, *browser_, options.browser->launch.program)
                   : nullptr),
      notifierViews_(windows_),
      singleInstance_(std::make_unique<posix::PosixSingleInstance>(
          options.instanceFolder, [this](std::function<void()> work) { loop_.post(std::move(work)); })),
      platform_{clock_,
                loop_,
                input_,
                dialogs_,
                windows_,
                folders_,
                files_,
                browserProcesses_ ? static_cast<platform::IProcesses&>(*browserProcesses_) : processes_,
                sound_,
                system_,
                browserFacts_,
                browser_ ? static_cast<platform::IBrowsers&>(*browser_) : noBrowser_,
                tray_,
                notifierViews_,
                singleInstance_.get()} {
  // Ending the process through the processes service quits the loop, and run() answers that code.
  processes_.setExitHandler([this](int code) { loop_.quit(code); });
  windows_.watchBrowserWindows(browser_.get());
}

int QtPlatform::run() { return loop_.run(); }

void QtPlatform::closeSingleInstance() {
  // The table's pointer is cleared before the channel is destroyed, so the table never points at a
  // destroyed channel.
  platform_.singleInstance = nullptr;
  singleInstance_.reset();
}

}  // namespace vornex::qt
