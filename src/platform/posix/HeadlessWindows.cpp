/*
 * Keeps each window of the process in a map from handle to spec plus state. Handles come from a
 * counter that only goes up. Windows without a parent are top-level and also appear in order_,
 * front first, with topmost windows ahead of the rest. Activation and close requests are posted to
 * the message loop, and each posted task looks the window up again before it acts. Set-text calls
 * go straight to the handler.
 */
#include "platform/posix/HeadlessWindows.h"

#include <algorithm>

namespace vornex::posix {
using platform::WindowHandle;

const HeadlessWindows::Window* HeadlessWindows::find(WindowHandle w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

HeadlessWindows::Window* HeadlessWindows::find(WindowHandle w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

WindowHandle HeadlessWindows::createWindow(const platform::WindowSpec& spec) {
  // Handles are never reused, so a stale handle misses in find() and is not mistaken for a newer
  // window.
  WindowHandle h = next_++;
  windows_[h] = Window{spec};
  // Only top-level windows take part in the z-order.
  if (spec.parent == 0) {
    order_.push_back(h);
    toFrontOfBand(h);
  }
  return h;
}

void HeadlessWindows::destroyWindow(WindowHandle w) {
  if (!find(w)) return;
  // Dependants are collected before the erase, while their links to w can still be found by
  // scanning the map.
  std::vector<WindowHandle> dependants;
  for (const auto& [h, win] : windows_)
    if (win.spec.parent == w || win.spec.owner == w) dependants.push_back(h);
  windows_.erase(w);
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  if (foreground_ == w) foreground_ = 0;
  // The recursion also removes each dependant's own children. A window reached twice stops at the
  // find() check.
  for (WindowHandle d : dependants) destroyWindow(d);
}

std::vector<WindowHandle> HeadlessWindows::topLevelWindows() const { return order_; }

std::string HeadlessWindows::className(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->spec.className : std::string();
}

std::string HeadlessWindows::caption(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->spec.caption : std::string();
}

bool HeadlessWindows::setCaption(WindowHandle w, const std::string& caption) {
  Window* win = find(w);
  if (!win) return false;
  win->spec.caption = caption;
  return true;
}

WindowHandle HeadlessWindows::ownerOf(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->spec.owner : 0;
}

WindowHandle HeadlessWindows::parentOf(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->spec.parent : 0;
}

bool HeadlessWindows::isVisible(WindowHandle w) const {
  const Window* win = find(w);
  return win && win->spec.visible;
}

bool HeadlessWindows::isTopmost(WindowHandle w) const {
  const Window* win = find(w);
  return win && win->topmost;
}

bool HeadlessWindows::show(WindowHandle w, platform::ShowCommand how) {
  Window* win = find(w);
  if (!win) return false;
  switch (how) {
    case platform::ShowCommand::Hide:
      win->spec.visible = false;
      if (foreground_ == w) foreground_ = 0;
      break;
    case platform::ShowCommand::ShowNormal:
    case platform::ShowCommand::Restore:
      win->spec.visible = true;
      win->minimized = false;
      break;
    // A minimised window stays visible but loses the foreground. setForeground refuses it until it
    // is restored.
    case platform::ShowCommand::Minimize:
      win->spec.visible = true;
      win->minimized = true;
      if (foreground_ == w) foreground_ = 0;
      break;
    // A plain Show leaves the minimised flag as it was.
    case platform::ShowCommand::Show: win->spec.visible = true; break;
  }
  return true;
}

void HeadlessWindows::toFrontOfBand(WindowHandle w) {
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  bool top = isTopmost(w);
  auto at = order_.begin();
  if (!top)
    while (at != order_.end() && isTopmost(*at)) ++at;
  order_.insert(at, w);
}

bool HeadlessWindows::setZOrder(WindowHandle w, WindowHandle insertAfter) {
  Window* win = find(w);
  if (!win || win->spec.parent != 0) return false;
  switch (insertAfter) {
    // Special insertAfter values: -1 makes the window topmost, -2 clears topmost, and 0 keeps its
    // band. In each case the window moves to the front of its band.
    case -1:
      win->topmost = true;
      toFrontOfBand(w);
      return true;
    case -2:
      win->topmost = false;
      toFrontOfBand(w);
      return true;
    case 0: toFrontOfBand(w); return true;
    // Value 1 clears topmost and sends the window to the very back.
    case 1:
      win->topmost = false;
      order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
      order_.push_back(w);
      return true;
    default: break;
  }
  const Window* after = find(insertAfter);
  if (!after || insertAfter == w || after->spec.parent != 0) return false;
  // Any other value names a top-level window. w takes that window's band and goes directly behind
  // it.
  win->topmost = after->topmost;
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  order_.insert(std::find(order_.begin(), order_.end(), insertAfter) + 1, w);
  return true;
}

bool HeadlessWindows::setForeground(WindowHandle w) {
  Window* win = find(w);
  if (!win || win->spec.parent != 0 || !win->spec.visible || win->minimized) return false;
  foreground_ = w;
  toFrontOfBand(w);
  if (auto cb = win->spec.onActivate) {
    // The activation handler runs later from the loop, and only if the window still exists by
    // then.
    loop_.post([this, w, cb] {
      if (find(w)) cb();
    });
  }
  return true;
}

WindowHandle HeadlessWindows::foreground() const { return foreground_; }

bool HeadlessWindows::postClose(WindowHandle w) {
  if (!find(w)) return false;
  loop_.post([this, w] {
    Window* win = find(w);
    if (!win) return;
    // With no close handler, a close request destroys the window.
    if (auto cb = win->spec.onCloseRequest) cb();
    else destroyWindow(w);
  });
  return true;
}

bool HeadlessWindows::sendText(WindowHandle w, const std::string& text) {
  Window* win = find(w);
  if (!win) return false;
  if (auto cb = win->spec.onSetText) cb(text);
  return true;
}

bool HeadlessWindows::setOpacity(WindowHandle w, int level) {
  Window* win = find(w);
  if (!win) return false;
  // Out-of-range levels are clamped, so 300 gives 255 and -5 gives 0. Windows start at 0.
  win->opacity = std::clamp(level, 0, 255);
  return true;
}

int HeadlessWindows::opacity(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->opacity : 0;
}

platform::Rect HeadlessWindows::windowRect(WindowHandle w) const {
  const Window* win = find(w);
  return win ? win->spec.rect : platform::Rect{};
}

bool HeadlessWindows::moveWindow(WindowHandle w, const platform::Rect& r) {
  Window* win = find(w);
  if (!win) return false;
  win->spec.rect = r;
  return true;
}

}  // namespace vornex::posix
