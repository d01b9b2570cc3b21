#include "platform/cdp/CdpBrowser.h"

#include <cctype>

#include "common/Text.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/dom/Event.h"

namespace vornex::cdp {
namespace {

// The program's own world in every page: page scripts can't see or change what it keeps. It
// notes the event the page is handling, so that a request for a new window knows the click (its
// element and place) or the load that caused it.
constexpr const char* kWorld = "vornex";
constexpr const char* kListener = R"JS((() => {
  if (globalThis.__vornexListening) return;
  globalThis.__vornexListening = true;
  const note = (e) => {
    const whole = e.type === 'load' || e.type === 'unload' || e.type === 'beforeunload';
    if (whole && e.target !== document && e.target !== window) return;
    globalThis.__vornexEvent = {type: e.type, el: (e.target instanceof Element) ? e.target : null,
      x: Math.round(e.clientX || 0), y: Math.round(e.clientY || 0),
      sx: Math.round(e.screenX || 0), sy: Math.round(e.screenY || 0), t: Date.now()};
  };
  for (const t of ['click', 'dblclick', 'mousedown', 'mouseup', 'keydown', 'keyup', 'submit', 'load', 'unload', 'beforeunload'])
    window.addEventListener(t, note, true);
})())JS";
// An event counts as the one being handled for this long after it began: the request it caused
// reaches the program a few milliseconds later.
constexpr const char* kEventNow =
    "(() => { const e = globalThis.__vornexEvent; return e && Date.now() - e.t < 1000 ? e : null; })()";

// The status box is the program's own element, known in the program's world by the object it
// made: no attribute marks it, so nothing the page writes into its own elements is taken for it.
// Answers the box when it was made now, so that the mirror learns which node to leave out.
constexpr const char* kStatusScript = R"JS(function (text) {
  let box = globalThis.__vornexStatusBox;
  if (globalThis.__vornexStatusTimer) clearTimeout(globalThis.__vornexStatusTimer);
  if (!text) { if (box) box.remove(); return; }
  let made = false;
  if (!box) {
    box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:0;bottom:0;z-index:2147483647;max-width:60%;padding:2px 8px;' +
      'font:12px sans-serif;background:#fffbe6;color:#222;border:1px solid #c9b458;border-radius:0 4px 0 0;' +
      'pointer-events:none;white-space:nowrap;overflow:hidden;text-overflow:ellipsis';
    globalThis.__vornexStatusBox = box;
    made = true;
  }
  if (!box.isConnected) (document.documentElement || document).appendChild(box);
  box.textContent = text;
  globalThis.__vornexStatusTimer = setTimeout(() => box.remove(), 5000);
  return made ? box : undefined;
})JS";

constexpr const char* kStatusGroup = "vornex-status";

bool isIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  return true;
}

}  // namespace

CdpBrowser::CdpBrowser(CdpBrowsers& owner, CdpConnection& c, std::string targetId, platform::WindowHandle handle)
    : owner_(owner), c_(c), targetId_(std::move(targetId)), handle_(handle), mirror_(c, top_, targetId_) {}

void CdpBrowser::attach(const std::string& session) {
  session_ = session;
  std::weak_ptr<CdpBrowser> weak = weak_from_this();
  mirror_.setHooks(std::weak_ptr<dom::DomObserver>(shared_from_this()),
                   std::weak_ptr<dom::PageHost>(shared_from_this()), [weak](dom::Document& d) {
                     auto* doc = &d;
                     d.setFocusQuery([weak, doc] {
                       auto self = weak.lock();
                       if (!self || self->gone_) return false;
                       auto s = self->mirror_.sessionOf(*doc);
                       if (!s) return false;
                       // Asked in the program's own world of that frame, where the page can't
                       // replace hasFocus and the answer is this frame's, not the top page's.
                       Json p = {{"expression", "document.hasFocus()"}, {"returnByValue", true}};
                       auto frame = self->mirror_.frameOf(*doc);
                       if (auto ctx = frame ? self->worldOf(*s, *frame, true) : std::nullopt) p["contextId"] = *ctx;
                       auto r = self->c_.call("Runtime.evaluate", p, *s);
                       if (!r || !(*r)["result"].is_object()) return false;
                       const Json& v = (*r)["result"]["value"];
                       return v.is_boolean() && v.get<bool>();
                     });
                   });
  mirror_.addSession(session, targetId_);
  setupSession(session);
}

