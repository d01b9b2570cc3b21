#pragma once
// The tracker of the browser windows: it listens to the shell-windows list and gives every
// browser and file-manager window its handler (clsIEBrowser), keyed by the window's handle as
// decimal text. It keeps the list of active browser windows the tray acts on, closes stray and
// idle windows that look like pop-ups, and runs the end-of-browsing work when the last browser
// window goes. One exists while the protection is enabled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserContext.h"
#include "browser/IBrowserTracker.h"
#include "browser/clsIEBrowser.h"
#include "platform/IBrowser.h"

namespace vornex::browser {

class clsIEcollection : public IBrowserTracker,
                        public platform::IShellWindowsEvents,
                        public std::enable_shared_from_this<clsIEcollection> {
 public:
  explicit clsIEcollection(std::shared_ptr<BrowserContext> context);
  // Class_Terminate: the handlers go with the program marked busy, so none of them lets window
  // messages run on its way out.
  ~clsIEcollection() override;
  clsIEcollection(const clsIEcollection&) = delete;
  clsIEcollection& operator=(const clsIEcollection&) = delete;

  // --- IBrowserTracker ---
  bool initialize() override;
  void Start() override;
  std::string ActiveBrowsers() const override { return ctx_.lists.activeBrowsers; }
  void CloseBrowser(const std::string& key) override;

  bool IEconnect();
  bool Add(const std::shared_ptr<platform::IWebBrowser>& browser, const std::string& key);
  bool Exists(const std::string& key) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(handlers_.size()); }
  void Remove(const std::string& key);
  void ActiveAdd(const std::string& key);
  void ActiveRemove(const std::string& key);
  bool SingleBrowser();
  void TrayActivity();
  void AllBrowsersClosed();

  // --- shell-window events ---
  void WindowRegistered(long cookie) override;
  void WindowRevoked(long cookie) override;

  // The handler of a key; null when none.
  std::shared_ptr<clsIEBrowser> Item(const std::string& key) const;
  const std::string& KeyList() const { return ctx_.lists.keyList; }
  const std::string& PendingClose() const { return ctx_.lists.pendingClose; }
  BrowserContext& Context() { return ctx_; }

  // Removes every exact entry text from a list of entries each followed by sep ("12,34," less
  // "34" is "12,"); a neighbour that merely contains the text stays.
  static std::string WithoutEntry(const std::string& list, const std::string& entry, char sep);

 private:
  void CheckOthers(platform::WindowHandle newWindow);
  void CheckIdleWindow(const std::shared_ptr<platform::IWebBrowser>& window, platform::WindowHandle handle);
  void CheckUntracked(const std::shared_ptr<platform::IWebBrowser>& window, platform::WindowHandle handle);
  // Drops from the active list every key whose handler or window is gone.
  void ActiveCleanup();
  // When the home page is locked, the browser's start page goes back to it.
  void ApplyHomePageLock();
  bool PopupChecksOn() const;
  // The handler that reports actions where no window's handler is at hand.
  clsIEBrowser& TempHandler();
  void LetMessagesRun() { ctx_.platform.loop.pumpPending(); }

  std::shared_ptr<BrowserContext> context_;
  BrowserContext& ctx_;
  struct Entry {
    std::string key;
    std::shared_ptr<clsIEBrowser> handler;
  };
  std::vector<Entry> handlers_;  // in order of adding
  std::shared_ptr<platform::IShellWindows> m_shvSW;
  platform::Connection swConnection_;
  std::shared_ptr<clsIEBrowser> tempHandler_;
  bool terminating_ = false;
  bool revoking_ = false;
  bool closingAll_ = false;
};

// Makes the real tracker over the program's services.
class clsIEcollectionFactory : public IBrowserTrackerFactory {
 public:
  clsIEcollectionFactory(platform::Platform& platform, state::AppState& state, IBrowserHost& host,
                         INavigationGuard& guard, ICookieHooks& cookies, password::ILoginDialogFactory& logins)
      : platform_(platform), state_(state), host_(host), guard_(guard), cookies_(cookies), logins_(logins) {}
  std::unique_ptr<IBrowserTracker> Create() override;

 private:
  platform::Platform& platform_;
  state::AppState& state_;
  IBrowserHost& host_;
  INavigationGuard& guard_;
  ICookieHooks& cookies_;
  password::ILoginDialogFactory& logins_;
};

}  // namespace vornex::browser
