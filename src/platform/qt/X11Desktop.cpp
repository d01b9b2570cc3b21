/*
 * Answers questions about other programs' windows and the desktop over its own Xlib connection,
 * reading the properties that window managers publish on the root and on each window, and sends
 * window manager requests as client messages addressed to the root. Every public method first
 * checks the connection, so without a display each returns empty, zero or false. Windows withdrawn
 * through unmap are remembered in hidden_ so that clientWindows keeps listing them until map is
 * called or they are destroyed. When XInput is usable, the constructor subscribes to raw key and
 * button presses on the root; drain later folds them into a latch that callers read and clear
 * through latched().
 */
#include "platform/qt/X11Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

namespace vornex::qt {
namespace {

// Xlib's default handler ends the process on any protocol error; a window that vanished between
// two requests is an everyday event here, so errors are ignored and the request answers empty.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Owns a property value fetched by readProperty and frees it with XFree when it goes out of scope,
// so early returns never leak; for format 32 Xlib hands the items back as an array of long, which
// is why callers read them as unsigned long.
struct Property {
  unsigned char* data = nullptr;
  unsigned long items = 0;
  Atom type = None;
  int format = 0;
  ~Property() {
    if (data) XFree(data);
  }
};

// Fetches up to maxLength 32-bit units without deleting the property. A missing property, or one
// of another type than wanted, comes back from Xlib as success with no data, so the check on data
// and items folds those cases into false along with a failed request.
bool readProperty(Display* d, Window w, Atom name, Atom wanted, Property& p, long maxLength = 1 << 20) {
  unsigned long after = 0;
  if (XGetWindowProperty(d, w, name, 0, maxLength, False, wanted, &p.type, &p.format, &p.items, &after, &p.data) !=
      Success)
    return false;
  return p.data != nullptr && p.items > 0;
}

}  // namespace

X11Desktop::X11Desktop(const std::string& display) {
  // An empty name passes null, which makes Xlib use the DISPLAY environment variable.
  display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  // On failure display_ stays null and every other method treats the desktop as absent.
  if (!display_) return;
  XSetErrorHandler(ignoreXErrors);
  root_ = DefaultRootWindow(display_);
  int event = 0, error = 0;
  // xiOpcode_ receives the extension's major opcode, which drain compares with each generic event
  // to pick out the XInput ones.
  if (XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) {
    // From 2.1 on raw events arrive even while another client holds a grab (an open menu, a
    // drag, a window manager's key binding); 2.0 would miss those presses.
    int major = 2, minor = 2;
    // The server lowers major and minor to the version it supports; a failed query leaves raw
    // input off.
    if (XIQueryVersion(display_, &major, &minor) == Success) {
      // Raw events reach every client that asks, without a grab, whichever window has the focus.
      unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(mask, XI_RawKeyPress);
      XISetMask(mask, XI_RawButtonPress);
      XIEventMask m{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
      XISelectEvents(display_, root_, &m, 1);
    } else {
      // -1 matches no extension opcode, so drain discards every event.
      xiOpcode_ = -1;
    }
  } else {
    xiOpcode_ = -1;
  }
  // Flushes so the event selection reaches the server now rather than with the next request.
  XFlush(display_);
}

X11Desktop::~X11Desktop() {
  if (display_) XCloseDisplay(display_);
}

int X11Desktop::fd() const { return display_ ? ConnectionNumber(display_) : -1; }

// Each call is a round trip; False makes the server create the atom when the name is not yet
// known.
std::uint64_t X11Desktop::atom(const char* name) const { return XInternAtom(display_, name, False); }

std::vector<platform::WindowHandle> X11Desktop::clientWindows() const {
  std::vector<platform::WindowHandle> out;
  if (!display_) return out;
  Property p;
  // Prefers the stacking list and falls back to the plain client list; both are arrays of window
  // ids on the root.
  if (readProperty(display_, root_, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, p) ||
      readProperty(display_, root_, atom("_NET_CLIENT_LIST"), XA_WINDOW, p)) {
    auto* ids = reinterpret_cast<unsigned long*>(p.data);
    for (unsigned long i = 0; i < p.items; ++i) out.push_back(static_cast<platform::WindowHandle>(ids[i]));
    // The stacking list runs bottom to top.
    std::reverse(out.begin(), out.end());
  } else {
    // No window manager: the root's mapped children, top first.
    Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // XQueryTree lists the children bottom to top, so the loop walks from the last index down to
    // give front first, skipping unmapped and override-redirect windows such as menus.
    if (XQueryTree(display_, root_, &rootOut, &parent, &children, &n)) {
      for (unsigned int i = n; i-- > 0;) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
          out.push_back(static_cast<platform::WindowHandle>(children[i]));
      }
      // XQueryTree allocates the array, which must be released with XFree.
      if (children) XFree(children);
    }
  }
  // Windows withdrawn here drop out of the window manager's lists; they are appended after the
  // listed ones unless already present or destroyed since.
  for (platform::WindowHandle w : hidden_)
    if (std::find(out.begin(), out.end(), w) == out.end() && alive(w)) out.push_back(w);
  return out;
}

bool X11Desktop::alive(platform::WindowHandle w) const {
  XWindowAttributes a;
  // A destroyed window makes XGetWindowAttributes fail (the installed handler swallows the error),
  // so this doubles as an existence test; handle 0 never counts.
  return display_ && w > 0 && XGetWindowAttributes(display_, static_cast<Window>(w), &a) != 0;
}

bool X11Desktop::hasWindowManager() const {
  Property p;
  // Only the presence of the check property on the root is tested, one item long.
  return readProperty(display_, root_, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, p, 1);
}

X11Desktop::Frame X11Desktop::frameOf(platform::WindowHandle w) const {
  Frame f;
  Property p;
  // Extents arrive as four cardinals, left, right, top, bottom; a window without them gets a zero
  // frame.
  if (readProperty(display_, static_cast<Window>(w), atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, p, 4) && p.items >= 4) {
    auto* v = reinterpret_cast<unsigned long*>(p.data);
    f = {static_cast<long>(v[0]), static_cast<long>(v[1]), static_cast<long>(v[2]), static_cast<long>(v[3])};
  }
  return f;
}

bool X11Desktop::isClient(platform::WindowHandle w) const {
  if (!display_ || w <= 0) return false;
  // Rebuilds the whole client list on each call, costing several server round trips.
  auto list = clientWindows();
  return std::find(list.begin(), list.end(), w) != list.end();
}

std::string X11Desktop::className(platform::WindowHandle w) const {
  if (!display_) return {};
  XClassHint hint{};
  // XGetClassHint allocates both the instance and the class string; both are freed though only the
  // class is returned.
  if (!XGetClassHint(display_, static_cast<Window>(w), &hint)) return {};
  std::string out = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return out;
}

std::string X11Desktop::title(platform::WindowHandle w) const {
  if (!display_) return {};
  Property p;
  if (readProperty(display_, static_cast<Window>(w), atom("_NET_WM_NAME"), atom("UTF8_STRING"), p))
    return std::string(reinterpret_cast<char*>(p.data), p.items);
  Property q;
  // The fallback accepts WM_NAME of any type as long as it is 8-bit, where items counts bytes.
  if (readProperty(display_, static_cast<Window>(w), XA_WM_NAME, AnyPropertyType, q) && q.format == 8)
    return std::string(reinterpret_cast<char*>(q.data), q.items);
  return {};
}

bool X11Desktop::setTitle(platform::WindowHandle w, const std::string& t) {
  if (!display_) return false;
  auto data = reinterpret_cast<const unsigned char*>(t.data());
  // Both properties are written so that readers of either see the new title; errors arrive later
  // and are ignored, so success is reported whenever connected.
  XChangeProperty(display_, static_cast<Window>(w), atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace, data,
                  static_cast<int>(t.size()));
  XChangeProperty(display_, static_cast<Window>(w), XA_WM_NAME, XA_STRING, 8, PropModeReplace, data,
                  static_cast<int>(t.size()));
  XFlush(display_);
  return true;
}

platform::ProcessId X11Desktop::processOf(platform::WindowHandle w) const {
  if (!display_) return 0;
  Property p;
  // 0 means no known process when the window does not publish its pid.
  if (!readProperty(display_, static_cast<Window>(w), atom("_NET_WM_PID"), XA_CARDINAL, p, 1)) return 0;
  return static_cast<platform::ProcessId>(*reinterpret_cast<unsigned long*>(p.data));
}

platform::WindowHandle X11Desktop::transientFor(platform::WindowHandle w) const {
  if (!display_) return 0;
  Window owner = 0;
  // 0 when the window names no owner.
  if (!XGetTransientForHint(display_, static_cast<Window>(w), &owner)) return 0;
  return static_cast<platform::WindowHandle>(owner);
}

bool X11Desktop::isViewable(platform::WindowHandle w) const {
  if (!display_) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, static_cast<Window>(w), &a)) return false;
  if (a.map_state == IsViewable) return true;
  // A minimised window is unmapped by the window manager, which marks it iconic in WM_STATE.
  Property p;
  Atom wmState = atom("WM_STATE");
  // WM_STATE's first 32-bit item is the state, compared with IconicState.
  return readProperty(display_, static_cast<Window>(w), wmState, wmState, p, 2) && p.format == 32 &&
         *reinterpret_cast<unsigned long*>(p.data) == IconicState;
}