void CdpBrowser::attachFrame(const std::string& session, const std::string& frameTargetId, const std::string& url) {
  frameSessions_[session] = frameTargetId;
  frameOfId_[frameTargetId] = session;
  // Its document committed before the session existed: the first world made in it stands for
  // that commit.
  pending_[frameTargetId] = {url, "session:" + session};
  allowed_.insert(frameTargetId);
  mirror_.addSession(session, frameTargetId);
  setupSession(session);
}

void CdpBrowser::setupSession(const std::string& s) {
  c_.send("Page.enable", Json::object(), s);
  c_.send("DOM.enable", Json::object(), s);
  c_.send("Runtime.enable", Json::object(), s);
  c_.send("Page.addScriptToEvaluateOnNewDocument",
          {{"source", kListener}, {"worldName", kWorld}, {"runImmediately", true}}, s);
  if (owner_.options_.launch.headless) c_.send("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, s);
  // Frames from other sites come as sessions of their own, waiting until their events are on.
  c_.send("Target.setAutoAttach", {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, s);
  c_.send("Runtime.runIfWaitingForDebugger", Json::object(), s);
}

void CdpBrowser::detachSession(const std::string& session) {
  mirror_.removeSession(session);
  if (auto it = frameSessions_.find(session); it != frameSessions_.end()) {
    frameOfId_.erase(it->second);
    frameSessions_.erase(it);
  }
  std::erase_if(worlds_, [&](const auto& e) { return e.first.first == session; });
  std::erase_if(isolated_, [&](const auto& e) { return e.first.first == session; });
}

bool CdpBrowser::ownsSession(const std::string& session) const {
  return session == session_ || frameSessions_.count(session) > 0;
}

bool CdpBrowser::knowsFrame(const std::string& frameId) const { return frameOfId_.count(frameId) > 0; }

void CdpBrowser::setInfo(const std::string& url, const std::string& title) {
  if (!url.empty()) url_ = url;
  title_ = title;
}

void CdpBrowser::gone() {
  if (gone_) return;
  bool wasRegistered = registered;
  if (wasRegistered) events_.fire([](platform::IWebBrowserEvents& s) { s.OnQuit(); });
  gone_ = true;
}

platform::DocumentPtr CdpBrowser::document() const {
  if (gone_) return nullptr;
  auto& m = const_cast<PageMirror&>(mirror_);
  if (m.dirty()) m.refresh();
  return top_->doc();
}

std::string CdpBrowser::locationName() const {
  if (gone_) return {};
  // The page's title as the mirror has it; the browser's own note of it lags behind.
  if (auto d = top_->doc(); d && !d->title().empty()) return d->title();
  return title_.empty() ? url_ : title_;
}

std::shared_ptr<platform::IBrowserObject> CdpBrowser::dispFor(const std::string& frameId) {
  if (frameId == targetId_) return shared_from_this();
  return mirror_.frameWindow(frameId);
}

std::optional<int> CdpBrowser::worldOf(const std::string& session, const std::string& frameId, bool isolated) const {
  const auto& table = isolated ? isolated_ : worlds_;
  auto it = table.find({session, frameId});
  if (it == table.end()) return std::nullopt;
  return it->second;
}

void CdpBrowser::handleEvent(const std::string& session, const std::string& method, const Json& p) {
  if (gone_) return;
  // A document that came from a process of its own can show up without the browser's commit
  // event: its first sign of life stands for the commit of the navigation that was let through.
  if (method == "DOM.documentUpdated" || method == "Page.domContentEventFired" || method == "Page.loadEventFired" ||
      method == "Page.frameStoppedLoading") {
    std::string root =
        session == session_ ? targetId_ : (frameSessions_.count(session) ? frameSessions_[session] : std::string());
    auto pend = pending_.find(root);
    if (!root.empty() && pend != pending_.end() && allowed_.count(root) && lastLoader_[root] != pend->second.second) {
      auto [url, loader] = pend->second;
      commit(session, root, url, loader);
    }
  }
  if (text::startsWith(method, "DOM.")) {
    mirror_.handleDomEvent(session, method, p);
    return;
  }
  if (method == "Inspector.targetReloadedAfterCrash") {
    // The page crashed and was loaded again in a new process: nothing the mirror knew of it is
    // there any more.
    std::erase_if(worlds_, [&](const auto& e) { return e.first.first == session; });
    std::erase_if(isolated_, [&](const auto& e) { return e.first.first == session; });
    mirror_.markDirty(session);
    statusWorld_.reset();
  } else if (method == "Page.frameAttached") {
    frameOfId_[p.value("frameId", "")] = session;
  } else if (method == "Page.frameDetached") {
    if (p.value("reason", "") != "swap") frameOfId_.erase(p.value("frameId", ""));
  } else if (method == "Page.frameStartedLoading") {
    if (p.value("frameId", "") == targetId_) {
      busy_ = true;
      stoppedBeforeCommit_ = false;
    }
  } else if (method == "Page.frameStartedNavigating") {
    if (p.value("navigationType", "") == "differentDocument")
      pending_[p.value("frameId", "")] = {p.value("url", ""), p.value("loaderId", "")};
  } else if (method == "Page.frameNavigated") {
    const Json& f = p["frame"];
    commit(session, f.value("id", ""), f.value("url", "") + f.value("urlFragment", ""), f.value("loaderId", ""));
  } else if (method == "Page.domContentEventFired") {
    if (session == session_ && topLoading_) {
      readyState_ = platform::kInteractive;
      mirror_.setReadyState(targetId_, platform::kInteractive);
    }
  } else if (method == "Page.frameStoppedLoading") {
    std::string fid = p.value("frameId", "");
    if (fid == targetId_) {
      busy_ = false;
      // A navigation that never committed (cancelled or stopped), or one whose document the
      // browser had ready and tells of after its stop: that one completes as it commits.
      if (!topLoading_) {
        stoppedBeforeCommit_ = true;
        return;
      }
      completeTop();
    } else if (frameUrls_.count(fid)) {
      mirror_.setReadyState(fid, platform::kComplete);
      if (mirror_.dirty()) mirror_.refresh();
      auto disp = dispFor(fid);
      std::string url = frameUrls_[fid];
      events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(disp, url); });
    }
  } else if (method == "Runtime.executionContextCreated") {
    const Json& ctx = p["context"];
    const Json& aux = ctx.contains("auxData") ? ctx["auxData"] : Json::object();
    std::string fid = aux.value("frameId", "");
    if (aux.value("isDefault", false)) {
      worlds_[{session, fid}] = ctx.value("id", 0);
    } else if (ctx.value("name", "") == kWorld) isolated_[{session, fid}] = ctx.value("id", 0);
  } else if (method == "Runtime.executionContextDestroyed") {
    int id = p.value("executionContextId", 0);
    std::erase_if(worlds_, [&](const auto& e) { return e.first.first == session && e.second == id; });
    std::erase_if(isolated_, [&](const auto& e) { return e.first.first == session && e.second == id; });
  } else if (method == "Runtime.executionContextsCleared") {
    std::erase_if(worlds_, [&](const auto& e) { return e.first.first == session; });
    std::erase_if(isolated_, [&](const auto& e) { return e.first.first == session; });
  }
}

