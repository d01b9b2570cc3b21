/*
 * Answers window-list questions about the watched browser's page targets by looking each one up
 * through the CdpBrowsers that watch set. With nothing watched, lookups find nothing and the
 * process is 0.
 */
#include "platform/cdp/BrowserFrameWindows.h"

#include "platform/cdp/CdpBrowser.h"
#include "platform/cdp/CdpBrowsers.h"

namespace vornex::cdp {

std::shared_ptr<CdpBrowser> BrowserFrameWindows::find(platform::WindowHandle w) const {
  if (!browsers_ || w <= 0) return nullptr;
  auto b = browsers_->find(w);
  return b && b->hwnd() == w ? b : nullptr;
}

void BrowserFrameWindows::appendHandles(std::vector<platform::WindowHandle>& out) const {
  if (!browsers_) return;
  for (const auto& b : browsers_->windows())
    if (b->hwnd() != 0) out.push_back(b->hwnd());
}

platform::ProcessId BrowserFrameWindows::process() const { return browsers_ ? browsers_->connection().pid() : 0; }

std::string BrowserFrameWindows::caption(const CdpBrowser& b) {
  std::string page = b.locationName();
  if (page.empty()) page = b.locationURL();
  // Uses the page's title, else its address, followed by " - Chromium"; a page with neither gives
  // just "Chromium".
  return page.empty() ? std::string("Chromium") : page + " - Chromium";
}

void BrowserFrameWindows::show(CdpBrowser& b, platform::ShowCommand how) {
  // Hide and Minimize both minimize the browser's window; every other command sets it back to
  // normal.
  b.setVisible(how != platform::ShowCommand::Hide && how != platform::ShowCommand::Minimize);
}

}  // namespace vornex::cdp