bool X11Desktop::isAbove(platform::WindowHandle w) const {
  if (!display_) return false;
  Property p;
  if (!readProperty(display_, static_cast<Window>(w), atom("_NET_WM_STATE"), XA_ATOM, p)) return false;
  Atom above = atom("_NET_WM_STATE_ABOVE");
  auto* states = reinterpret_cast<unsigned long*>(p.data);
  // _NET_WM_STATE is a list of atoms; the window is above when the above atom is among them.
  return std::find(states, states + p.items, above) != states + p.items;
}

platform::WindowHandle X11Desktop::activeWindow() const {
  if (!display_) return 0;
  Property p;
  // The window manager's active window wins; without it the keyboard focus is used.
  if (readProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, p, 1))
    return static_cast<platform::WindowHandle>(*reinterpret_cast<unsigned long*>(p.data));
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // The special focus values None and PointerRoot (0 and 1) lie below any real window id and both
  // answer 0.
  return focus > PointerRoot ? static_cast<platform::WindowHandle>(focus) : 0;
}

platform::Rect X11Desktop::geometry(platform::WindowHandle w) const {
  if (!display_) return {};
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, static_cast<Window>(w), &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // Gives the client area's origin in root coordinates; the frame extents then widen the rectangle
  // outward: a 640 × 480 window at 100, 80 with extents 2, 2, 24, 2 answers 98, 56, 644, 506.
  XTranslateCoordinates(display_, static_cast<Window>(w), root_, 0, 0, &x, &y, &child);
  Frame f = frameOf(w);
  return {x - static_cast<int>(f.left), y - static_cast<int>(f.top), a.width + static_cast<int>(f.left + f.right),
          a.height + static_cast<int>(f.top + f.bottom)};
}