void CdpBrowser::commit(const std::string& session, const std::string& fid, const std::string& url,
                        const std::string& loaderId) {
  if (!loaderId.empty()) {
    if (lastLoader_[fid] == loaderId) return;
    lastLoader_[fid] = loaderId;
  }
  if (auto pend = pending_.find(fid); pend != pending_.end() && pend->second.second == loaderId) pending_.erase(pend);
  allowed_.erase(fid);
  if (fid == targetId_) {
    url_ = url;
    statusWorld_.reset();
    readyState_ = platform::kLoading;
    busy_ = true;
    topLoading_ = true;
    mirror_.setReadyState(fid, platform::kLoading);
    mirror_.markDirty(session);
    mirror_.refresh();
    auto self = shared_from_this();
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(self, url); });
    if (stoppedBeforeCommit_ && !gone_ && topLoading_) completeTop();
  } else {
    frameOfId_[fid] = session;
    frameUrls_[fid] = url;
    mirror_.setReadyState(fid, platform::kLoading);
    if (frameSessions_.count(session) && frameSessions_[session] == fid) mirror_.markDirty(session);
    auto disp = dispFor(fid);
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(disp, url); });
  }
}

void CdpBrowser::completeTop() {
  stoppedBeforeCommit_ = false;
  topLoading_ = false;
  busy_ = false;
  readyState_ = platform::kComplete;
  mirror_.setReadyState(targetId_, platform::kComplete);
  if (mirror_.dirty()) mirror_.refresh();
  readPlacement();
  auto self = shared_from_this();
  std::string url = url_;
  events_.fire([](platform::IWebBrowserEvents& s) { s.DownloadComplete(); });
  if (gone_) return;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(self, url); });
}

