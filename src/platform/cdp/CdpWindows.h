#pragma once
// The windows of the headless program with the watched browser: the program's own windows as a
// desktop without a display keeps them, and the browser's windows (its page targets) as browser
// frame windows. These exist, have the browser frame's class, a caption and the browser's
// process, show, hide and close, and are gone when their page target is, so the program tracks
// them as it tracks browser windows on a desktop; closing one leaves the others as they were.
#include <memory>

#include "platform/IWindows.h"
#include "platform/cdp/BrowserFrameWindows.h"
#include "platform/posix/HeadlessWindows.h"

namespace vornex::cdp {

class CdpBrowsers;
class CdpBrowser;

class CdpWindows : public platform::IWindows {
 public:
  CdpWindows(platform::IMessageLoop& loop, platform::ProcessId self, CdpBrowsers& browsers)
      : own_(loop, self, kFirstOwnHandle) {
    frames_.watch(&browsers);
  }

  static constexpr const char* kBrowserFrameClass = BrowserFrameWindows::kClass;

  platform::WindowHandle createWindow(const platform::WindowSpec& spec) override { return own_.createWindow(spec); }
  void destroyWindow(platform::WindowHandle w) override { own_.destroyWindow(w); }

  std::vector<platform::WindowHandle> topLevelWindows() const override;
  bool exists(platform::WindowHandle w) const override;
  std::string className(platform::WindowHandle w) const override;
  std::string caption(platform::WindowHandle w) const override;
  bool setCaption(platform::WindowHandle w, const std::string& caption) override;
  platform::ProcessId processOf(platform::WindowHandle w) const override;
  platform::WindowHandle ownerOf(platform::WindowHandle w) const override { return own(w) ? own_.ownerOf(w) : 0; }
  platform::WindowHandle parentOf(platform::WindowHandle w) const override { return own(w) ? own_.parentOf(w) : 0; }
  bool isVisible(platform::WindowHandle w) const override;
  bool isTopmost(platform::WindowHandle w) const override { return own(w) && own_.isTopmost(w); }

  bool show(platform::WindowHandle w, platform::ShowCommand how) override;
  bool setZOrder(platform::WindowHandle w, platform::WindowHandle insertAfter) override {
    return own(w) && own_.setZOrder(w, insertAfter);
  }
  bool setForeground(platform::WindowHandle w) override;
  platform::WindowHandle foreground() const override { return own_.foreground(); }
  platform::WindowHandle activeWindow() const override { return own_.activeWindow(); }
  bool postClose(platform::WindowHandle w) override;
  bool sendText(platform::WindowHandle w, const std::string& text) override { return own(w) && own_.sendText(w, text); }
  bool setOpacity(platform::WindowHandle w, int level) override { return own(w) && own_.setOpacity(w, level); }
  int opacity(platform::WindowHandle w) const override { return own(w) ? own_.opacity(w) : 0; }

  platform::Rect windowRect(platform::WindowHandle w) const override;
  bool moveWindow(platform::WindowHandle w, const platform::Rect& r) override {
    return own(w) && own_.moveWindow(w, r);
  }
  platform::Rect screenRect() const override { return own_.screenRect(); }
  platform::Rect workArea() const override { return own_.workArea(); }
  platform::Rect taskbarRect() const override { return own_.taskbarRect(); }
  int twipsPerPixel() const override { return own_.twipsPerPixel(); }

 private:
  // The program's own windows have handles far above any the browser's windows get.
  static constexpr platform::WindowHandle kFirstOwnHandle = platform::WindowHandle{1} << 40;
  bool own(platform::WindowHandle w) const { return w >= kFirstOwnHandle; }
  std::shared_ptr<CdpBrowser> browserOf(platform::WindowHandle w) const { return own(w) ? nullptr : frames_.find(w); }

  posix::HeadlessWindows own_;
  BrowserFrameWindows frames_;
};

}  // namespace vornex::cdp