bool X11Desktop::sendNetMessage(platform::WindowHandle w, const char* type, long d0, long d1, long d2, long d3) {
  if (!display_) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(w);
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = d0;
  e.xclient.data.l[1] = d1;
  e.xclient.data.l[2] = d2;
  e.xclient.data.l[3] = d3;
  // Window managers listen for client messages about managed windows on the root with these masks;
  // the result only says the event was sent, not that the window manager acted on it.
  Status ok = XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display_);
  return ok != 0;
}

bool X11Desktop::map(platform::WindowHandle w) {
  if (!display_) return false;
  // Forgetting the window first stops clientWindows from appending it a second way once the window
  // manager lists it again.
  hidden_.erase(std::remove(hidden_.begin(), hidden_.end(), w), hidden_.end());
  // XMapRaised also brings the window to the top of the stack.
  XMapRaised(display_, static_cast<Window>(w));
  XFlush(display_);
  return true;
}

bool X11Desktop::unmap(platform::WindowHandle w) {
  if (!display_) return false;
  // Remembered once only; XWithdrawWindow also tells the window manager, which then drops the
  // window from its lists.
  if (std::find(hidden_.begin(), hidden_.end(), w) == hidden_.end()) hidden_.push_back(w);
  XWithdrawWindow(display_, static_cast<Window>(w), DefaultScreen(display_));
  XFlush(display_);
  return true;
}

bool X11Desktop::iconify(platform::WindowHandle w) {
  if (!display_) return false;
  bool ok = XIconifyWindow(display_, static_cast<Window>(w), DefaultScreen(display_)) != 0;
  XFlush(display_);
  return ok;
}

// Source indication 2: a pager acting for the user, which window managers obey without the
// focus-stealing checks they apply to applications.
bool X11Desktop::activate(platform::WindowHandle w) { return sendNetMessage(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime); }

