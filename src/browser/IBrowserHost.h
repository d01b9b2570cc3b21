#pragma once
// What the browser side asks of the program around it: the system services of the shell (the
// quick-disable key and click tests, window classes and titles, closing a browser, sound), the
// main window's event timer that the tray activity drives, the long-lived ad-control recordset
// and notifier, and the work that follows the end of browsing. The shell implements it; tests
// use their own.
#include <memory>
#include <string>

#include "notifier/INotifierRefresh.h"
#include "platform/IBrowser.h"
#include "platform/IMessageLoop.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {

class IBrowserHost {
 public:
  virtual ~IBrowserHost() = default;

  // Ctrl held, or Shift held while Ctrl was not touched, or the protection is off.
  virtual bool Disable_keydown() = 0;
  // A click happened since the last call (consumed by asking).
  virtual bool MouseClick() = 0;
  // The window's class name; empty for a window that no longer exists.
  virtual std::string WindowClass(platform::WindowHandle w) = 0;
  virtual std::string WindowTitle(platform::WindowHandle w) = 0;
  // Asks the browser to quit; failing that, closes its window (and its process's windows).
  virtual void CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, platform::WindowHandle window) = 0;
  virtual bool PlayWavFile(const std::string& path, bool asynchronous) = 0;

  // The main window's event timer (the tray refresh runs on it at 3000 ms) and its tray-change
  // request; null while there is no main window.
  virtual platform::ITimer* EventTimer() = 0;
  virtual void SetChangeTray(bool on) = 0;
  virtual void TrimMemory() = 0;
  virtual void FreeComLibraries() = 0;

  // The program's ad-control recordset (null when none is open) and the notifier decisions refresh.
  virtual store::clsXMLrecordset* AdRecordset() = 0;
  virtual notifier::INotifierRefresh* Notifier() = 0;

  // The history-cleaning step (the cache walk over history entries, then the history list).
  virtual void CleanHistory() = 0;
  // The end of browsing: the crunching of cookies that follows browsing (through the
  // configuration controller), the configuration controller's notice, the notifier's update.
  virtual void CrunchAfterBrowsing() = 0;
  virtual void NotifyConfigBrowsersClosed() = 0;
  virtual void NotifierBrowsingEnded() = 0;
};

}  // namespace vornex::browser
