#pragma once
// The browser side of a process that runs without a desktop: no browser windows can be watched,
// so there is no shell-windows object, and no window takes a settings notice.
//
// The browser adapter of a desktop session replaces this.
#include "platform/IBrowser.h"

namespace vornex::posix {

class HeadlessBrowsers : public platform::IBrowsers {
 public:
  std::shared_ptr<platform::IShellWindows> shellWindows() override { return nullptr; }
  bool notifySettingsChanged(platform::WindowHandle, int) override { return false; }
};

}  // namespace vornex::posix