bool X11Desktop::raise(platform::WindowHandle w) {
  if (!display_) return false;
  XRaiseWindow(display_, static_cast<Window>(w));
  XFlush(display_);
  return true;
}

bool X11Desktop::lower(platform::WindowHandle w) {
  if (!display_) return false;
  XLowerWindow(display_, static_cast<Window>(w));
  XFlush(display_);
  return true;
}

bool X11Desktop::setAbove(platform::WindowHandle w, bool above) {
  if (!display_) return false;
  // Data items: 1 adds and 0 removes the state, then the state atom, no second state, and source
  // indication 2 as in activate.
  return sendNetMessage(w, "_NET_WM_STATE", above ? 1 : 0, static_cast<long>(atom("_NET_WM_STATE_ABOVE")), 0, 2);
}

bool X11Desktop::close(platform::WindowHandle w) {
  if (!display_) return false;
  // With a window manager the request goes through it, with the current time and source indication
  // 2.
  if (hasWindowManager()) return sendNetMessage(w, "_NET_CLOSE_WINDOW", CurrentTime, 2);
  Atom* protocols = nullptr;
  int n = 0;
  bool takesPart = false;
  Atom deleteWindow = atom("WM_DELETE_WINDOW");
  // A window whose WM_PROTOCOLS does not list WM_DELETE_WINDOW is not asked at all, and the call
  // answers false.
  if (XGetWMProtocols(display_, static_cast<Window>(w), &protocols, &n)) {
    takesPart = std::find(protocols, protocols + n, deleteWindow) != protocols + n;
    XFree(protocols);
  }
  if (!takesPart) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(w);
  e.xclient.message_type = atom("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(deleteWindow);
  e.xclient.data.l[1] = CurrentTime;
  // Sent to the window itself with an empty event mask, which delivers it to the client that
  // created the window.
  Status ok = XSendEvent(display_, static_cast<Window>(w), False, NoEventMask, &e);
  XFlush(display_);
  return ok != 0;
}

bool X11Desktop::moveResize(platform::WindowHandle w, const platform::Rect& r) {
  if (!display_ || r.width <= 0 || r.height <= 0) return false;
  // The place is the frame's (the window manager puts the frame's corner there under the default
  // gravity); the size asked of the window is without the frame.
  Frame f = frameOf(w);
  // With the frame from the geometry example, r = 98, 56, 644, 506 asks for a 640 × 480 client
  // area at 98, 56; max keeps a frame wider than r from giving a zero or negative size.
  int width = std::max(1, r.width - static_cast<int>(f.left + f.right));
  int height = std::max(1, r.height - static_cast<int>(f.top + f.bottom));
  XMoveResizeWindow(display_, static_cast<Window>(w), r.left, r.top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(display_);
  return true;
}

bool X11Desktop::setOpacity(platform::WindowHandle w, int level) {
  if (!display_) return false;
  Atom prop = atom("_NET_WM_WINDOW_OPACITY");
  // Zero or less removes the property; levels above 255 are clamped to 255.
  if (level <= 0) {
    XDeleteProperty(display_, static_cast<Window>(w), prop);
  } else {
    // The property scales 0..255 to the full 32-bit range.
    unsigned long value = static_cast<unsigned long>(std::min(level, 255)) * 0x01010101UL;
    XChangeProperty(display_, static_cast<Window>(w), prop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
  XFlush(display_);
  return true;
}

int X11Desktop::opacity(platform::WindowHandle w) const {
  if (!display_) return 0;
  Property p;
  if (!readProperty(display_, static_cast<Window>(w), atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, p, 1)) return 0;
  // Only the low 32 bits carry the value, since long may be wider; the division undoes the
  // scaling, so 0x80808080 reads back as 128 and an absent property as 0.
  return static_cast<int>((*reinterpret_cast<unsigned long*>(p.data) & 0xffffffffUL) / 0x01010101UL);
}

platform::Rect X11Desktop::screen() const {
  if (!display_) return {};
  int s = DefaultScreen(display_);
  // The default screen's full size, with its origin at the corner.
  return {0, 0, DisplayWidth(display_, s), DisplayHeight(display_, s)};
}

platform::Rect X11Desktop::workArea() const {
  if (!display_) return {};
  Property p;
  // _NET_WORKAREA holds four cardinals (x, y, width, height) per desktop, and the current
  // desktop's group is chosen.
  if (readProperty(display_, root_, atom("_NET_WORKAREA"), XA_CARDINAL, p) && p.items >= 4) {
    unsigned long desktop = 0;
    Property current;
    if (readProperty(display_, root_, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, current, 1))
      desktop = *reinterpret_cast<unsigned long*>(current.data);
    // An index beyond the list falls back to the first desktop: with 12 items (three desktops)
    // index 2 reads items 8 to 11, while index 3 would need 16 and uses 0.
    if ((desktop + 1) * 4 > p.items) desktop = 0;
    auto* v = reinterpret_cast<unsigned long*>(p.data) + desktop * 4;
    return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
  }
  return screen();
}

bool X11Desktop::keyDown(unsigned long a, unsigned long b, unsigned int modifierMask) const {
  if (!display_) return false;
  // The modifier state counts every key mapped to the modifier (Caps Lock made a Ctrl, say).
  Window rootOut = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  // The pointer query also returns the modifier state, so one request covers any key mapped to the
  // modifier.
  if (XQueryPointer(display_, root_, &rootOut, &child, &rx, &ry, &wx, &wy, &mask) && (mask & modifierMask)) return true;
  char keys[32];
  // XQueryKeymap fills 32 bytes with one bit per keycode, so keycode 37 is bit 5 of byte 4.
  XQueryKeymap(display_, keys);
  for (unsigned long sym : {a, b}) {
    // A keysym with no key on this keyboard gives keycode 0 and is skipped.
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) return true;
  }
  return false;
}

bool X11Desktop::ctrlDown() const { return keyDown(XK_Control_L, XK_Control_R, ControlMask); }
bool X11Desktop::shiftDown() const { return keyDown(XK_Shift_L, XK_Shift_R, ShiftMask); }

platform::Point X11Desktop::pointer() const {
  if (!display_) return {};
  Window rootOut = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  // XQueryPointer fails when the pointer is on another screen than the root; an empty point is
  // answered then.
  if (!XQueryPointer(display_, root_, &rootOut, &child, &rx, &ry, &wx, &wy, &mask)) return {};
  return {rx, ry};
}

int X11Desktop::primaryButton() const {
  if (!display_) return 1;
  unsigned char map[8] = {};
  // The count returned is the number of physical buttons, and map[i] is the logical button of
  // physical button i + 1, so a swapped map 3, 2, 1 answers 3; only the first eight entries are
  // requested.
  int n = XGetPointerMapping(display_, map, 8);
  // The physical button that produces logical button 1.
  for (int i = 0; i < n; ++i)
    if (map[i] == 1) return i + 1;
  return 1;
}

void X11Desktop::drain() {
  if (!display_) return;
  int primary = -1;
  // Reads every event already received without waiting for more; anything but an XInput generic
  // event is read and dropped, which keeps the queue from growing.
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.xcookie.type != GenericEvent || e.xcookie.extension != xiOpcode_) continue;
    // Cookie data must be fetched before use and released with XFreeEventData; a failed fetch
    // skips the event.
    if (!XGetEventData(display_, &e.xcookie)) continue;
    auto* raw = static_cast<XIRawEvent*>(e.xcookie.data);
    if (e.xcookie.evtype == XI_RawKeyPress) {
      latch_.any = true;
      // Group 0, level 0 gives the unshifted symbol, so held modifiers do not change which key is
      // recognised; a key with no symbol counts, like Return, as unassigned.
      KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(raw->detail), 0, 0);
      if (sym == XK_Control_L || sym == XK_Control_R) latch_.ctrl = true;
      bool isReturn = sym == XK_Return || sym == XK_KP_Enter;
      if (isReturn || sym == NoSymbol) latch_.returnOrUnassigned = true;
      if (isReturn || sym == XK_Tab || sym == XK_ISO_Left_Tab) latch_.tabOrReturn = true;
    } else if (e.xcookie.evtype == XI_RawButtonPress) {
      latch_.any = true;
      // Raw events carry the physical button; the primary one follows the user's mapping.
      if (primary < 0) primary = primaryButton();
      if (raw->detail == primary) latch_.primaryButton = true;
    }
    XFreeEventData(display_, &e.xcookie);
  }
}

// QueuedAfterReading also reads whatever waits on the connection, without blocking, so presses not
// yet in Xlib's queue count too.
bool X11Desktop::inputQueued() const { return display_ && XEventsQueued(display_, QueuedAfterReading) > 0; }

}  // namespace vornex::qt
