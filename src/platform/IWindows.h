#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vornex::platform {

enum class ShowCommand { Hide, ShowNormal, Restore, Minimize, Show };

// What the program tells the desktop about a window it creates.
struct WindowSpec {
  std::string className;
  std::string caption;
  WindowHandle owner = 0;
  WindowHandle parent = 0;  // non-zero for a child window (a control)
  bool visible = false;
  Rect rect;
  // A close request (posted close message). When absent the window is simply destroyed.
  std::function<void()> onCloseRequest;
  // A set-text message arrived (synchronous, as a sent message is).
  std::function<void(const std::string&)> onSetText;
  // The window became the active window.
  std::function<void()> onActivate;
};

// Top-level windows of the desktop, in z-order (front first).
class IWindows {
 public:
  virtual ~IWindows() = default;
  virtual WindowHandle createWindow(const WindowSpec& spec) = 0;
  virtual void destroyWindow(WindowHandle w) = 0;

  virtual std::vector<WindowHandle> topLevelWindows() const = 0;
  virtual bool exists(WindowHandle w) const = 0;
  virtual std::string className(WindowHandle w) const = 0;  // empty when gone
  virtual std::string caption(WindowHandle w) const = 0;
  virtual bool setCaption(WindowHandle w, const std::string& caption) = 0;
  virtual ProcessId processOf(WindowHandle w) const = 0;
  virtual WindowHandle ownerOf(WindowHandle w) const = 0;
  virtual WindowHandle parentOf(WindowHandle w) const = 0;
  virtual bool isVisible(WindowHandle w) const = 0;
  virtual bool isTopmost(WindowHandle w) const = 0;

  virtual bool show(WindowHandle w, ShowCommand how) = 0;
  // insertAfter: -1 topmost, -2 not topmost, 0 top of its band, 1 bottom; else a window handle.
  virtual bool setZOrder(WindowHandle w, WindowHandle insertAfter) = 0;
  virtual bool setForeground(WindowHandle w) = 0;
  virtual WindowHandle foreground() const = 0;
  // The window that holds the keyboard focus now (0: none). Mostly the foreground window, but the
  // focus can move to a window without raising it (focus follows the mouse, a window activated
  // behind another), so a caller that asks "is another window in front of the user?" asks both.
  virtual WindowHandle activeWindow() const = 0;
  virtual bool postClose(WindowHandle w) = 0;
  // Sends a set-text message and returns when the receiver has handled it.
  virtual bool sendText(WindowHandle w, const std::string& text) = 0;
  // level 1..255 makes the window layered with that opacity; 0 removes the layered style.
  virtual bool setOpacity(WindowHandle w, int level) = 0;
  virtual int opacity(WindowHandle w) const = 0;  // 0 when not layered

  virtual Rect windowRect(WindowHandle w) const = 0;
  virtual bool moveWindow(WindowHandle w, const Rect& r) = 0;
  virtual Rect screenRect() const = 0;
  virtual Rect workArea() const = 0;
  virtual Rect taskbarRect() const = 0;
  // Twips per pixel (15 on a 96-dpi screen).
  virtual int twipsPerPixel() const = 0;
};

}  // namespace vornex::platform
