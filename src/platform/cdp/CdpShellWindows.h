#pragma once
// One shell-windows object over the real browser: its registered windows, and the registered
// and revoked events of each.
#include <memory>

#include "platform/IBrowser.h"
#include "platform/dom/EventSource.h"

namespace vornex::cdp {

class CdpBrowsers;

class CdpShellWindows : public platform::IShellWindows {
 public:
  explicit CdpShellWindows(CdpBrowsers& owner) : owner_(owner) {}
  long count() const override;
  std::shared_ptr<platform::IWebBrowser> item(long index) const override;
  std::vector<std::shared_ptr<platform::IWebBrowser>> items() const override;
  platform::Connection connect(platform::IShellWindowsEvents& sink) override { return events_.connect(sink); }
  void fire(bool registered, long cookie);

 private:
  CdpBrowsers& owner_;
  dom::EventSource<platform::IShellWindowsEvents> events_;
};

}  // namespace vornex::cdp
