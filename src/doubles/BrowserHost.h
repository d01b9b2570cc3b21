#pragma once
// The double of the program around the browser side. Over a platform it answers from it as the
// shell does (clicks from the input, window classes and titles from the windows, closing a browser
// asks it to quit); without one, no click happens and every window is a browser frame
// (windowClass). The quick-disable key is keyHeld unless a test gives its own rule. Sounds, the
// tray-change request and the end-of-browsing work are kept for the test to read; the event timer
// exists only when asked for (withEventTimer).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/IBrowserHost.h"
#include "doubles/Report.h"
#include "platform/Platform.h"

namespace vornex::doubles {

class BrowserHost : public browser::IBrowserHost {
 public:
  explicit BrowserHost(platform::Platform* platform = nullptr, Report r = {})
      : report(std::move(r)), platform_(platform) {}

  // Gives the host a one-shot event timer of 100 ms, as the main window has.
  void withEventTimer() {
    if (platform_) {
      eventTimer = platform_->loop.createTimer(
          "tmrEvent", [] {}, true);
      eventTimer->setInterval(100);
    }
  }

  bool Disable_keydown() override { return quickDisable ? quickDisable() : keyHeld; }
  bool MouseClick() override {
    if (!platform_) return false;
    bool clicked = platform_->input.primaryButtonPressedSinceLastCall();
    bool keyed = platform_->input.returnOrUnassignedKeySinceLastCall();
    return clicked && !keyed;
  }
  std::string WindowClass(platform::WindowHandle w) override {
    return platform_ ? platform_->windows.className(w) : windowClass;
  }
  std::string WindowTitle(platform::WindowHandle w) override {
    return platform_ ? platform_->windows.caption(w) : std::string();
  }
  void CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, platform::WindowHandle w) override {
    report.call("CloseBrowser " + std::to_string(w));
    if (browser) browser->quit();
  }
  bool PlayWavFile(const std::string& path, bool) override {
    sounds.push_back(path);
    return true;
  }
  platform::ITimer* EventTimer() override { return eventTimer.get(); }
  void SetChangeTray(bool on) override { changeTray = on; }
  void TrimMemory() override { report.call("TrimMemory"); }
  void FreeComLibraries() override { report.call("FreeComLibraries"); }
  store::clsXMLrecordset* AdRecordset() override { return rules; }
  notifier::INotifierRefresh* Notifier() override { return notifier; }
  void CleanHistory() override { ++historyCleanings; }
  void CrunchAfterBrowsing() override { ++crunches; }
  void NotifyConfigBrowsersClosed() override { ++configNotices; }
  void NotifierBrowsingEnded() override { ++browsingEnded; }

  Report report;
  bool keyHeld = false;
  std::function<bool()> quickDisable;
  std::string windowClass = "IEFrame";
  store::clsXMLrecordset* rules = nullptr;
  notifier::INotifierRefresh* notifier = nullptr;
  std::unique_ptr<platform::ITimer> eventTimer;
  std::vector<std::string> sounds;
  bool changeTray = false;
  int historyCleanings = 0, crunches = 0, configNotices = 0, browsingEnded = 0;

 private:
  platform::Platform* platform_;
};

}  // namespace vornex::doubles