bool CdpBrowser::beforeNavigate(const std::string& frameId, const std::string& url, const std::string& method,
                                const std::string& postData, const std::string& headers) {
  platform::BeforeNavigate2Args a;
  a.pDisp = dispFor(frameId);
  a.url = url;
  a.postData = method == "POST" ? postData : std::string();
  a.headers = headers;
  if (frameId != targetId_) a.targetFrameName = mirror_.frameWindow(frameId)->name();
  events_.fire([&](platform::IWebBrowserEvents& s) { s.BeforeNavigate2(a); });
  if (!a.cancel) allowed_.insert(frameId);
  return a.cancel;
}

std::shared_ptr<dom::Event> CdpBrowser::currentEvent() {
  auto ctx = worldOf(session_, targetId_, true);
  if (!ctx) return nullptr;
  auto r =
      c_.call("Runtime.evaluate", {{"expression", kEventNow}, {"contextId", *ctx}, {"objectGroup", kWorld}}, session_);
  if (!r || !(*r)["result"].contains("objectId")) return nullptr;
  std::string obj = (*r)["result"]["objectId"];
  auto e = std::make_shared<dom::Event>();
  auto v = c_.call("Runtime.callFunctionOn",
                   {{"objectId", obj},
                    {"functionDeclaration",
                     "function() { return {type: this.type, x: this.x, y: this.y, sx: this.sx, sy: this.sy}; }"},
                    {"returnByValue", true}},
                   session_);
  if (v) {
    const Json& val = (*v)["result"]["value"];
    e->type_ = val.value("type", "");
    e->x_ = val.value("x", 0);
    e->y_ = val.value("y", 0);
    e->screenX_ = val.value("sx", 0);
    e->screenY_ = val.value("sy", 0);
  }
  auto el =
      c_.call("Runtime.callFunctionOn",
              {{"objectId", obj}, {"functionDeclaration", "function() { return this.el; }"}, {"objectGroup", kWorld}},
              session_);
  if (el && (*el)["result"].contains("objectId")) {
    if (mirror_.dirty()) mirror_.refresh();
    auto n = c_.call("DOM.requestNode", {{"objectId", (*el)["result"]["objectId"]}}, session_);
    if (n) e->src_ = mirror_.nodeOf(session_, n->value("nodeId", 0L));
  }
  c_.send("Runtime.releaseObjectGroup", {{"objectGroup", kWorld}}, session_);
  return e;
}

bool CdpBrowser::newWindow() {
  top_->setEvent(currentEvent());
  platform::NewWindow2Args a;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.NewWindow2(a); });
  top_->setEvent(nullptr);
  return a.cancel;
}

void CdpBrowser::setStatusText(const std::string& text) {
  if (gone_) return;
  status_ = text;
  showStatus(text);
}

