#pragma once
// The windows of a process that runs without a desktop (no display to draw on, no window manager
// to ask). The process's own windows still exist, as its own table: they have handles, captions,
// owners, a z-order and a foreground, close requests are posted to the message loop and set-text
// messages reach their handler, so the program's logic runs as it would on a screen. Nobody else
// sees them, and no other process's windows are seen: a listing holds this process's windows only.
// The screen, work area and task bar are empty rectangles.
//
// A desktop front end replaces this with real top-level windows of its window system.
#include <map>
#include <vector>

#include "platform/IMessageLoop.h"
#include "platform/IWindows.h"

namespace vornex::posix {

class HeadlessWindows : public platform::IWindows {
 public:
  // Handles are numbered from firstHandle on, so that a desktop that adds its window system's
  // windows can keep the two apart.
  HeadlessWindows(platform::IMessageLoop& loop, platform::ProcessId self, platform::WindowHandle firstHandle = 1)
      : loop_(loop), self_(self), next_(firstHandle) {}

  platform::WindowHandle createWindow(const platform::WindowSpec& spec) override;
  // Its child and owned windows go with it, as on any desktop.
  void destroyWindow(platform::WindowHandle w) override;

  std::vector<platform::WindowHandle> topLevelWindows() const override;
  bool exists(platform::WindowHandle w) const override { return windows_.count(w) != 0; }
  std::string className(platform::WindowHandle w) const override;
  std::string caption(platform::WindowHandle w) const override;
  bool setCaption(platform::WindowHandle w, const std::string& caption) override;
  platform::ProcessId processOf(platform::WindowHandle w) const override { return exists(w) ? self_ : 0; }
  platform::WindowHandle ownerOf(platform::WindowHandle w) const override;
  platform::WindowHandle parentOf(platform::WindowHandle w) const override;
  bool isVisible(platform::WindowHandle w) const override;
  bool isTopmost(platform::WindowHandle w) const override;

  bool show(platform::WindowHandle w, platform::ShowCommand how) override;
  bool setZOrder(platform::WindowHandle w, platform::WindowHandle insertAfter) override;
  // Only a shown top-level window can become the active one; a hidden window gets no activation.
  bool setForeground(platform::WindowHandle w) override;
  platform::WindowHandle foreground() const override;
  // Without a desktop the focus is where the activation put it.
  platform::WindowHandle activeWindow() const override { return foreground(); }
  bool postClose(platform::WindowHandle w) override;
  bool sendText(platform::WindowHandle w, const std::string& text) override;
  bool setOpacity(platform::WindowHandle w, int level) override;
  int opacity(platform::WindowHandle w) const override;

  platform::Rect windowRect(platform::WindowHandle w) const override;
  bool moveWindow(platform::WindowHandle w, const platform::Rect& r) override;
  platform::Rect screenRect() const override { return {}; }
  platform::Rect workArea() const override { return {}; }
  platform::Rect taskbarRect() const override { return {}; }
  int twipsPerPixel() const override { return 15; }

 private:
  struct Window {
    platform::WindowSpec spec;
    bool topmost = false;
    bool minimized = false;
    int opacity = 0;
  };
  const Window* find(platform::WindowHandle w) const;
  Window* find(platform::WindowHandle w);
  // Puts a top-level window at the front of its band (topmost windows before the others).
  void toFrontOfBand(platform::WindowHandle w);

  platform::IMessageLoop& loop_;
  platform::ProcessId self_;
  std::map<platform::WindowHandle, Window> windows_;
  std::vector<platform::WindowHandle> order_;  // top-level windows, front first
  platform::WindowHandle next_;
  platform::WindowHandle foreground_ = 0;
};

}  // namespace vornex::posix
