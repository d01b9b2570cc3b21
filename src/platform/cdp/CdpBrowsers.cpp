/*
 * Drives the real Chromium over one protocol connection: it starts the browser on demand, keeps
 * the list of CdpBrowser windows, routes each protocol event to the window that owns its session,
 * and holds every document request until the program decides on it. ensureRunning must succeed
 * before anything else; it attaches to the browser target, holds document requests and
 * auto-attaches pages. onEvent handles browser-session events here and passes other sessions'
 * events to their window. registerWindow and dropWindow announce windows to every live
 * shell-windows collection, each with a new cookie number. Cookie and cache calls read the
 * browser's store into a fresh CookieJar.
 */
#include "platform/cdp/CdpBrowsers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/Text.h"
#include "platform/cdp/CdpShellWindows.h"
#include "platform/dom/CookieJar.h"

namespace vornex::cdp {
namespace {

// A window a page opened asks for its first page at once; one that shows nothing (a blank
// window) is decided after this long without a request.
constexpr int kBlankWindowDecisionMs = 500;
// Starting the browser takes a while on a busy machine.
constexpr int kStartTimeoutMs = 30000;

// Joins a header object into "Name: value\r\n" lines, writing non-string values as JSON text;
// anything but an object gives an empty string. Example: {"Accept":"text/html"} gives "Accept:
// text/html\r\n".
std::string headerText(const Json& headers) {
  std::string out;
  if (!headers.is_object()) return out;
  for (const auto& [k, v] : headers.items())
    out += k + ": " + (v.is_string() ? v.get<std::string>() : v.dump()) + "\r\n";
  return out;
}

// A leading dot marks a domain cookie, so ".Example.com" becomes domain "example.com" with
// hostOnly false, while "a.com" or an empty domain is host-only. A session cookie or a
// non-positive expiry becomes 0; a fractional expiry is cut to whole seconds.
dom::Cookie fromProtocol(const Json& j) {
  dom::Cookie c;
  c.name = j.value("name", "");
  c.value = j.value("value", "");
  std::string d = text::toLower(j.value("domain", ""));
  c.hostOnly = d.empty() || d[0] != '.';
  while (!d.empty() && d[0] == '.') d.erase(0, 1);
  c.domain = d;
  c.path = j.value("path", "/");
  c.secure = j.value("secure", false);
  c.httpOnly = j.value("httpOnly", false);
  double e = j.value("expires", -1.0);
  c.expires = j.value("session", false) || e <= 0 ? 0 : static_cast<std::int64_t>(e);
  return c;
}

Json toProtocol(const dom::Cookie& c) {
  Json j = {{"name", c.name}, {"value", c.value}, {"path", c.path}, {"secure", c.secure}, {"httpOnly", c.httpOnly}};
  if (c.hostOnly) j["url"] = std::string(c.secure ? "https://" : "http://") + c.domain + c.path;
  else j["domain"] = "." + c.domain;
  // An expiry of 0 is left out, so the cookie stays a session cookie; deleteCacheEntry relies on a
  // non-zero value being sent.
  if (c.expires != 0) j["expires"] = static_cast<double>(c.expires);
  return j;
}

}  // namespace

CdpBrowsers::CdpBrowsers(platform::IMessageLoop& loop, Options options)
    : loop_(loop), options_(std::move(options)), c_(loop) {
  // The protocol's events go to standard error when this is set, for diagnosing a browser.
  trace_ = std::getenv("VORNEX_CDP_TRACE") != nullptr;
  // Both handlers capture this; the destructor clears them before closing so the connection cannot
  // call into a destroyed object.
  c_.setEventHandler([this](const std::string& m, const Json& p, const std::string& s) { onEvent(m, p, s); });
  c_.setClosedHandler([this] { onClosed(); });
  c_.setReplyTimeoutMs(options_.replyTimeoutMs);
}

// Handlers go first: closing must not run onClosed while the object is being destroyed.
CdpBrowsers::~CdpBrowsers() {
  c_.setEventHandler(nullptr);
  c_.setClosedHandler(nullptr);
  c_.close();
}

// A connection alone is not enough; ensureRunning clears the browser session before relaunching,
// so a half-finished start reads as not running.
bool CdpBrowsers::running() const { return c_.connected() && !browserSession_.empty(); }

// Each failure closes the connection and leaves the reason in lastError_, so the next call tries a
// fresh launch.
bool CdpBrowsers::ensureRunning() {
  if (running()) return true;
  if (c_.connected()) c_.close();
  browserSession_.clear();
  if (!c_.launch(options_.launch)) {
    lastError_ = c_.lastError();
    return false;
  }
  // The first call gets the long timeout because it is the one that waits for the browser to
  // finish starting.
  bool ok = c_.call("Target.setDiscoverTargets", {{"discover", true}}, {}, kStartTimeoutMs).has_value();
  auto bs = ok ? c_.call("Target.attachToBrowserTarget", Json::object()) : std::nullopt;
  if (!bs) {
    lastError_ = "the browser did not answer: " + c_.lastError();
    c_.close();
    return false;
  }
  // Fetch and auto-attach are set on this session, so their events arrive on it and onEvent treats
  // them as browser-level.
  browserSession_ = bs->value("sessionId", "");
  // Every document request of every window and frame waits for the program's decision; a browser
  // that will not hold them is not watched at all (it would run unprotected while looking watched).
  if (!c_.call("Fetch.enable",
               {{"patterns",
                 Json::array({{{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}}})}},
               browserSession_)) {
    lastError_ = "the browser does not let its requests be held: " + c_.lastError();
    c_.close();
    return false;
  }
  Json filter = Json::array({{{"type", "page"}, {"exclude", false}}, {{"exclude", true}}});
  // The filter attaches pages and excludes every other type; a browser that rejects the filter is
  // asked again without one.
  if (!c_.call("Target.setAutoAttach",
               {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}, {"filter", filter}},
               browserSession_))
    c_.call("Target.setAutoAttach", {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}},
            browserSession_);
  return true;
}