void CdpBrowser::showStatus(const std::string& text) {
  // Chromium has no status bar: the text shows in a small box at the page's lower left corner,
  // where the browser shows link addresses, for five seconds.
  auto ctx = worldOf(session_, targetId_, true);
  if (!ctx) return;
  Json p = {{"functionDeclaration", kStatusScript},
            {"executionContextId", *ctx},
            {"arguments", Json::array({{{"value", text}}})},
            {"objectGroup", kStatusGroup}};
  // The page's box is made once in each of its documents; later texts go without waiting. (A
  // world's number says which document only until the next one: another process counts afresh.)
  if (statusWorld_ == *ctx) {
    c_.send("Runtime.callFunctionOn", p, session_);
    return;
  }
  auto r = c_.call("Runtime.callFunctionOn", p, session_);
  if (!r) return;
  statusWorld_ = *ctx;
  if (!(*r)["result"].contains("objectId")) return;
  auto d = c_.call("DOM.describeNode", {{"objectId", (*r)["result"]["objectId"]}}, session_);
  if (d && (*d)["node"].is_object()) mirror_.leaveOut(session_, (*d)["node"].value("backendNodeId", 0L));
  c_.send("Runtime.releaseObjectGroup", {{"objectGroup", kStatusGroup}}, session_);
}

bool CdpBrowser::visible() const {
  if (gone_) return false;
  auto r = c_.call("Browser.getWindowForTarget", {{"targetId", targetId_}});
  return !r || (*r)["bounds"].value("windowState", "normal") != "minimized";
}

void CdpBrowser::setVisible(bool on) {
  if (gone_) return;
  auto r = c_.call("Browser.getWindowForTarget", {{"targetId", targetId_}});
  if (!r) return;
  c_.call("Browser.setWindowBounds",
          {{"windowId", r->value("windowId", 0)}, {"bounds", {{"windowState", on ? "normal" : "minimized"}}}});
}

void CdpBrowser::readPlacement() {
  // Read in the program's own world: the page's script can redefine screenX or innerWidth in its
  // own, never here.
  auto ctx = worldOf(session_, targetId_, true);
  if (!ctx) return;
  auto r = c_.call("Runtime.evaluate",
                   {{"expression",
                     "[screenX, screenY, outerWidth - innerWidth, outerHeight - innerHeight, innerWidth, innerHeight, "
                     "screen.availWidth]"},
                    {"contextId", *ctx},
                    {"returnByValue", true},
                    {"throwOnSideEffect", true},
                    {"silent", true}},
                   session_);
  if (!r || !(*r)["result"].contains("value")) return;
  const Json& v = (*r)["result"]["value"];
  if (!v.is_array() || v.size() < 7) return;
  auto at = [&](std::size_t i) { return v[i].is_number() ? static_cast<int>(v[i].get<double>()) : 0; };
  // The browser's frame (title and tool bars) sits above the page area, its borders around it.
  top_->setScreenPosition(at(0) + at(2) / 2, at(1) + at(3) - at(2) / 2);
  top_->setClientSize(at(4), at(5));
  top_->setScreenAvailWidth(at(6));
}

int CdpBrowser::height() const {
  if (gone_) return 0;
  auto r = c_.call("Browser.getWindowForTarget", {{"targetId", targetId_}});
  return r ? (*r)["bounds"].value("height", 0) : 0;
}

int CdpBrowser::width() const {
  if (gone_) return 0;
  auto r = c_.call("Browser.getWindowForTarget", {{"targetId", targetId_}});
  return r ? (*r)["bounds"].value("width", 0) : 0;
}

void CdpBrowser::navigate2(const std::string& url, const std::string&, const std::string& targetFrameName,
                           const std::string&, const std::string&) {
  if (gone_) return;
  Json p = {{"url", url}};
  if (!targetFrameName.empty() && targetFrameName != "_self" && targetFrameName != "_top") {
    for (const auto& f : top_->frames())
      if (f->name() == targetFrameName)
        if (auto id = mirror_.frameIdOf(static_cast<const dom::Window&>(*f))) p["frameId"] = *id;
  }
  // Not waited for: the navigation's request waits for the program's own decision.
  c_.send("Page.navigate", p, session_);
}

