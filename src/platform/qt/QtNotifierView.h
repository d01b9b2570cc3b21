#pragma once
// The notifier window on the desktop: a frameless tool window, outside the task bar, that never
// takes the keyboard focus, drawing what the program sets (the list with its colours, selection and
// bold type, the status line and counter with their colours while they are visible) at the places
// and size the program gives in twips. Showing, hiding, topmost state, place and opacity reach it
// through the desktop's windows service, as for any window of the program; the window manager's
// opacity property carries the fade.
//
// A press on a line selects it and reaches the program; a press on the status line likewise; the
// grip at the lower right corner resizes the window, and the program is told of the new size. A
// close request from the window manager goes to the program, which unloads the window.
#include <memory>

#include "platform/INotifierView.h"
#include "platform/posix/HeadlessNotifierView.h"
#include "platform/qt/QtWindows.h"

class QWidget;

namespace vornex::qt {

class QtNotifierView : public posix::HeadlessNotifierView {
 public:
  // The window's title, for the window manager and window listings.
  static constexpr const char* kWindowTitle = "Ad Vornex Notifier";

  QtNotifierView(QtWindows& windows, const platform::NotifierViewSpec& spec, Events events);
  ~QtNotifierView() override;

  void redraw() override;

  class Surface;
  // The drawn window.
  QWidget& surface();
  // The line under a point of the window in pixels, -1 when none (also below the last line).
  int lineAt(int x, int y) const;
  // The first line drawn at the top of the list (it scrolls by the wheel).
  int topLine() const { return topLine_; }

 protected:
  void changed() override;

 private:
  friend class Surface;
  int twipsPerPixel() const;
  // The window's controls in pixels inside it.
  struct Places;
  Places places() const;
  int lineHeight() const;
  void pressed(int button, int shift, int x, int y);
  void userMoved(int x, int y);
  void userSized(int width, int height);
  void scrolled(int lines);

  QtWindows& qtWindows_;
  // Owned here; when a press handler unloads the window, it goes once the press is over.
  Surface* surface_ = nullptr;
  int topLine_ = 0;
};

class QtNotifierViews : public platform::INotifierViews {
 public:
  explicit QtNotifierViews(QtWindows& windows) : windows_(windows) {}
  std::unique_ptr<platform::INotifierView> createNotifierView(const platform::NotifierViewSpec& spec,
                                                              platform::INotifierView::Events events) override {
    return std::make_unique<QtNotifierView>(windows_, spec, std::move(events));
  }

 private:
  QtWindows& windows_;
};

}  // namespace vornex::qt
