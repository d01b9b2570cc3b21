#pragma once
// The real browser as a whole: a Chromium that the program starts when it first needs one and
// owns, talking over the DevTools pipe. Its page targets are the browser windows the program
// watches (in the order they opened, each with a handle of its own that stays the same while
// the window lives); every document request of every window and frame waits, browser-wide, for
// the program's navigation and new-window decisions; its cookies and cache are the browser's
// stores of the contract. A browser that exits or crashes is noticed: its windows are revoked,
// and the next request starts a new one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IBrowser.h"
#include "platform/cdp/CdpBrowser.h"
#include "platform/cdp/CdpConnection.h"
#include "platform/dom/EventSource.h"

namespace vornex::cdp {

class CdpShellWindows;

class CdpBrowsers : public platform::IBrowsers, public platform::IInternet {
 public:
  struct Options {
    LaunchOptions launch;
    // The login name the cookie entries carry.
    std::string user;
    int replyTimeoutMs = 10000;
  };
  CdpBrowsers(platform::IMessageLoop& loop, Options options);
  ~CdpBrowsers() override;
  CdpBrowsers(const CdpBrowsers&) = delete;
  CdpBrowsers& operator=(const CdpBrowsers&) = delete;

  std::shared_ptr<platform::IShellWindows> shellWindows() override;
  // Chromium reads its settings by itself; an open window takes the notice.
  bool notifySettingsChanged(platform::WindowHandle window, int timeoutMs) override;
  platform::IInternet& internet() override { return *this; }

  std::vector<platform::CacheEntry> cacheEntries(const std::string& pattern) override;
  bool deleteCacheEntry(const std::string& sourceUrlName) override;
  bool clearCache() override;
  std::optional<std::string> getCookie(const std::string& url, const std::string& name) override;
  bool setCookie(const std::string& url, const std::string& name, const std::string& data) override;
  bool clearHistory() override;

  // Opens a window on url (an empty one when url is empty), starting the browser when it is not
  // running. The window registers when the browser reports it; its handle, or 0 when it failed.
  platform::WindowHandle open(const std::string& url);
  // Starts the browser when it is not running; false (with lastError) when it can't.
  bool ensureRunning();
  bool running() const;
  std::string lastError() const { return lastError_; }
  // The registered windows, in the order they opened.
  std::vector<std::shared_ptr<CdpBrowser>> windows() const;
  std::shared_ptr<CdpBrowser> find(platform::WindowHandle h) const;
  CdpConnection& connection() { return c_; }
  // Ends the browser; its windows are revoked.
  void shutdown();

  // Called with the milliseconds from a paused document request reaching the program to its
  // answer being on its way, the request's address and whether it was cancelled, for every
  // request answered.
  std::function<void(double ms, const std::string& url, bool cancelled)> onRequestAnswered;

 private:
  friend class CdpShellWindows;
  friend class CdpBrowser;
  void onEvent(const std::string& method, const Json& params, const std::string& session);
  void onClosed();
  void onRequestPaused(const Json& params);
  void attached(const Json& params, const std::string& parentSession);
  void registerWindow(const std::shared_ptr<CdpBrowser>& b);
  // NewWindow2 in the opener of a window a page opened (for url; empty when it asked for no page);
  // true when the program cancelled it.
  bool decideNewWindow(const std::shared_ptr<CdpBrowser>& b, const std::string& url);
  void dropWindow(const std::shared_ptr<CdpBrowser>& b);
  std::shared_ptr<CdpBrowser> byTarget(const std::string& targetId) const;
  std::shared_ptr<CdpBrowser> bySession(const std::string& session) const;
  std::shared_ptr<CdpBrowser> byFrame(const std::string& frameId) const;
  std::int64_t nowUtc() const;
  // A session of some page, made for commands that need one (clearing the cache).
  std::string anyPageSession();

  platform::IMessageLoop& loop_;
  Options options_;
  CdpConnection c_;
  std::string browserSession_;
  std::string lastError_;
  std::vector<std::shared_ptr<CdpBrowser>> all_;  // every page target, registered or not
  std::vector<std::weak_ptr<CdpShellWindows>> collections_;
  std::vector<std::string> internalTargets_;   // targets the program made for itself
  std::vector<std::string> cancelledTargets_;  // windows cancelled, until they are gone
  std::vector<std::unique_ptr<platform::ITimer>> pendingTimers_;
  platform::WindowHandle nextHandle_ = 0x10000;
  long cookie_ = 0;
  bool trace_ = false;
};

}  // namespace vornex::cdp