// The closed handler is removed during the close so the close cannot trigger it, then put back for
// a later launch, and onClosed is called directly to drop every window.
void CdpBrowsers::shutdown() {
  if (!c_.connected()) return;
  c_.setClosedHandler(nullptr);
  c_.close();
  c_.setClosedHandler([this] { onClosed(); });
  onClosed();
}

// Returns 0 on any failure; handles count up from 1. The attach event may already have made the
// window during the call, so it is looked up first; either way it is marked decided so it never
// waits on an opener.
platform::WindowHandle CdpBrowsers::open(const std::string& url) {
  if (!ensureRunning()) return 0;
  auto r = c_.call("Target.createTarget", {{"url", url.empty() ? "about:blank" : url}, {"newWindow", true}});
  if (!r) {
    lastError_ = c_.lastError();
    return 0;
  }
  std::string id = r->value("targetId", "");
  auto b = byTarget(id);
  if (!b) {
    b = std::make_shared<CdpBrowser>(*this, c_, id, ++nextHandle_);
    all_.push_back(b);
  }
  b->decided = true;
  return b->hwnd();
}

// Each call gives a new collection, kept only weakly so that windows can be announced to it while
// it lives.
std::shared_ptr<platform::IShellWindows> CdpBrowsers::shellWindows() {
  std::erase_if(collections_, [](const auto& w) { return w.expired(); });
  auto c = std::make_shared<CdpShellWindows>(*this);
  collections_.push_back(c);
  return c;
}

// Only checks that the handle names a registered, live window; the second argument is ignored.
bool CdpBrowsers::notifySettingsChanged(platform::WindowHandle window, int) { return find(window) != nullptr; }

std::vector<std::shared_ptr<CdpBrowser>> CdpBrowsers::windows() const {
  std::vector<std::shared_ptr<CdpBrowser>> out;
  for (const auto& b : all_)
    if (b->registered && !b->isGone()) out.push_back(b);
  return out;
}

// Gone windows are skipped and handles start at 1, so handle 0 never finds a window.
std::shared_ptr<CdpBrowser> CdpBrowsers::find(platform::WindowHandle h) const {
  for (const auto& b : all_)
    if (b->registered && !b->isGone() && b->hwnd() == h) return b;
  return nullptr;
}

std::shared_ptr<CdpBrowser> CdpBrowsers::byTarget(const std::string& id) const {
  for (const auto& b : all_)
    if (b->targetId() == id) return b;
  return nullptr;
}

