#pragma once
// One browser window of the real Chromium: a page target. It is the web-browser object the
// program watches (its address, caption, load state, status text and size; Navigate, Stop and
// Quit), the source of the window's events, and the host of the mirror of its page: the
// program's edits of the mirror go to the real page, and the mirror asks the real page for
// boxes, hit tests and script variables.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/IBrowser.h"
#include "platform/cdp/CdpConnection.h"
#include "platform/cdp/PageMirror.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/EventSource.h"
#include "platform/dom/PageHost.h"
#include "platform/dom/Window.h"

namespace vornex::cdp {

class CdpBrowsers;

class CdpBrowser : public platform::IWebBrowser,
                   public dom::DomObserver,
                   public dom::PageHost,
                   public std::enable_shared_from_this<CdpBrowser> {
 public:
  CdpBrowser(CdpBrowsers& owner, CdpConnection& c, std::string targetId, platform::WindowHandle handle);

  // --- the web-browser object ---
  std::string typeName() const override { return "IWebBrowser2"; }
  platform::DocumentPtr document() const override;
  std::string locationURL() const override { return gone_ ? std::string() : url_; }
  std::string locationName() const override;
  platform::ReadyState readyState() const override { return gone_ ? platform::kUninitialized : readyState_; }
  bool busy() const override { return !gone_ && busy_; }
  platform::WindowHandle hwnd() const override { return gone_ ? 0 : handle_; }
  // Minimised windows count as hidden.
  bool visible() const override;
  void setVisible(bool on) override;
  std::string statusText() const override { return gone_ ? std::string() : status_; }
  void setStatusText(const std::string& text) override;
  int height() const override;
  int width() const override;
  void navigate2(const std::string& url, const std::string& flags, const std::string& targetFrameName,
                 const std::string& postData, const std::string& headers) override;
  void stop() override;
  void quit() override;
  platform::Connection connect(platform::IWebBrowserEvents& sink) override { return events_.connect(sink); }

  // --- the page's edits, forwarded to the real page ---
  void nodeInserted(dom::Node& parent, dom::Node& node, std::size_t index) override;
  void nodeRemoved(dom::Node& parent, dom::Node& node, std::size_t index) override;
  void attributeChanged(dom::Node& element, const std::string& name, const std::optional<std::string>& value) override;
  void textChanged(dom::Node& node) override;
  void methodCalled(dom::Node& element, const std::string& method) override;

  // --- what the real page answers ---
  std::optional<platform::Rect> boxOf(const dom::Node& element) override;
  std::optional<std::shared_ptr<dom::Node>> elementFromPoint(const dom::Document& doc, int x, int y) override;
  std::optional<std::optional<double>> scriptVariable(const dom::Document& doc, const std::string& name) override;

  // --- for the browser as a whole ---
  const std::string& targetId() const { return targetId_; }
  const std::string& session() const { return session_; }
  void attach(const std::string& session);
  // A frame from another site got a session of its own.
  void attachFrame(const std::string& session, const std::string& frameTargetId, const std::string& url);
  void detachSession(const std::string& session);
  bool ownsSession(const std::string& session) const;
  // An event of one of the window's sessions.
  void handleEvent(const std::string& session, const std::string& method, const Json& params);
  // A document request of one of its frames: BeforeNavigate2; true when cancelled.
  bool beforeNavigate(const std::string& frameId, const std::string& url, const std::string& method,
                      const std::string& postData, const std::string& headers);
  // The page asks for a new window: NewWindow2, with the window's current event set meanwhile;
  // true when cancelled.
  bool newWindow();
  bool knowsFrame(const std::string& frameId) const;
  void setInfo(const std::string& url, const std::string& title);
  // The window is gone: OnQuit once.
  void gone();
  bool isGone() const { return gone_; }
  // The opener's target, for a window a page opened.
  std::string openerId;
  // Registered with the shell windows (a window a page opened waits for the program's decision).
  bool registered = false;
  bool decided = false;
  PageMirror& mirror() { return mirror_; }
  std::shared_ptr<dom::Window> topWindow() const { return top_; }

 private:
  std::shared_ptr<platform::IBrowserObject> dispFor(const std::string& frameId);
  // The event the page's window is handling now, from the listener in the program's world.
  std::shared_ptr<dom::Event> currentEvent();
  void setupSession(const std::string& session);
  std::optional<int> worldOf(const std::string& session, const std::string& frameId, bool isolated) const;
  void showStatus(const std::string& text);
  // Where the page area is on the screen and how big it is, read from the page.
  void readPlacement();
  // A frame (or the page) shows a new document: NavigateComplete2, once per load.
  void commit(const std::string& session, const std::string& frameId, const std::string& url,
              const std::string& loaderId);
  // The page's document finished loading: DownloadComplete and DocumentComplete.
  void completeTop();

  CdpBrowsers& owner_;
  CdpConnection& c_;
  std::string targetId_;
  std::string session_;
  platform::WindowHandle handle_;
  std::shared_ptr<dom::Window> top_ = std::make_shared<dom::Window>();
  PageMirror mirror_;
  std::string url_;
  std::string title_;
  std::string status_;
  platform::ReadyState readyState_ = platform::kUninitialized;
  bool busy_ = false;
  bool gone_ = false;
  bool topLoading_ = false;
  // The program's world in which the status box was made (its documents have one each).
  std::optional<int> statusWorld_;
  // The page stopped loading before the browser told of its new document.
  bool stoppedBeforeCommit_ = false;
  std::map<std::string, std::string> frameSessions_;             // session -> its frame's target id
  std::map<std::string, std::string> frameOfId_;                 // frame id -> its session
  std::map<std::pair<std::string, std::string>, int> worlds_;    // (session, frame) -> page's context
  std::map<std::pair<std::string, std::string>, int> isolated_;  // (session, frame) -> our context
  std::map<std::string, std::string> frameUrls_;
  // Navigations begun and the last one committed, per frame: a document that comes from a
  // process of its own may show up without the browser's commit event.
  std::map<std::string, std::pair<std::string, std::string>> pending_;  // frame -> url, loader
  std::map<std::string, std::string> lastLoader_;
  std::set<std::string> allowed_;  // frames whose last document request went on
  dom::EventSource<platform::IWebBrowserEvents> events_;
};

}  // namespace vornex::cdp
