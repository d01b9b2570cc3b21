/*
 * Answers the program's window calls for three kinds of window: the program's own windows, kept by
 * own_ in pixels; frames of the watched browser; and other clients of the X11 display. Most calls
 * test own() first, then the browser frames, then the X11 desktop. Own windows may be bound to a
 * widget. After each call that changes an own window, syncWidget copies that window's rectangle,
 * opacity, layer and visibility from own_ onto its widget, so own_ holds the state and the widget
 * follows it.
 */
#include "platform/qt/QtWindows.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/cdp/CdpBrowser.h"
#include "platform/cdp/CdpBrowsers.h"

namespace vornex::qt {

using platform::Rect;
using platform::WindowHandle;

QtWindows::QtWindows(platform::IMessageLoop& loop, platform::ProcessId self, X11Desktop& x11)
    : own_(loop, self, kFirstOwnHandle), x11_(x11) {}

WindowHandle QtWindows::createWindow(const platform::WindowSpec& spec) { return own_.createWindow(spec); }
void QtWindows::destroyWindow(WindowHandle w) {
  // The bound widget is hidden and unbound before own_ drops the window. The widget itself is not
  // deleted here.
  if (!own(w)) return;
  if (auto it = widgets_.find(w); it != widgets_.end()) {
    it->second.widget->hide();
    widgets_.erase(it);
  }
  own_.destroyWindow(w);
}

void QtWindows::bindWidget(WindowHandle w, QWidget* widget) {
  // Handles missing from own_ and null widgets are refused. A new binding starts with the layer
  // flag clear and opacity -1, so the first sync applies whatever level own_ answers, unless that
  // is -1 too.
  if (!own(w) || !own_.exists(w) || !widget) return;
  widgets_[w] = Bound{widget, false, -1};
  syncWidget(w);
}

void QtWindows::unbindWidget(WindowHandle w) { widgets_.erase(w); }

void QtWindows::widgetMoved(WindowHandle w, const Rect& pixels) {
  // Records a user's move or resize in own_ without syncing back, since the widget is already
  // there.
  if (own(w)) own_.moveWindow(w, pixels);
}

void QtWindows::syncWidget(WindowHandle w) {
  auto it = widgets_.find(w);
  if (it == widgets_.end()) return;
  Bound& b = it->second;
  QWidget* widget = b.widget;
  Rect r = own_.windowRect(w);
  // Width and height are kept at least 1 pixel.
  QRect want(r.left, r.top, std::max(r.width, 1), std::max(r.height, 1));
  if (widget->geometry() != want) widget->setGeometry(want);
  int level = own_.opacity(w);
  if (level != b.opacity) {
    b.opacity = level;
    // The toolkit sets the window manager's opacity property; 0 is plainly opaque.
    widget->setWindowOpacity(level <= 0 || level >= 255 ? 1.0 : level / 255.0);
  }
  bool topmost = own_.isTopmost(w);
  bool visible = own_.isVisible(w);
  if (!widget->isVisible()) {
    // The layer a window is mapped in comes with it.
    if (static_cast<bool>(widget->windowFlags() & Qt::WindowStaysOnTopHint) != topmost)
      widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  } else if (topmost != b.topmost && x11_.connected()) {
    // A mapped window changes layer through the window manager; changing its flags would unmap it.
    x11_.setAbove(static_cast<WindowHandle>(widget->winId()), topmost);
  }
  // The applied layer is remembered, so a mapped window asks the window manager again only when
  // its layer changes.
  b.topmost = topmost;
  if (visible && !widget->isVisible()) widget->show();
  else if (!visible && widget->isVisible()) widget->hide();
  // A visible topmost window is raised on every sync.
  if (visible && topmost) widget->raise();
}

std::shared_ptr<cdp::CdpBrowser> QtWindows::browserOf(WindowHandle w) const {
  return own(w) ? nullptr : frames_.find(w);
}

std::vector<WindowHandle> QtWindows::topLevelWindows() const {
  // Own windows come first, then browser frames, then the display's clients, with no check for
  // duplicates.
  std::vector<WindowHandle> out = own_.topLevelWindows();
  frames_.appendHandles(out);
  for (WindowHandle w : x11_.clientWindows()) out.push_back(w);
  return out;
}

bool QtWindows::exists(WindowHandle w) const {
  if (own(w)) return own_.exists(w);
  return browserOf(w) != nullptr || x11_.isClient(w);
}
std::string QtWindows::className(WindowHandle w) const {
  if (own(w)) return own_.className(w);
  if (browserOf(w)) return kBrowserFrameClass;
  return x11_.className(w);
}
std::string QtWindows::caption(WindowHandle w) const {
  if (own(w)) return own_.caption(w);
  if (auto b = browserOf(w)) return cdp::BrowserFrameWindows::caption(*b);
  return x11_.title(w);
}
bool QtWindows::setCaption(WindowHandle w, const std::string& c) {
  return own(w) ? own_.setCaption(w, c) : x11_.setTitle(w, c);
}
platform::ProcessId QtWindows::processOf(WindowHandle w) const {
  if (own(w)) return own_.processOf(w);
  if (browserOf(w)) return frames_.process();
  return x11_.processOf(w);
}
WindowHandle QtWindows::ownerOf(WindowHandle w) const { return own(w) ? own_.ownerOf(w) : x11_.transientFor(w); }
// Windows of other programs report no parent.
WindowHandle QtWindows::parentOf(WindowHandle w) const { return own(w) ? own_.parentOf(w) : 0; }
bool QtWindows::isVisible(WindowHandle w) const {
  if (own(w)) return own_.isVisible(w);
  if (auto b = browserOf(w)) return b->visible();
  return x11_.isViewable(w);
}
bool QtWindows::isTopmost(WindowHandle w) const { return own(w) ? own_.isTopmost(w) : x11_.isAbove(w); }

bool QtWindows::show(WindowHandle w, platform::ShowCommand how) {
  if (own(w)) {
    bool done = own_.show(w, how);
    syncWidget(w);
    return done;
  }
  if (auto b = browserOf(w)) {
    cdp::BrowserFrameWindows::show(*b, how);
    return true;
  }
  // A handle that is not a client of the display fails. Showing normally or restoring both maps
  // and activates the window.
  if (!x11_.isClient(w)) return false;
  switch (how) {
    case platform::ShowCommand::Hide: return x11_.unmap(w);
    case platform::ShowCommand::Minimize: return x11_.iconify(w);
    case platform::ShowCommand::Show: return x11_.map(w);
    case platform::ShowCommand::ShowNormal:
    case platform::ShowCommand::Restore: return x11_.map(w) && x11_.activate(w);
  }
  return false;
}

bool QtWindows::setZOrder(WindowHandle w, WindowHandle insertAfter) {
  if (own(w)) {
    bool done = own_.setZOrder(w, insertAfter);
    syncWidget(w);
    return done;
  }
  if (!x11_.isClient(w)) return false;
  if (insertAfter == -1) return x11_.setAbove(w, true) && x11_.raise(w);
  if (insertAfter == -2) return x11_.setAbove(w, false);
  if (insertAfter == 1) return x11_.lower(w);
  return x11_.raise(w);
}

bool QtWindows::setForeground(WindowHandle w) {
  if (own(w)) {
    bool done = own_.setForeground(w);
    syncWidget(w);
    return done;
  }
  // Bringing a browser frame forward only makes its browser visible, and it always reports
  // success.
  if (auto b = browserOf(w)) {
    b->setVisible(true);
    return true;
  }
  return x11_.isClient(w) && x11_.activate(w);
}

WindowHandle QtWindows::foreground() const {
  // The window manager's answer wins when it names a window. Otherwise, also without an X11
  // connection, own_ answers.
  if (x11_.connected()) {
    WindowHandle active = x11_.activeWindow();
    if (active != 0) return active;
  }
  return own_.foreground();
}

WindowHandle QtWindows::activeWindow() const {
  // The window manager's active window is the one with the keyboard focus (EWMH); without a
  // window manager to ask, the focus is on one of our own windows or nowhere.
  if (x11_.connected()) {
    WindowHandle active = x11_.activeWindow();
    if (active != 0) return active;
  }
  return own_.activeWindow();
}

bool QtWindows::postClose(WindowHandle w) {
  if (own(w)) return own_.postClose(w);
  // For a browser frame, a close quits the whole browser.
  if (auto b = browserOf(w)) {
    b->quit();
    return true;
  }
  return x11_.isClient(w) && x11_.close(w);
}

// Text can be sent only to own windows.
bool QtWindows::sendText(WindowHandle w, const std::string& text) { return own(w) && own_.sendText(w, text); }

bool QtWindows::setOpacity(WindowHandle w, int level) {
  if (own(w)) {
    bool done = own_.setOpacity(w, level);
    syncWidget(w);
    return done;
  }
  return x11_.isClient(w) && x11_.setOpacity(w, level);
}
int QtWindows::opacity(WindowHandle w) const { return own(w) ? own_.opacity(w) : x11_.opacity(w); }

Rect QtWindows::windowRect(WindowHandle w) const {
  if (own(w)) return own_.windowRect(w);
  // A browser frame reports its size at the origin, not where it is on the screen.
  if (auto b = browserOf(w)) return {0, 0, b->width(), b->height()};
  return x11_.geometry(w);
}
bool QtWindows::moveWindow(WindowHandle w, const Rect& r) {
  if (own(w)) {
    bool done = own_.moveWindow(w, r);
    syncWidget(w);
    return done;
  }
  return x11_.isClient(w) && x11_.moveResize(w, r);
}

Rect QtWindows::screenRect() const {
  if (x11_.connected()) return x11_.screen();
  // Without an X11 connection this uses the primary screen's geometry, and with no screen at all
  // an empty rectangle.
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  QRect g = s->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

Rect QtWindows::workArea() const {
  if (x11_.connected()) return x11_.workArea();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  QRect g = s->availableGeometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

Rect QtWindows::panelOf(const Rect& screen, const Rect& work) {
  // The panel is the largest of the four bands between the screen's edges and the work area. On a
  // tie, the earlier of bottom, top, left and right wins. Example: a 1920 by 1080 screen with a
  // work area of 0, 0, 1920, 1040 gives the bottom band 0, 1040, 1920, 40. With no band of
  // positive area, the result is an empty rectangle.
  if (work.width <= 0 || work.height <= 0) return {};
  Rect top{screen.left, screen.top, screen.width, work.top - screen.top};
  Rect bottom{screen.left, work.top + work.height, screen.width, screen.top + screen.height - (work.top + work.height)};
  Rect left{screen.left, screen.top, work.left - screen.left, screen.height};
  Rect right{work.left + work.width, screen.top, screen.left + screen.width - (work.left + work.width), screen.height};
  Rect best;
  long bestArea = 0;
  for (const Rect& r : {bottom, top, left, right}) {
    long area = r.width > 0 && r.height > 0 ? static_cast<long>(r.width) * r.height : 0;
    if (area > bestArea) {
      best = r;
      bestArea = area;
    }
  }
  return best;
}

Rect QtWindows::taskbarRect() const { return panelOf(screenRect(), workArea()); }

// Twips per pixel is 1440 divided by the screen's logical dots per inch, rounded and at least 1.
// For example, 96 gives 15 and 144 gives 10.
int QtWindows::twipsPerPixel() const {
  QScreen* s = QGuiApplication::primaryScreen();
  double dpi = s ? s->logicalDotsPerInch() : 96.0;
  if (dpi <= 0) dpi = 96.0;
  return std::max(1, static_cast<int>(1440.0 / dpi + 0.5));
}

}  // namespace vornex::qt
