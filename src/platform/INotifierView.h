#pragma once
// The notifier's window as the desktop draws it: a small tool window without a title bar or task
// bar entry, holding a list of text lines, a status line and a counter beside it. The program's
// logic decides what they show and where; the view only draws them and reports the user's
// presses, resizes and the system's close.
//
// Every size and position here is in twips (see IWindows::twipsPerPixel), the unit the program
// stores window geometry in: the window's bounds in screen coordinates, the controls' bounds
// inside the window. Showing, hiding, z-order and opacity go through IWindows with hwnd().
#include <functional>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace vornex::platform {

struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Mouse buttons and modifier keys as a press reports them.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonRight = 2;
inline constexpr int kButtonMiddle = 4;
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;

// The two labels of the window.
enum class NotifierLabel { Status, Counter };

struct NotifierViewSpec {
  int width = 0;         // twips
  int height = 0;        // twips
  std::string font;      // the window's own font, name and size, e.g. "Tahoma 9"
  std::string listFont;  // name and size, e.g. "Verdana 8.25"
  Colour listBack;
  Colour listText;
  std::string listTip;
  // The status line and the counter are drawn centred inside a single border.
  std::string statusCaption;  // the status line's text before anything sets it
  std::string statusFont;
  std::string counterCaption;
  Colour counterBack;
  Colour counterText;
  std::string counterTip;
};

class INotifierView {
 public:
  // The user's and the system's doings. A handler may destroy the view.
  struct Events {
    // A mouse button went down over the list (x, y in twips inside the list). The list has
    // already selected the line under the pointer.
    std::function<void(int button, int shift, int x, int y)> onListMouseDown;
    // A mouse button went down over the status line.
    std::function<void(int button, int shift, int x, int y)> onStatusMouseDown;
    // The window's size changed (the user dragged its border, or setBounds changed it).
    std::function<void()> onResize;
    // The system asks the window to close; the program unloads it.
    std::function<void()> onClose;
  };

  virtual ~INotifierView() = default;

  virtual WindowHandle hwnd() const = 0;
  virtual Rect bounds() const = 0;
  // Moves and sizes the window; a change of size raises onResize before this returns.
  virtual void setBounds(const Rect& r) = 0;
  // Gives the keyboard focus back to whichever window had it before.
  virtual void releaseFocus() = 0;
  // The desktop's colours of an active window's title bar.
  virtual Colour activeTitleBack() const = 0;
  virtual Colour activeTitleText() const = 0;

  // --- The list --------------------------------------------------------------------------------
  virtual void clearList() = 0;
  virtual void addLine(const std::string& line) = 0;
  virtual int lineCount() const = 0;
  // Empty for an index out of range.
  virtual std::string line(int index) const = 0;
  // -1 when no line is selected.
  virtual int selectedLine() const = 0;
  // An index out of range selects nothing.
  virtual void selectLine(int index) = 0;
  virtual void setListColours(Colour back, Colour text) = 0;
  virtual Colour listBack() const = 0;
  virtual Colour listText() const = 0;
  virtual void setListBold(bool bold) = 0;
  virtual bool listBold() const = 0;
  virtual void setListBounds(const Rect& r) = 0;
  virtual Rect listBounds() const = 0;

  // --- Status line and counter -----------------------------------------------------------------
  virtual void setLabelText(NotifierLabel which, const std::string& text) = 0;
  virtual std::string labelText(NotifierLabel which) const = 0;
  virtual void setLabelColours(NotifierLabel which, Colour back, Colour text) = 0;
  virtual Colour labelBack(NotifierLabel which) const = 0;
  virtual Colour labelTextColour(NotifierLabel which) const = 0;
  virtual void setLabelVisible(NotifierLabel which, bool visible) = 0;
  virtual bool labelVisible(NotifierLabel which) const = 0;
  virtual void setLabelBounds(NotifierLabel which, const Rect& r) = 0;
  virtual Rect labelBounds(NotifierLabel which) const = 0;

  // Draws what changed now instead of when the desktop next gets round to it.
  virtual void redraw() = 0;
};

class INotifierViews {
 public:
  virtual ~INotifierViews() = default;
  // A new, hidden notifier window (never null).
  virtual std::unique_ptr<INotifierView> createNotifierView(const NotifierViewSpec& spec,
                                                            INotifierView::Events events) = 0;
};

}  // namespace vornex::platform
