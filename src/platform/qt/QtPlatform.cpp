#include "platform/qt/QtPlatform.h"

namespace vornex::qt {

QtPlatform::QtPlatform(Options options, platform::IBrowsers& browsers)
    : input_(x11_),
      windows_(loop_, processes_.currentProcessId(), x11_),
      registry_(options.registryFiles ? *options.registryFiles : posix::PosixRegistry::filesUnder(folders_)),
      tray_(loop_),
      notifierViews_(windows_),
      singleInstance_(std::make_unique<posix::PosixSingleInstance>(
          options.instanceFolder, [this](std::function<void()> work) { loop_.post(std::move(work)); })),
      platform_{clock_,    loop_,    input_,     dialogs_,       windows_,
                folders_,  files_,   processes_, sound_,         system_,
                registry_, browsers, tray_,      notifierViews_, singleInstance_.get()} {
  processes_.setExitHandler([this](int code) { loop_.quit(code); });
}

int QtPlatform::run() { return loop_.run(); }

void QtPlatform::closeSingleInstance() {
  platform_.singleInstance = nullptr;
  singleInstance_.reset();
}

}  // namespace vornex::qt
