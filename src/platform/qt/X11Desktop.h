#pragma once
// The X11 side of the desktop: other programs' top-level windows (as the window manager lists
// them), their classes, titles, processes, state and geometry, the requests a pager sends to the
// window manager (activate, close, keep above, opacity), the keyboard and pointer state, and the
// raw key and button presses of the whole screen, latched until the program asks.
//
// One connection of our own, apart from the toolkit's, so that nothing here depends on how the
// toolkit talks to the display. Without an X display (a Wayland session with no XWayland, or no
// display at all) every question answers "nothing found" and every request does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

struct _XDisplay;

namespace vornex::qt {

class X11Desktop {
 public:
  // display: the display name, empty for $DISPLAY.
  explicit X11Desktop(const std::string& display = {});
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The connection's file descriptor, -1 when not connected: readable when events arrived.
  int fd() const;

  // Managed top-level windows, front first, then the ones this program hid (a window manager
  // forgets a withdrawn window, but the program must still find, show and close it).
  std::vector<platform::WindowHandle> clientWindows() const;
  bool isClient(platform::WindowHandle w) const;
  std::string className(platform::WindowHandle w) const;  // WM_CLASS's class part
  std::string title(platform::WindowHandle w) const;      // _NET_WM_NAME, else WM_NAME
  bool setTitle(platform::WindowHandle w, const std::string& title);
  platform::ProcessId processOf(platform::WindowHandle w) const;  // _NET_WM_PID
  platform::WindowHandle transientFor(platform::WindowHandle w) const;
  // Mapped, or minimised by the window manager (a minimised window still counts as visible).
  bool isViewable(platform::WindowHandle w) const;
  bool isAbove(platform::WindowHandle w) const;
  platform::WindowHandle activeWindow() const;
  // The window with its frame (_NET_FRAME_EXTENTS) in root coordinates; moveResize takes the same.
  platform::Rect geometry(platform::WindowHandle w) const;

  bool map(platform::WindowHandle w);
  bool unmap(platform::WindowHandle w);
  bool iconify(platform::WindowHandle w);
  bool activate(platform::WindowHandle w);
  bool raise(platform::WindowHandle w);
  bool lower(platform::WindowHandle w);
  bool setAbove(platform::WindowHandle w, bool above);
  // A close request as the window manager's close button sends it; without a window manager,
  // the WM_DELETE_WINDOW message a window that takes part in it expects.
  bool close(platform::WindowHandle w);
  bool moveResize(platform::WindowHandle w, const platform::Rect& r);
  // level 1..255 (255: layered and fully opaque); 0 removes the property.
  bool setOpacity(platform::WindowHandle w, int level);
  int opacity(platform::WindowHandle w) const;

  platform::Rect screen() const;
  // _NET_WORKAREA of the current desktop; the whole screen when the window manager gives none.
  platform::Rect workArea() const;

  // Keyboard and pointer, as the server sees them now.
  bool ctrlDown() const;
  bool shiftDown() const;
  platform::Point pointer() const;
  // The button the user presses with the index finger: 3 when left and right are swapped.
  int primaryButton() const;

  // Raw presses of the whole screen since the last drain, latched.
  struct Presses {
    bool ctrl = false;
    bool primaryButton = false;
    bool returnOrUnassigned = false;
    bool tabOrReturn = false;
    bool any = false;
  };
  // Reads every event that arrived and adds its presses to the latch.
  void drain();
  // Answers the latched presses and clears the ones named.
  Presses& latched() { return latch_; }
  // Raw input arrived and was not yet drained.
  bool inputQueued() const;

 private:
  bool sendNetMessage(platform::WindowHandle w, const char* type, long d0, long d1 = 0, long d2 = 0, long d3 = 0);
  std::uint64_t atom(const char* name) const;
  bool keyDown(unsigned long keysymA, unsigned long keysymB, unsigned int modifierMask) const;
  bool hasWindowManager() const;
  struct Frame {
    long left = 0, right = 0, top = 0, bottom = 0;
  };
  Frame frameOf(platform::WindowHandle w) const;
  bool alive(platform::WindowHandle w) const;

  ::_XDisplay* display_ = nullptr;
  std::uint64_t root_ = 0;
  int xiOpcode_ = -1;
  Presses latch_;
  std::vector<platform::WindowHandle> hidden_;
};

}  // namespace vornex::qt