void CdpBrowser::stop() {
  if (!gone_) c_.send("Page.stopLoading", Json::object(), session_);
}

void CdpBrowser::quit() {
  if (!gone_) c_.send("Target.closeTarget", {{"targetId", targetId_}});
}

// --- edits of the mirror, forwarded ---

void CdpBrowser::nodeInserted(dom::Node& parent, dom::Node& node, std::size_t index) {
  auto pref = mirror_.refOf(parent);
  if (!pref || gone_) return;
  auto obj = c_.call("DOM.resolveNode", {{"nodeId", pref->nodeId}}, pref->session);
  if (!obj || !(*obj)["object"].contains("objectId")) return;
  int kind = static_cast<int>(node.nodeType());
  std::string markup = kind == 1 ? node.outerHTML() : node.nodeValue();
  c_.send("Runtime.callFunctionOn",
          {{"objectId", (*obj)["object"]["objectId"]},
           {"functionDeclaration",
            "function (kind, markup, index) { let n; if (kind === 3) n = document.createTextNode(markup); "
            "else if (kind === 8) n = document.createComment(markup); "
            "else { const t = document.createElement('template'); t.innerHTML = markup; n = t.content.firstChild; } "
            "if (n) this.insertBefore(n, this.childNodes[index] || null); }"},
           {"arguments", Json::array({{{"value", kind}}, {{"value", markup}}, {{"value", index}}})}},
          pref->session);
}

void CdpBrowser::nodeRemoved(dom::Node&, dom::Node& node, std::size_t) {
  auto ref = mirror_.refOf(node);
  if (!ref) return;
  mirror_.forget(node);
  if (!gone_) c_.send("DOM.removeNode", {{"nodeId", ref->nodeId}}, ref->session);
}

void CdpBrowser::attributeChanged(dom::Node& element, const std::string& name,
                                  const std::optional<std::string>& value) {
  auto ref = mirror_.refOf(element);
  if (!ref || gone_) return;
  if (value)
    c_.send("DOM.setAttributeValue", {{"nodeId", ref->nodeId}, {"name", name}, {"value", *value}}, ref->session);
  else c_.send("DOM.removeAttribute", {{"nodeId", ref->nodeId}, {"name", name}}, ref->session);
}

void CdpBrowser::textChanged(dom::Node& node) {
  auto ref = mirror_.refOf(node);
  if (!ref || gone_) return;
  c_.send("DOM.setNodeValue", {{"nodeId", ref->nodeId}, {"value", node.nodeValue()}}, ref->session);
}

void CdpBrowser::methodCalled(dom::Node& element, const std::string& method) {
  auto ref = mirror_.refOf(element);
  if (!ref || gone_) return;
  auto obj = c_.call("DOM.resolveNode", {{"nodeId", ref->nodeId}}, ref->session);
  if (!obj || !(*obj)["object"].contains("objectId")) return;
  c_.send("Runtime.callFunctionOn",
          {{"objectId", (*obj)["object"]["objectId"]},
           {"functionDeclaration", "function (m) { if (typeof this[m] === 'function') this[m](); }"},
           {"arguments", Json::array({{{"value", method}}})}},
          ref->session);
}

// --- what the real page answers ---

std::optional<platform::Rect> CdpBrowser::boxOf(const dom::Node& element) {
  auto ref = mirror_.refOf(element);
  if (!ref || gone_) return std::nullopt;
  auto r = c_.call("DOM.getBoxModel", {{"nodeId", ref->nodeId}}, ref->session);
  // An element that is not laid out (not displayed) has no box.
  if (!r) return platform::Rect{};
  const Json& m = (*r)["model"];
  platform::Rect box;
  box.width = m.value("width", 0);
  box.height = m.value("height", 0);
  if (m.contains("border") && m["border"].size() >= 2) {
    box.left = static_cast<int>(m["border"][0].get<double>());
    box.top = static_cast<int>(m["border"][1].get<double>());
  }
  return box;
}

