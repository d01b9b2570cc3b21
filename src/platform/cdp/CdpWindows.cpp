/*
 * Routes each window call by handle. Handles at or above the first own handle go to the program's
 * headless windows. Lower ones are looked up among the browser's frame windows and answered from
 * that browser, with zero, empty or false when none matches.
 */
#include "platform/cdp/CdpWindows.h"

#include "platform/cdp/CdpBrowser.h"

namespace vornex::cdp {

using platform::WindowHandle;

std::vector<WindowHandle> CdpWindows::topLevelWindows() const {
  std::vector<WindowHandle> out = own_.topLevelWindows();
  // Browser frame handles are appended after the program's own, so the list holds both kinds.
  frames_.appendHandles(out);
  return out;
}

bool CdpWindows::exists(WindowHandle w) const { return own(w) ? own_.exists(w) : browserOf(w) != nullptr; }

std::string CdpWindows::className(WindowHandle w) const {
  if (own(w)) return own_.className(w);
  return browserOf(w) ? kBrowserFrameClass : std::string();
}

std::string CdpWindows::caption(WindowHandle w) const {
  if (own(w)) return own_.caption(w);
  auto b = browserOf(w);
  return b ? BrowserFrameWindows::caption(*b) : std::string();
}

// The browser writes its windows' titles itself.
bool CdpWindows::setCaption(WindowHandle w, const std::string& c) { return own(w) && own_.setCaption(w, c); }

platform::ProcessId CdpWindows::processOf(WindowHandle w) const {
  if (own(w)) return own_.processOf(w);
  // Every browser window reports the one process the frame windows keep, not a process of its own.
  return browserOf(w) ? frames_.process() : 0;
}

bool CdpWindows::isVisible(WindowHandle w) const {
  if (own(w)) return own_.isVisible(w);
  auto b = browserOf(w);
  return b && b->visible();
}

bool CdpWindows::show(WindowHandle w, platform::ShowCommand how) {
  if (own(w)) return own_.show(w, how);
  auto b = browserOf(w);
  if (!b) return false;
  BrowserFrameWindows::show(*b, how);
  return true;
}

bool CdpWindows::setForeground(WindowHandle w) {
  if (own(w)) return own_.setForeground(w);
  auto b = browserOf(w);
  if (!b) return false;
  // For a browser window, foreground only means making it visible; foreground() still answers from
  // the program's own windows.
  b->setVisible(true);
  return true;
}

bool CdpWindows::postClose(WindowHandle w) {
  if (own(w)) return own_.postClose(w);
  auto b = browserOf(w);
  if (!b) return false;
  b->quit();
  return true;
}

platform::Rect CdpWindows::windowRect(WindowHandle w) const {
  if (own(w)) return own_.windowRect(w);
  auto b = browserOf(w);
  return b ? platform::Rect{0, 0, b->width(), b->height()} : platform::Rect{};
}

}  // namespace vornex::cdp
