/*
 * Implements the simulated window table: creating and destroying windows, showing them, ordering
 * them, focus, captions, close requests, text, opacity and the task bar. windows_ maps each handle
 * to its state. zorder_ holds only top-level windows, front first, with all topmost windows ahead
 * of the others; placeInBand restores that order after a window's flag changes. Callbacks from a
 * window's spec run in two ways: onActivate and onCloseRequest are queued on the owning process's
 * loop and checked again when they run, while onSetText runs at once. Changes are written to the
 * transcript through say.
 */
#include "platform/sim/SimWindows.h"

#include <algorithm>

namespace vornex::sim {
using platform::ShowCommand;
using platform::WindowHandle;

platform::WindowHandle SimWindows::create(platform::ProcessId pid, const platform::WindowSpec& spec) {
  Window w;
  // Handles come from next_, which starts at 1001, rises by one each time and is never reused.
  w.handle = next_++;
  w.pid = pid;
  w.spec = spec;
  w.visible = spec.visible;
  windows_[w.handle] = w;
  // A new top-level window goes in front of the other normal windows, right after the topmost
  // band. For example, with zorder_ = [A topmost, B], the count is 1 and the new window goes
  // between A and B. Child windows are never in zorder_.
  if (spec.parent == 0)
    zorder_.insert(
        zorder_.begin() + static_cast<long>(std::count_if(zorder_.begin(), zorder_.end(),
                                                          [&](WindowHandle h) { return windows_[h].topmost; })),
        w.handle);
  std::string kind = spec.parent ? " child of " + std::to_string(spec.parent) : "";
  say(w.handle, "created class " + Transcript::quote(spec.className) + " caption " + Transcript::quote(spec.caption) +
                    " process " + std::to_string(pid) + (w.visible ? " visible" : " hidden") + kind);
  return w.handle;
}

void SimWindows::destroy(WindowHandle w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  // Child windows go with their parent.
  std::vector<WindowHandle> children;
  // Children are collected first and destroyed after the loop, because destroy erases from
  // windows_, which the loop is walking.
  for (auto& [h, win] : windows_)
    if (win.spec.parent == w) children.push_back(h);
  // Destruction is recursive, so grandchildren go first and each one writes its own "closed" line
  // before its parent's.
  for (auto c : children) destroy(c);
  windows_.erase(w);
  zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), w), zorder_.end());
  // A destroyed window loses the foreground and the focus, leaving 0 rather than moving either to
  // another window.
  if (foreground_ == w) foreground_ = 0;
  if (active_ == w) active_ = 0;
  say(w, "closed");
  // The listeners are copied, so a listener that adds another listener does not disturb this loop.
  auto listeners = destroyListeners_;
  for (auto& f : listeners) f(w);
}

void SimWindows::dropProcess(platform::ProcessId pid) {
  std::vector<WindowHandle> mine;
  for (auto& [h, win] : windows_)
    if (win.pid == pid && win.spec.parent == 0) mine.push_back(h);
  // Top-level windows go first, taking their children with them. The second pass removes the
  // process's windows that are left, such as its children of other processes' windows.
  for (auto h : mine) destroy(h);
  std::vector<WindowHandle> rest;
  for (auto& [h, win] : windows_)
    if (win.pid == pid) rest.push_back(h);
  for (auto h : rest) destroy(h);
}

const SimWindows::Window* SimWindows::find(WindowHandle w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

SimWindows::Window* SimWindows::find(WindowHandle w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<WindowHandle> SimWindows::all() const {
  std::vector<WindowHandle> r;
  for (auto& [h, w] : windows_) r.push_back(h);
  return r;
}

bool SimWindows::show(WindowHandle h, ShowCommand how) {
  Window* w = find(h);
  if (!w) return false;
  switch (how) {
    case ShowCommand::Hide:
      if (w->visible) say(h, "hidden");
      w->visible = false;
      break;
    case ShowCommand::Minimize:
      // A minimized window still counts as visible.
      w->minimized = true;
      w->visible = true;
      say(h, "minimized");
      break;
    case ShowCommand::Restore:
    case ShowCommand::ShowNormal:
      if (w->minimized) say(h, "restored");
      w->minimized = false;
      // Restore and ShowNormal clear the minimized state and then also show the window.
      [[fallthrough]];
    case ShowCommand::Show:
      if (!w->visible) say(h, "shown");
      w->visible = true;
      break;
  }
  return true;
}

// A topmost window moves to the very front. Any other window moves to the front of the normal
// band, just behind the last topmost window.
void SimWindows::placeInBand(WindowHandle h) {
  zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), h), zorder_.end());
  auto firstNormal = std::find_if(zorder_.begin(), zorder_.end(), [&](WindowHandle x) { return !windows_[x].topmost; });
  zorder_.insert(windows_[h].topmost ? zorder_.begin() : firstNormal, h);
}

bool SimWindows::setZOrder(WindowHandle h, WindowHandle after) {
  Window* w = find(h);
  if (!w) return false;
  // A child window has no z-order of its own, so the request succeeds without doing anything.
  if (w->spec.parent != 0) return true;
  // Besides a real window handle, "after" takes four special values: -1 makes the window topmost,
  // -2 makes it normal, 0 brings it to the front of its band, and 1 sends it to the very back.
  if (after == -1) {
    if (!w->topmost) say(h, "topmost");
    w->topmost = true;
    placeInBand(h);
  } else if (after == -2) {
    if (w->topmost) say(h, "not topmost");
    w->topmost = false;
    placeInBand(h);
  } else if (after == 0) {
    placeInBand(h);
    say(h, "to top");
  } else if (after == 1) {
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), h), zorder_.end());
    // Sending a window to the back also removes its topmost flag, so zorder_ stays in band order.
    w->topmost = false;
    zorder_.push_back(h);
    say(h, "to bottom");
  } else {
    Window* a = find(after);
    if (!a || a->spec.parent != 0) return false;
    // Placed right after a window, it joins that window's band.
    w->topmost = a->topmost;
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), h), zorder_.end());
    auto pos = std::find(zorder_.begin(), zorder_.end(), after);
    // Because h was removed just before, pos cannot point at h itself, and inserting at pos + 1
    // puts h directly behind "after".
    zorder_.insert(pos == zorder_.end() ? pos : pos + 1, h);
    say(h, "placed after " + std::to_string(after));
  }
  return true;
}