std::shared_ptr<CdpBrowser> CdpBrowsers::bySession(const std::string& s) const {
  for (const auto& b : all_)
    if (b->ownsSession(s)) return b;
  return nullptr;
}

std::shared_ptr<CdpBrowser> CdpBrowsers::byFrame(const std::string& frameId) const {
  for (const auto& b : all_)
    if (b->knowsFrame(frameId)) return b;
  return nullptr;
}

// Does nothing for a window already registered or gone. The list is copied before firing so a
// handler that adds or drops collections does not disturb the loop.
void CdpBrowsers::registerWindow(const std::shared_ptr<CdpBrowser>& b) {
  if (b->registered || b->isGone()) return;
  b->registered = true;
  b->decided = true;
  long cookie = ++cookie_;
  std::erase_if(collections_, [](const auto& w) { return w.expired(); });
  auto live = collections_;
  for (const auto& w : live)
    if (auto c = w.lock()) c->fire(true, cookie);
}

// gone() runs before removal so the window reports itself gone to anyone still holding it; only
// registered windows are announced, so an undecided or cancelled one vanishes silently.
void CdpBrowsers::dropWindow(const std::shared_ptr<CdpBrowser>& b) {
  if (b->isGone()) return;
  bool wasRegistered = b->registered;
  b->gone();
  std::erase(all_, b);
  if (!wasRegistered) return;
  long cookie = ++cookie_;
  auto live = collections_;
  for (const auto& w : live)
    if (auto c = w.lock()) c->fire(false, cookie);
}

void CdpBrowsers::onClosed() {
  // The browser exited or crashed: every window it had is gone; the next request starts a new one.
  browserSession_.clear();
  // Copied because dropWindow erases from all_ while the loop runs.
  auto all = all_;
  for (const auto& b : all) dropWindow(b);
  all_.clear();
  internalTargets_.clear();
  c_.close();
}

// Three cases: a page on the browser session becomes or updates a window, an iframe on a known
// window's session joins that window, and any other target is only let run.
void CdpBrowsers::attached(const Json& p, const std::string& parentSession) {
  const Json& info = p["targetInfo"];
  std::string sid = p.value("sessionId", "");
  std::string id = info.value("targetId", "");
  std::string type = info.value("type", "");
  if (type == "page" && parentSession == browserSession_) {
    // clearCache's own background page is let run but never becomes a window.
    if (std::find(internalTargets_.begin(), internalTargets_.end(), id) != internalTargets_.end()) {
      c_.send("Runtime.runIfWaitingForDebugger", Json::object(), sid);
      return;
    }
    auto b = byTarget(id);
    if (!b) {
      b = std::make_shared<CdpBrowser>(*this, c_, id, ++nextHandle_);
      all_.push_back(b);
    }
    b->setInfo(info.value("url", ""), info.value("title", ""));
    std::string opener = info.value("openerId", "");
    // The opener counts only when it is a known target; otherwise the window is decided at once
    // and registered.
    if (!b->decided && !opener.empty() && byTarget(opener)) b->openerId = opener;
    else b->decided = true;
    b->attach(sid, b->decided);
    if (b->decided) {
      registerWindow(b);
      return;
    }
    // A window a page opened: the program decides on it at its first document request, or,
    // when it shows nothing, a little later.
    std::weak_ptr<CdpBrowser> weak = b;
    // The timer holds the window weakly and does nothing once it was decided by a request, closed
    // or dropped; onEvent prunes timers that are no longer enabled.
    auto t = loop_.createTimer(
        "blank window",
        [this, weak] {
          auto w = weak.lock();
          if (!w || w->decided || w->isGone()) return;
          if (decideNewWindow(w, {})) c_.send("Target.closeTarget", {{"targetId", w->targetId()}});
        },
        true);
    t->setInterval(kBlankWindowDecisionMs);
    t->setEnabled(true);
    pendingTimers_.push_back(std::move(t));
    return;
  }
  // A frame of another site, attached under a window's session, belongs to that window.
  if (type == "iframe") {
    if (auto owner = bySession(parentSession)) {
      owner->attachFrame(sid, id, info.value("url", ""));
      return;
    }
  }
  c_.send("Runtime.runIfWaitingForDebugger", Json::object(), sid);
}

