#pragma once
#include <memory>
// The windows of the desktop: the program's own windows (its hidden main window and the windows
// its forms create) kept as its own table, and every other program's top-level windows as the X
// window manager lists them. Own windows have handles far above any X window id, so a handle
// says which kind it is. Without an X display only the program's own windows are seen.
#include <map>

#include "platform/IMessageLoop.h"
#include "platform/IWindows.h"
#include "platform/cdp/BrowserFrameWindows.h"
#include "platform/posix/HeadlessWindows.h"
#include "platform/qt/X11Desktop.h"

class QWidget;

namespace vornex::cdp {
class CdpBrowsers;
class CdpBrowser;
}  // namespace vornex::cdp

namespace vornex::qt {

class QtWindows : public platform::IWindows {
 public:
  QtWindows(platform::IMessageLoop& loop, platform::ProcessId self, X11Desktop& x11);

  platform::WindowHandle createWindow(const platform::WindowSpec& spec) override;
  void destroyWindow(platform::WindowHandle w) override;

  std::vector<platform::WindowHandle> topLevelWindows() const override;
  bool exists(platform::WindowHandle w) const override;
  std::string className(platform::WindowHandle w) const override;
  std::string caption(platform::WindowHandle w) const override;
  bool setCaption(platform::WindowHandle w, const std::string& caption) override;
  platform::ProcessId processOf(platform::WindowHandle w) const override;
  platform::WindowHandle ownerOf(platform::WindowHandle w) const override;
  platform::WindowHandle parentOf(platform::WindowHandle w) const override;
  bool isVisible(platform::WindowHandle w) const override;
  bool isTopmost(platform::WindowHandle w) const override;

  bool show(platform::WindowHandle w, platform::ShowCommand how) override;
  bool setZOrder(platform::WindowHandle w, platform::WindowHandle insertAfter) override;
  bool setForeground(platform::WindowHandle w) override;
  platform::WindowHandle foreground() const override;
  platform::WindowHandle activeWindow() const override;
  bool postClose(platform::WindowHandle w) override;
  // Set-text messages pass between the program's own windows only.
  bool sendText(platform::WindowHandle w, const std::string& text) override;
  bool setOpacity(platform::WindowHandle w, int level) override;
  int opacity(platform::WindowHandle w) const override;

  platform::Rect windowRect(platform::WindowHandle w) const override;
  bool moveWindow(platform::WindowHandle w, const platform::Rect& r) override;
  platform::Rect screenRect() const override;
  platform::Rect workArea() const override;
  // The strip of the screen that the work area leaves out (the panel); the widest one when there
  // are several, empty when there is none.
  platform::Rect taskbarRect() const override;
  int twipsPerPixel() const override;

  // The task bar as the difference of screen and work area.
  static platform::Rect panelOf(const platform::Rect& screen, const platform::Rect& work);

  // A window of the program's own that the desktop draws: from now on its showing and hiding, place
  // and size, topmost state and opacity reach the widget as the program sets them. Unbind before the
  // widget goes.
  void bindWidget(platform::WindowHandle w, QWidget* widget);
  void unbindWidget(platform::WindowHandle w);
  // The window's widget took a place or size from the user (or the window manager): the table
  // learns it without the widget being told again.
  void widgetMoved(platform::WindowHandle w, const platform::Rect& pixels);

  // The watched browser's windows (its page targets) answer as browser frame windows: they exist,
  // have the browser's class, caption and process, show, hide and close, so the program tracks them
  // as it does the simulated desktop's. None before this is called.
  void watchBrowserWindows(cdp::CdpBrowsers* browsers) { frames_.watch(browsers); }
  // The class the program knows a browser's frame window by.
  static constexpr const char* kBrowserFrameClass = cdp::BrowserFrameWindows::kClass;

 private:
  std::shared_ptr<cdp::CdpBrowser> browserOf(platform::WindowHandle w) const;
  // Brings a bound widget in line with the window's state in the table.
  void syncWidget(platform::WindowHandle w);
  bool own(platform::WindowHandle w) const { return w >= kFirstOwnHandle; }
  static constexpr platform::WindowHandle kFirstOwnHandle = platform::WindowHandle{1} << 40;

  posix::HeadlessWindows own_;
  X11Desktop& x11_;
  cdp::BrowserFrameWindows frames_;
  struct Bound {
    QWidget* widget = nullptr;
    bool topmost = false;
    int opacity = -1;
  };
  std::map<platform::WindowHandle, Bound> widgets_;
};

}  // namespace vornex::qt
