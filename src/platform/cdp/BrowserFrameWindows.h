#pragma once
// The watched browser's windows (its page targets) as browser frame windows, as every window list
// of the program answers for them: which handle is one, its class, caption and process, and how it
// shows, hides and closes. The window lists keep their own windows and ask this for the browser's.
#include <memory>
#include <string>
#include <vector>

#include "platform/IWindows.h"

namespace vornex::cdp {

class CdpBrowsers;
class CdpBrowser;

class BrowserFrameWindows {
 public:
  // The class the program knows a browser's frame window by.
  static constexpr const char* kClass = "IEFrame";

  void watch(CdpBrowsers* browsers) { browsers_ = browsers; }

  // The browser window with this handle; none when it is no browser window (or it has gone).
  std::shared_ptr<CdpBrowser> find(platform::WindowHandle w) const;
  void appendHandles(std::vector<platform::WindowHandle>& out) const;
  platform::ProcessId process() const;

  static std::string caption(const CdpBrowser& b);
  static void show(CdpBrowser& b, platform::ShowCommand how);

 private:
  CdpBrowsers* browsers_ = nullptr;
};

}  // namespace vornex::cdp