// decided is set first so a later request cannot decide the same window again. Cancelling needs a
// registered, live opener whose NewWindow2 handlers cancel; the target id is remembered so its
// later requests are failed until its destruction event arrives.
bool CdpBrowsers::decideNewWindow(const std::shared_ptr<CdpBrowser>& b, const std::string& url) {
  b->decided = true;
  auto opener = byTarget(b->openerId);
  bool cancel = opener && opener->registered && !opener->isGone() && opener->newWindow(url);
  if (cancel) {
    cancelledTargets_.push_back(b->targetId());
    std::erase(all_, b);
    b->gone();
    return true;
  }
  b->watch();
  registerWindow(b);
  return false;
}

// A frame id that names a window target is that window's page. An undecided window is decided with
// this first URL, and unless cancelled its BeforeNavigate2 follows; a frame of an unknown window
// is let continue.
void CdpBrowsers::onRequestPaused(const Json& p) {
  auto started = c_.currentEventReceivedAt();
  std::string rid = p.value("requestId", "");
  std::string frameId = p.value("frameId", "");
  const Json& req = p["request"];
  // The fragment is sent separately, so it is appended to give the full address.
  std::string url = req.value("url", "") + req.value("urlFragment", "");
  bool cancel = false;
  bool closeTarget = false;
  if (std::find(cancelledTargets_.begin(), cancelledTargets_.end(), frameId) != cancelledTargets_.end()) {
    cancel = true;
  } else if (auto b = byTarget(frameId)) {
    if (!b->decided) {
      cancel = closeTarget = decideNewWindow(b, url);
    }
    if (!cancel && !b->isGone())
      cancel = b->beforeNavigate(frameId, url, req.value("method", "GET"), req.value("postData", ""),
                                 headerText(req["headers"]));
  } else if (auto f = byFrame(frameId)) {
    cancel = f->beforeNavigate(frameId, url, req.value("method", "GET"), req.value("postData", ""),
                               headerText(req["headers"]));
  }
  // Failing the request as aborted cancels the navigation with nothing committed.
  if (cancel) c_.send("Fetch.failRequest", {{"requestId", rid}, {"errorReason", "Aborted"}}, browserSession_);
  else c_.send("Fetch.continueRequest", {{"requestId", rid}}, browserSession_);
  // The time runs from when the event arrived, so it includes time spent in the program's
  // handlers.
  if (onRequestAnswered)
    onRequestAnswered(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
                      url, cancel);
  // The target is closed only after its request was answered.
  if (closeTarget) c_.send("Target.closeTarget", {{"targetId", frameId}});
}

void CdpBrowsers::onEvent(const std::string& method, const Json& p, const std::string& session) {
  if (trace_)
    std::fprintf(stderr, "cdp %s [%s] %s\n", method.c_str(), session.substr(0, 6).c_str(),
                 p.dump().substr(0, 300).c_str());
  // Timers that already fired are dropped on every event.
  std::erase_if(pendingTimers_, [](const auto& t) { return !t->enabled(); });
  // An empty session is the root connection; its attach events are treated as coming from the
  // browser session.
  if (session.empty() || session == browserSession_) {
    if (method == "Fetch.requestPaused") {
      onRequestPaused(p);
    } else if (method == "Target.attachedToTarget") {
      attached(p, session.empty() ? browserSession_ : session);
    } else if (method == "Target.targetInfoChanged") {
      const Json& info = p["targetInfo"];
      if (auto b = byTarget(info.value("targetId", ""))) b->setInfo(info.value("url", ""), info.value("title", ""));
    } else if (method == "Target.targetDestroyed" || method == "Target.detachedFromTarget") {
      std::string id = p.value("targetId", "");
      // A detach may carry only a session id; it is resolved only when it is a window's main
      // session, so a frame's detach does not drop its window.
      if (id.empty()) {
        if (auto b = bySession(p.value("sessionId", "")); b && b->session() == p.value("sessionId", ""))
          id = b->targetId();
      }
      // Destroyed ids leave both lists so they cannot grow without end.
      std::erase(cancelledTargets_, id);
      std::erase(internalTargets_, id);
      if (auto b = byTarget(id)) dropWindow(b);
    }
    return;
  }
  auto b = bySession(session);
  if (!b) return;
  if (method == "Target.attachedToTarget") {
    attached(p, session);
  } else if (method == "Target.detachedFromTarget") {
    b->detachSession(p.value("sessionId", ""));
  } else if (method == "Inspector.detached" && session == b->session()) {
    dropWindow(b);
  } else {
    b->handleEvent(session, method, p);
  }
}