bool SimWindows::setForeground(WindowHandle h) {
  Window* w = find(h);
  if (!w) return false;
  // Bringing a window to the foreground also gives it the keyboard focus, undoing any earlier
  // setFocus to another window.
  foreground_ = h;
  active_ = h;
  if (w->spec.parent == 0) placeInBand(h);
  say(h, "brought to the foreground");
  if (w->spec.onActivate) {
    auto cb = w->spec.onActivate;
    loop_.post(w->pid, [this, h, cb] {
      if (find(h)) cb();
    });
  }
  return true;
}

bool SimWindows::setFocus(WindowHandle h) {
  if (!find(h)) return false;
  active_ = h;
  say(h, "has the keyboard focus");
  return true;
}

bool SimWindows::setCaption(WindowHandle h, const std::string& caption) {
  Window* w = find(h);
  if (!w) return false;
  w->spec.caption = caption;
  say(h, "caption " + Transcript::quote(caption));
  return true;
}

bool SimWindows::postClose(WindowHandle h) {
  Window* w = find(h);
  if (!w) return false;
  say(h, "close requested");
  // The close request is handled later on the owner's loop. If the window has an onCloseRequest
  // handler, that handler decides whether to close it; without one, the window is destroyed.
  loop_.post(w->pid, [this, h] {
    Window* target = find(h);
    if (!target) return;
    if (target->spec.onCloseRequest) {
      auto cb = target->spec.onCloseRequest;
      cb();
    } else {
      destroy(h);
    }
  });
  return true;
}

bool SimWindows::sendText(WindowHandle h, const std::string& text) {
  Window* w = find(h);
  if (!w) return false;
  say(h, "received text " + Transcript::quote(text));
  // The caption is updated before onSetText runs, so the callback already sees the new caption.
  // The callback runs at once, not through the loop.
  w->spec.caption = text;
  if (w->spec.onSetText) {
    auto cb = w->spec.onSetText;
    cb(text);
  }
  return true;
}

bool SimWindows::setOpacity(WindowHandle h, int level) {
  Window* w = find(h);
  if (!w) return false;
  // Levels are clamped to 0..255. For example, 300 becomes 255, and 0 means not layered. Setting
  // the same level again writes no line.
  level = std::clamp(level, 0, 255);
  if (level != w->opacity) say(h, level > 0 ? "opacity " + std::to_string(level) : "not layered");
  w->opacity = level;
  return true;
}

bool SimWindows::move(WindowHandle h, const platform::Rect& r) {
  Window* w = find(h);
  if (!w) return false;
  // Moving a window writes no transcript line.
  w->spec.rect = r;
  return true;
}

platform::Rect SimWindows::workArea() const {
  platform::Rect s = screen(), t = taskbar_;
  // A task bar as wide as the screen is across the top or bottom; otherwise it is on the left or
  // right. For example, the default bar {0, 738, 1024, 30} is at the bottom, so the work area is
  // {0, 0, 1024, 738}.
  if (t.width >= s.width) {
    // Across the top or the bottom.
    if (t.top <= s.top) return {s.left, t.top + t.height, s.width, s.height - t.height};
    return {s.left, s.top, s.width, t.top - s.top};
  }
  // For example, a left bar 40 pixels wide gives the work area {40, 0, 984, 768}.
  if (t.left <= s.left) return {t.left + t.width, s.top, s.width - t.width, s.height};
  return {s.left, s.top, t.left - s.left, s.height};
}

void SimWindows::setTaskbar(int edge, int size) {
  platform::Rect s = screen();
  switch (edge) {
    case 0: taskbar_ = {s.left, s.top, size, s.height}; break;
    case 1: taskbar_ = {s.left, s.top, s.width, size}; break;
    case 2: taskbar_ = {s.left + s.width - size, s.top, size, s.height}; break;
    // Any edge other than 0, 1 or 2 docks the bar at the bottom, and the label below uses "bottom"
    // to match.
    default: taskbar_ = {s.left, s.top + s.height - size, s.width, size}; break;
  }
  static constexpr const char* kEdges[] = {"left", "top", "right", "bottom"};
  transcript_.line("desktop", std::string("task bar at the ") + kEdges[edge >= 0 && edge <= 3 ? edge : 3] + " edge, " +
                                  std::to_string(size) + " pixels");
}

std::string SimWindows::describe(WindowHandle h) const {
  const Window* w = find(h);
  if (!w) return std::to_string(h) + " (no such window)";
  std::string s = std::to_string(h) + " class " + Transcript::quote(w->spec.className) + " caption " +
                  Transcript::quote(w->spec.caption) + " process " + std::to_string(w->pid);
  s += w->visible ? " visible" : " hidden";
  if (w->minimized) s += " minimized";
  if (w->topmost) s += " topmost";
  if (w->opacity > 0) s += " opacity " + std::to_string(w->opacity);
  if (w->spec.owner) s += " owner " + std::to_string(w->spec.owner);
  if (w->spec.parent) s += " child of " + std::to_string(w->spec.parent);
  return s;
}

}  // namespace vornex::sim
