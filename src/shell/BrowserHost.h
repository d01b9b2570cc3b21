#pragma once
// The program's services as the browser side sees them (IBrowserHost): the system services, the
// main window's event timer for the tray refresh, the long-lived ad-control recordset and the
// notifier, and the cleaning that follows the end of browsing.
#include "browser/IBrowserHost.h"

namespace vornex::shell {

class basMain;

class BrowserHost : public browser::IBrowserHost {
 public:
  explicit BrowserHost(basMain& program) : program_(program) {}

  bool Disable_keydown() override;
  bool MouseClick() override;
  std::string WindowClass(platform::WindowHandle w) override;
  std::string WindowTitle(platform::WindowHandle w) override;
  void CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, platform::WindowHandle window) override;
  bool PlayWavFile(const std::string& path, bool asynchronous) override;
  platform::ITimer* EventTimer() override;
  void SetChangeTray(bool on) override;
  void TrimMemory() override;
  void FreeComLibraries() override;
  store::clsXMLrecordset* AdRecordset() override;
  notifier::INotifierRefresh* Notifier() override;
  void CleanHistory() override;
  void CrunchAfterBrowsing() override;
  void NotifyConfigBrowsersClosed() override;
  void NotifierBrowsingEnded() override;

 private:
  basMain& program_;
};

}  // namespace vornex::shell