// Whole seconds since the epoch, the unit of cookie expiries here.
std::int64_t CdpBrowsers::nowUtc() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// --- cookies, cache and history ---

std::vector<platform::CacheEntry> CdpBrowsers::cacheEntries(const std::string& pattern) {
  // The cookies go into a fresh jar each call so it applies its own expiry against the current
  // time; the pattern is matched as a case-insensitive prefix of each entry's name.
  if (!running()) return {};
  auto r = c_.call("Storage.getCookies", Json::object(), browserSession_);
  if (!r) return {};
  dom::CookieJar jar;
  for (const auto& j : (*r)["cookies"]) jar.set(fromProtocol(j), nowUtc());
  auto all = jar.entries(text::toLower(options_.user), nowUtc());
  std::erase_if(all, [&](const platform::CacheEntry& e) { return !text::istartsWith(e.sourceUrlName, pattern); });
  return all;
}

// Every cookie whose entry name matches is set again with a past expiry in one call; false when
// none match or the call fails.
bool CdpBrowsers::deleteCacheEntry(const std::string& sourceUrlName) {
  if (!running()) return false;
  auto r = c_.call("Storage.getCookies", Json::object(), browserSession_);
  if (!r) return false;
  std::string user = text::toLower(options_.user);
  Json gone = Json::array();
  for (const auto& j : (*r)["cookies"]) {
    auto c = fromProtocol(j);
    if (!text::iequals(dom::cookieEntryName(user, c.domain, c.path), sourceUrlName)) continue;
    // A cookie set again with a past expiry is deleted.
    c.expires = 1;
    gone.push_back(toProtocol(c));
  }
  if (gone.empty()) return false;
  return c_.call("Storage.setCookies", {{"cookies", gone}}, browserSession_).has_value();
}

// Empty when no live window has a session yet.
std::string CdpBrowsers::anyPageSession() {
  for (const auto& b : all_)
    if (!b->isGone() && !b->session().empty()) return b->session();
  return {};
}

// Clearing the cache needs a page session; with none, a background blank page is made, listed as
// internal so attached() does not adopt it, used once and closed.
bool CdpBrowsers::clearCache() {
  if (!running()) return false;
  std::string s = anyPageSession();
  std::string made;
  if (s.empty()) {
    // The command belongs to a page: a page of the program's own, in the background, for it.
    auto t = c_.call("Target.createTarget", {{"url", "about:blank"}, {"background", true}});
    if (!t) return false;
    made = t->value("targetId", "");
    internalTargets_.push_back(made);
    auto a = c_.call("Target.attachToTarget", {{"targetId", made}, {"flatten", true}});
    if (a) s = a->value("sessionId", "");
  }
  bool ok = !s.empty() && c_.call("Network.clearBrowserCache", Json::object(), s).has_value();
  if (!made.empty()) c_.send("Target.closeTarget", {{"targetId", made}});
  return ok;
}

// Unlike setCookie, this does not start the browser; nullopt when it is not running or does not
// answer.
std::optional<std::string> CdpBrowsers::getCookie(const std::string& url, const std::string& name) {
  if (!running()) return std::nullopt;
  auto r = c_.call("Storage.getCookies", Json::object(), browserSession_);
  if (!r) return std::nullopt;
  dom::CookieJar jar;
  for (const auto& j : (*r)["cookies"]) jar.set(fromProtocol(j), nowUtc());
  return jar.cookieText(url, name, nowUtc());
}

// The data is parsed first so bad input never launches the browser.
bool CdpBrowsers::setCookie(const std::string& url, const std::string& name, const std::string& data) {
  auto c = dom::parseSetCookie(url, name, data, nowUtc());
  if (!c || !ensureRunning()) return false;
  return c_.call("Storage.setCookies", {{"cookies", Json::array({toProtocol(*c)})}}, browserSession_).has_value();
}

// Always false: nothing is cleared.
bool CdpBrowsers::clearHistory() {
  // The protocol has no command for the history list: what the browser remembers of the pages
  // it showed stays until the user clears it in the browser.
  return false;
}

}  // namespace vornex::cdp