std::optional<std::shared_ptr<dom::Node>> CdpBrowser::elementFromPoint(const dom::Document& doc, int x, int y) {
  auto session = mirror_.sessionOf(doc);
  if (!session || gone_) return std::nullopt;
  // A frame in the page's own process answers in the page's coordinates: its corner in the
  // window is added.
  std::string root =
      *session == session_ ? targetId_ : (frameSessions_.count(*session) ? frameSessions_[*session] : std::string());
  auto frame = mirror_.frameOf(doc);
  if (frame && *frame != root)
    if (auto w = doc.window())
      if (auto parent = std::static_pointer_cast<dom::Window>(w->parent()); parent && parent->doc())
        for (const auto& fe : parent->doc()->frameElements())
          if (fe->contentWindow() == w)
            if (auto ref = mirror_.refOf(*fe)) {
              auto box = c_.call("DOM.getBoxModel", {{"nodeId", ref->nodeId}}, ref->session);
              if (box && (*box)["model"]["content"].size() >= 2) {
                x += static_cast<int>((*box)["model"]["content"][0].get<double>());
                y += static_cast<int>((*box)["model"]["content"][1].get<double>());
              }
            }
  // The browser's hit test takes points in the document, the caller's are in the window: the
  // scrolled-away part is added, read in the program's own world, where the page can't misstate it.
  if (auto ctx = root.empty() ? std::nullopt : worldOf(*session, root, true)) {
    auto sc = c_.call("Runtime.evaluate",
                      {{"expression", "[scrollX, scrollY]"}, {"contextId", *ctx}, {"returnByValue", true}}, *session);
    if (sc && (*sc)["result"].contains("value") && (*sc)["result"]["value"].is_array() &&
        (*sc)["result"]["value"].size() == 2) {
      const Json& v = (*sc)["result"]["value"];
      if (v[0].is_number()) x += static_cast<int>(v[0].get<double>());
      if (v[1].is_number()) y += static_cast<int>(v[1].get<double>());
    }
  }
  auto r = c_.call("DOM.getNodeForLocation", {{"x", x}, {"y", y}, {"ignorePointerEventsNone", true}}, *session);
  if (!r) return std::shared_ptr<dom::Node>();
  dom::Node::Ptr n;
  if (long id = r->value("nodeId", 0L); id > 0) n = mirror_.nodeOf(*session, id);
  if (!n) n = mirror_.nodeOfBackend(*session, r->value("backendNodeId", 0L));
  if (!n) {
    // A node the mirror has not met by its backend id: ask for its id in this session.
    auto pushed = c_.call("DOM.pushNodesByBackendIdsToFrontend",
                          {{"backendNodeIds", Json::array({r->value("backendNodeId", 0L)})}}, *session);
    if (pushed && !(*pushed)["nodeIds"].empty()) n = mirror_.nodeOf(*session, (*pushed)["nodeIds"][0].get<long>());
  }
  while (n && n->nodeType() != platform::NodeType::Element) n = n->parent();
  return n;
}

std::optional<std::optional<double>> CdpBrowser::scriptVariable(const dom::Document& doc, const std::string& name) {
  auto session = mirror_.sessionOf(doc);
  auto frame = mirror_.frameOf(doc);
  if (!session || !frame || gone_) return std::nullopt;
  // Only a plain name is evaluated, and in a way that can't change the page.
  if (!isIdentifier(name)) return std::optional<double>();
  Json p = {{"expression", name}, {"returnByValue", true}, {"throwOnSideEffect", true}, {"silent", true}};
  if (auto ctx = worldOf(*session, *frame, false)) p["contextId"] = *ctx;
  auto r = c_.call("Runtime.evaluate", p, *session);
  if (!r || r->contains("exceptionDetails")) return std::optional<double>();
  const Json& v = (*r)["result"];
  if (v.value("type", "") != "number" || !v.contains("value") || !v["value"].is_number())
    return std::optional<double>();
  return std::optional<double>(v["value"].get<double>());
}

}  // namespace vornex::cdp
