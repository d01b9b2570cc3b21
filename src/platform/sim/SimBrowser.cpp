#include "platform/sim/SimBrowser.h"

#include <algorithm>
#include <utility>

#include "common/Text.h"
#include "platform/dom/FrameLayout.h"
#include "platform/dom/Url.h"
#include "platform/sim/SimBrowsers.h"
#include "platform/sim/SimDesktop.h"

namespace vornex::sim {
namespace {

// The browser's frame around the page: borders, title, menu and tool bars above, status bar below.
constexpr int kBorder = 4;
constexpr int kChromeTop = 100;
constexpr int kStatusBar = 20;
// A frame may hold frames, but no deeper than this (a page that frames itself ends here).
constexpr int kMaxFrameDepth = 8;

}  // namespace

SimBrowser::SimBrowser(SimBrowsers& owner, platform::WindowHandle hwnd, platform::ProcessId pid, BrowserKind kind)
    : owner_(owner), hwnd_(hwnd), pid_(pid), kind_(kind) {
  placeWindows();
}

platform::DocumentPtr SimBrowser::document() const {
  if (gone_ || !showsPages()) return nullptr;
  return top_->doc();
}

std::string SimBrowser::locationName() const {
  if (gone_) return {};
  auto d = top_->doc();
  std::string t = d ? d->title() : std::string();
  return t.empty() ? location_ : t;
}

bool SimBrowser::visible() const {
  if (gone_) return false;
  auto* w = owner_.desk().windows().find(hwnd_);
  return w && w->visible;
}

void SimBrowser::setVisible(bool on) {
  if (gone_) return;
  owner_.desk().windows().show(hwnd_, on ? platform::ShowCommand::Show : platform::ShowCommand::Hide);
}

void SimBrowser::setStatusText(const std::string& text) {
  if (gone_ || text == status_) return;
  status_ = text;
  say("status " + Transcript::quote(text));
}

int SimBrowser::height() const {
  if (gone_) return 0;
  auto* w = owner_.desk().windows().find(hwnd_);
  return w ? w->spec.rect.height : 0;
}

int SimBrowser::width() const {
  if (gone_) return 0;
  auto* w = owner_.desk().windows().find(hwnd_);
  return w ? w->spec.rect.width : 0;
}

void SimBrowser::navigate2(const std::string& url, const std::string& flags, const std::string& targetFrameName,
                           const std::string& postData, const std::string& headers) {
  go(url, flags, targetFrameName, postData, headers, StopAt::Complete);
}

void SimBrowser::navigate(const std::string& url, const std::string& targetFrameName, StopAt stop) {
  go(url, "", targetFrameName, "", "", stop);
}

void SimBrowser::go(const std::string& urlIn, const std::string& flags, const std::string& targetFrameName,
                    const std::string& postData, const std::string& headers, StopAt stop) {
  if (gone_ || closing_) return;
  std::string url = addressFor(urlIn);
  Target t = resolveTarget(targetFrameName);
  if (t.other) {
    t.other->go(url, flags, "", postData, headers, stop);
    return;
  }
  if (!t.window) {
    requestNewWindow(url, text::iequals(targetFrameName, "_blank") ? std::string() : targetFrameName);
    return;
  }
  if (!beforeNavigate(t.window, t.top, url, flags, targetFrameName, postData, headers)) return;
  startLoad(t.window, t.top, url, stop);
}

SimBrowser::Target SimBrowser::resolveTarget(const std::string& nameIn) {
  std::string name = text::trim(nameIn);
  // The top window is its own parent; the other reserved names that are not "_blank" mean the
  // window itself too.
  if (name.empty() || !showsPages() || (name[0] == '_' && !text::iequals(name, "_blank")))
    return {top_, true, nullptr};
  if (text::iequals(name, "_blank")) return {};
  if (auto f = frameByName(top_, name)) return {f, false, nullptr};
  if (text::iequals(top_->name(), name)) return {top_, true, nullptr};
  for (const auto& b : owner_.windows())
    if (b.get() != this && !b->gone() && b->kind() == BrowserKind::Browser && text::iequals(b->topWindow()->name(), name))
      return {nullptr, true, b};
  return {};
}

std::string SimBrowser::addressFor(const std::string& url) const {
  // A file-manager window shows folders; a plain path names one.
  if (!showsPages())
    if (!text::istartsWith(url, "file:")) return "file://" + url;
  return url;
}

bool SimBrowser::beforeNavigate(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url,
                                const std::string& flags, const std::string& frameName, const std::string& postData,
                                const std::string& headers) {
  auto self = shared_from_this();
  platform::BeforeNavigate2Args a{dispFor(target, isTop), url, flags, frameName, postData, headers, false};
  events_.fire([&](platform::IWebBrowserEvents& s) { s.BeforeNavigate2(a); });
  std::string detail;
  if (!flags.empty()) detail += " flags " + Transcript::quote(flags);
  if (!frameName.empty()) detail += " target " + Transcript::quote(frameName);
  if (!postData.empty()) detail += " post data " + Transcript::quote(postData);
  if (!headers.empty()) detail += " headers " + Transcript::quote(headers);
  trace("BeforeNavigate2 " + Transcript::quote(url) + frameNote(target, isTop) + detail + (a.cancel ? " -> cancelled" : ""));
  if (gone_) return false;
  std::string where = isTop ? std::string() : "frame " + Transcript::quote(target->name()) + " ";
  if (a.cancel) {
    say(where + "navigation to " + Transcript::quote(url) + " cancelled");
    return false;
  }
  say(where + "navigating to " + Transcript::quote(url));
  return true;
}

void SimBrowser::startLoad(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url, StopAt stop) {
  // The load in progress is given up where it is.
  if (load_) abandonLoad();
  Load l;
  l.generation = ++generation_;
  l.url = url;
  l.target = target;
  l.top = isTop;
  l.stop = stop;
  load_ = std::move(l);
  busy_ = true;
  if (isTop) readyState_ = platform::kLoading;
  else if (readyState_ == platform::kComplete) readyState_ = platform::kInteractive;
  std::weak_ptr<SimBrowser> weak = weak_from_this();
  std::uint64_t g = generation_;
  owner_.desk().loop().post(pid_, [weak, g] {
    if (auto s = weak.lock()) s->runLoad(g);
  });
}

void SimBrowser::runLoad(std::uint64_t g) {
  if (!current(g)) return;
  auto self = shared_from_this();
  std::string url = load_->url;
  auto target = load_->target;
  bool isTop = load_->top;
  if (!showsPages()) {
    // A file-manager window shows a folder, not a page.
    location_ = url;
    load_->shown = true;
    updateCaption();
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(self, url); });
    trace("NavigateComplete2 " + Transcript::quote(url));
    if (!current(g)) return;
    readyState_ = platform::kInteractive;
  } else {
    auto doc = makeDocument(url);
    doc->setReadyState("loading");
    showDocument(target, doc);
    load_->shown = true;
    if (isTop) {
      location_ = url;
      updateCaption();
    }
    auto disp = dispFor(target, isTop);
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(disp, url); });
    trace("NavigateComplete2 " + Transcript::quote(url) + frameNote(target, isTop));
    if (!current(g)) return;
    if (!loadFrames(target, g, 0)) return;
    setReadyStateOfTree(target, "interactive");
    if (isTop) readyState_ = platform::kInteractive;
  }
  if (load_->stop == StopAt::Interactive) {
    load_->waiting = true;
    say("loaded " + Transcript::quote(url) + " as far as interactive");
    return;
  }
  finishLoad(g);
}

bool SimBrowser::loadFrames(const std::shared_ptr<dom::Window>& parent, std::uint64_t g, int depth) {
  auto doc = parent->doc();
  if (!doc || depth >= kMaxFrameDepth) return true;
  for (const auto& f : doc->frameElements()) {
    std::string name = f->getAttribute("name").value_or("");
    std::string src = f->getAttribute("src").value_or("");
    auto fw = std::make_shared<dom::Window>(name);
    fw->setParent(parent);
    // A frame with no address, or whose navigation was cancelled, shows an empty page, which
    // loads along with the rest.
    auto blank = [&] {
      auto b = dom::Document::blank("about:blank");
      b->setReadyState("loading");
      attachFrame(f, fw, b);
    };
    if (src.empty()) {
      blank();
      continue;
    }
    bool go = beforeNavigate(fw, false, src, "", name, "", "");
    if (!current(g)) return false;
    if (!go) {
      blank();
      continue;
    }
    auto fdoc = makeDocument(src);
    fdoc->setReadyState("loading");
    attachFrame(f, fw, fdoc);
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(fw, src); });
    trace("NavigateComplete2 " + Transcript::quote(src) + frameNote(fw, false));
    if (!current(g)) return false;
    if (!loadFrames(fw, g, depth + 1)) return false;
    load_->frames.push_back(fw);
  }
  return true;
}

void SimBrowser::attachFrame(const std::shared_ptr<dom::Node>& element, const std::shared_ptr<dom::Window>& fw,
                             const std::shared_ptr<dom::Document>& doc) {
  // The page's frames list shows a frame's window only once it has a page.
  showDocument(fw, doc);
  element->setContentWindow(fw);
  placeWindows();
}

void SimBrowser::finishLoad(std::uint64_t g) {
  if (!current(g)) return;
  auto self = shared_from_this();
  load_->waiting = false;
  std::string url = load_->url;
  auto target = load_->target;
  bool isTop = load_->top;
  auto frames = load_->frames;
  load_->downloaded = true;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DownloadComplete(); });
  trace("DownloadComplete");
  if (!current(g)) return;
  for (const auto& fw : frames) {
    if (auto fd = fw->doc()) fd->setReadyState("complete");
    std::string furl = fw->locationURL();
    events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(fw, furl); });
    trace("DocumentComplete " + Transcript::quote(furl) + frameNote(fw, false));
    if (!current(g)) return;
  }
  // Every page of the load is complete now, empty frames included.
  setReadyStateOfTree(target, "complete");
  readyState_ = treeReadyState();
  busy_ = false;
  say("finished loading " + Transcript::quote(url));
  load_.reset();
  auto disp = dispFor(target, isTop);
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(disp, url); });
  trace("DocumentComplete " + Transcript::quote(url) + frameNote(target, isTop));
}

bool SimBrowser::completeLoad() {
  if (gone_ || !load_ || !load_->waiting) return false;
  finishLoad(load_->generation);
  return true;
}

void SimBrowser::stop() {
  if (gone_) return;
  auto self = shared_from_this();
  say("stopped");
  if (!load_) return;
  bool downloaded = load_->downloaded;
  abandonLoad();
  load_.reset();
  busy_ = false;
  if (downloaded) return;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DownloadComplete(); });
  trace("DownloadComplete");
}

void SimBrowser::abandonLoad() {
  if (!load_) return;
  ++generation_;
  bool shown = load_->shown;
  if (!showsPages()) {
    // A folder shows at once or not at all.
    readyState_ = shown ? platform::kInteractive : platform::kComplete;
    return;
  }
  std::vector<std::shared_ptr<dom::Window>> todo{top_};
  while (!todo.empty()) {
    auto w = todo.back();
    todo.pop_back();
    if (auto d = w->doc(); d && (d->readyState() == "loading" || d->readyState() == "uninitialized"))
      d->setReadyState("interactive");
    for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
  }
  readyState_ = treeReadyState();
}

int SimBrowser::treeReadyState() const {
  // The window is as far as its least loaded page; with no page at all it has nothing to wait for.
  int state = platform::kComplete;
  std::vector<std::shared_ptr<dom::Window>> todo{top_};
  while (!todo.empty()) {
    auto w = todo.back();
    todo.pop_back();
    if (auto d = w->doc()) {
      const std::string& r = d->readyState();
      int v = r == "complete" ? platform::kComplete : r == "interactive" ? platform::kInteractive : platform::kLoading;
      state = std::min(state, v);
    }
    for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
  }
  return state;
}

void SimBrowser::quit() {
  if (gone_ || closing_) return;
  if (kind_ == BrowserKind::Control) {
    // Only the program that holds a control can close it.
    say("quit ignored by a browser control");
    return;
  }
  say("quit");
  closing_ = true;
  std::weak_ptr<SimBrowser> weak = weak_from_this();
  owner_.desk().loop().post(pid_, [weak] {
    if (auto s = weak.lock()) s->close();
  });
}

void SimBrowser::close() {
  if (gone_) return;
  auto self = shared_from_this();
  closing_ = true;
  events_.fire([](platform::IWebBrowserEvents& s) { s.OnQuit(); });
  trace("OnQuit");
  if (!gone_ && !unloadPopup_.empty() && showsPages() && top_->doc()) {
    std::string url = std::exchange(unloadPopup_, std::string());
    if (setEvent({"unload", "", std::nullopt, -1})) requestNewWindow(url);
    clearEvent();
  }
  if (!gone_) owner_.desk().windows().destroy(hwnd_);
}

void SimBrowser::quitNotice() {
  if (gone_ || closing_) return;
  auto self = shared_from_this();
  closing_ = true;
  events_.fire([](platform::IWebBrowserEvents& s) { s.OnQuit(); });
  trace("OnQuit");
}

void SimBrowser::setBusy(bool on) { busy_ = on; }

void SimBrowser::windowDestroyed() {
  if (gone_) return;
  gone_ = true;
  ++generation_;
  load_.reset();
  owner_.revoked(*this);
}

void SimBrowser::requestNewWindow(const std::string& url, const std::string& name) {
  if (gone_) return;
  auto self = shared_from_this();
  say("page asks for a new window " + Transcript::quote(url));
  platform::NewWindow2Args a;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.NewWindow2(a); });
  trace(std::string("NewWindow2") + (a.cancel ? " -> cancelled" : ""));
  if (gone_) return;
  if (a.cancel) {
    say("new window cancelled");
    return;
  }
  BrowserOpenOptions o;
  o.pid = kind_ == BrowserKind::Control ? 0 : pid_;
  o.name = name;
  owner_.open(url, o);
}

bool SimBrowser::setEvent(const PageEvent& e) {
  if (gone_) return false;
  auto w = e.frame < 0 ? top_ : frameAt(e.frame);
  if (!w || !w->doc()) return false;
  auto doc = w->doc();
  std::shared_ptr<dom::Node> el;
  if (!e.elementId.empty()) {
    el = std::static_pointer_cast<dom::Node>(doc->getElementById(e.elementId));
    if (!el) return false;
  }
  platform::Point p{10, 10};
  if (e.at) {
    p = *e.at;
  } else if (el) {
    if (auto b = el->box()) p = {b->left + b->width / 2, b->top + b->height / 2};
  }
  auto ev = std::make_shared<dom::Event>();
  ev->type_ = e.type;
  ev->src_ = el;
  ev->x_ = p.x;
  ev->y_ = p.y;
  ev->screenX_ = w->screenLeft() + p.x;
  ev->screenY_ = w->screenTop() + p.y;
  w->setEvent(ev);
  std::string where = e.frame < 0 ? std::string() : " in frame " + std::to_string(e.frame);
  say("page handles " + Transcript::quote(e.type) + (el ? " on " + describe(*el) : std::string()) + " at " +
      std::to_string(p.x) + "," + std::to_string(p.y) + where);
  if (e.type == "click") {
    auto& desk = owner_.desk();
    desk.input().moveCursor({ev->screenX_, ev->screenY_});
    desk.input().pressPrimaryButton();
    if (el) doc->setActiveElement(el);
    desk.windows().setForeground(topLevelHandle());
  }
  return true;
}

void SimBrowser::clearEvent(int frame) {
  auto w = frame < 0 ? top_ : frameAt(frame);
  if (w) w->setEvent(nullptr);
}

void SimBrowser::showMenuBar(bool on) {
  if (gone_) return;
  auto self = shared_from_this();
  menuBar_ = on;
  say(std::string("menu bar ") + (on ? "on" : "off"));
  events_.fire([&](platform::IWebBrowserEvents& s) { s.OnMenuBar(on); });
  trace(std::string("OnMenuBar ") + (on ? "on" : "off"));
}

void SimBrowser::rereadSettings() {
  if (gone_) return;
  ++settingsReads_;
  say("re-read its settings");
  updateCaption();
}

void SimBrowser::setGeometry(const platform::Rect& r) {
  if (gone_) return;
  owner_.desk().windows().move(hwnd_, r);
  placeWindows();
}

std::shared_ptr<dom::Document> SimBrowser::makeDocument(const std::string& url) {
  auto html = owner_.pages().find(url);
  return dom::Document::fromHtml(html.value_or(""), url);
}

void SimBrowser::showDocument(const std::shared_ptr<dom::Window>& w, const std::shared_ptr<dom::Document>& doc) {
  std::weak_ptr<SimBrowser> weak = weak_from_this();
  doc->setObserver(weak);
  doc->setFocusQuery([weak] {
    auto s = weak.lock();
    return s && !s->gone_ && s->owner_.desk().windows().foreground() == s->topLevelHandle();
  });
  doc->setScriptMethodHandler([weak](dom::Node& e, const std::string& m, const std::vector<std::string>&) {
    auto s = weak.lock();
    return s && s->scriptMethod(e, m);
  });
  w->setDocument(doc);
  placeWindows();
}

void SimBrowser::setReadyStateOfTree(const std::shared_ptr<dom::Window>& w, const std::string& state) {
  if (auto d = w->doc()) d->setReadyState(state);
  for (const auto& f : w->frames()) setReadyStateOfTree(std::static_pointer_cast<dom::Window>(f), state);
}

std::shared_ptr<dom::Window> SimBrowser::frameByName(const std::shared_ptr<dom::Window>& w, const std::string& name) const {
  for (const auto& f : w->frames()) {
    auto fw = std::static_pointer_cast<dom::Window>(f);
    if (text::iequals(fw->name(), name)) return fw;
    if (auto inner = frameByName(fw, name)) return inner;
  }
  return nullptr;
}

std::shared_ptr<dom::Window> SimBrowser::frameAt(int index) const {
  auto fs = top_->frames();
  if (index < 0 || static_cast<std::size_t>(index) >= fs.size()) return nullptr;
  return std::static_pointer_cast<dom::Window>(fs[static_cast<std::size_t>(index)]);
}

std::shared_ptr<platform::IBrowserObject> SimBrowser::dispFor(const std::shared_ptr<dom::Window>& w, bool isTop) {
  if (isTop) return shared_from_this();
  return w;
}

platform::WindowHandle SimBrowser::topLevelHandle() const {
  if (kind_ != BrowserKind::Control) return hwnd_;
  auto* w = owner_.desk().windows().find(hwnd_);
  return w ? w->spec.parent : 0;
}

void SimBrowser::placeWindows() {
  auto* win = owner_.desk().windows().find(hwnd_);
  if (!win) return;
  const auto& r = win->spec.rect;
  int avail = owner_.desk().windows().workArea().width;
  if (kind_ == BrowserKind::Control) {
    // A control is all page.
    top_->setScreenPosition(r.left, r.top);
    top_->setClientSize(std::max(0, r.width), std::max(0, r.height));
  } else {
    top_->setScreenPosition(r.left + kBorder, r.top + kChromeTop);
    top_->setClientSize(std::max(0, r.width - 2 * kBorder), std::max(0, r.height - kChromeTop - kStatusBar - kBorder));
  }
  top_->setScreenAvailWidth(avail);
  // Each frame sits at its element's place in the page around it.
  std::vector<std::shared_ptr<dom::Window>> todo{top_};
  while (!todo.empty()) {
    auto w = todo.back();
    todo.pop_back();
    auto d = w->doc();
    if (!d) continue;
    for (const auto& [element, box] : dom::frameBoxes(*d, w->clientWidth(), w->clientHeight())) {
      auto fw = std::static_pointer_cast<dom::Window>(element->contentWindow());
      if (!fw) continue;
      fw->setScreenPosition(w->screenLeft() + box.left, w->screenTop() + box.top);
      fw->setClientSize(box.width, box.height);
      fw->setScreenAvailWidth(avail);
      todo.push_back(fw);
    }
  }
}

std::string SimBrowser::captionText() const {
  if (kind_ == BrowserKind::Control) {
    auto d = top_->doc();
    std::string t = d ? d->title() : std::string();
    return t.empty() ? location_ : t;
  }
  if (kind_ != BrowserKind::Browser) {
    std::string path = location_;
    if (text::istartsWith(path, "file://")) path = path.substr(7);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "My Computer" : name;
  }
  std::string suffix = owner_.windowTitle();
  if (location_.empty()) return suffix;
  auto d = top_->doc();
  std::string t = d ? d->title() : std::string();
  return (t.empty() ? location_ : t) + " - " + suffix;
}

void SimBrowser::updateCaption() {
  if (gone_ || (kind_ == BrowserKind::Control && !hostCaption_)) return;
  auto* w = owner_.desk().windows().find(topLevelHandle());
  std::string c = captionText();
  if (w && w->spec.caption != c) owner_.desk().windows().setCaption(w->handle, c);
}

bool SimBrowser::scriptMethod(dom::Node& element, const std::string& method) {
  // A page can only call what its scripts define.
  auto d = element.document();
  if (!d) return false;
  for (const auto& s : d->scripts())
    if (text::contains(s->innerText(), method)) return true;
  return false;
}

void SimBrowser::say(const std::string& text) const { owner_.say(hwnd_, text); }

void SimBrowser::trace(const std::string& text) const {
  if (owner_.traceEvents) owner_.desk().transcript().line("browser-event", std::to_string(hwnd_) + " " + owner_.showPaths(text));
}

std::string SimBrowser::describe(dom::Node& n) const {
  switch (n.nodeType()) {
    case platform::NodeType::Text: {
      std::string t = n.nodeValue();
      if (t.size() > 40) t = t.substr(0, 40) + "...";
      return "text " + Transcript::quote(t);
    }
    case platform::NodeType::Comment: return "a comment";
    default: {
      std::string id = n.id();
      return n.tagName() + (id.empty() ? std::string() : " id=" + id);
    }
  }
}

std::string SimBrowser::frameNote(const std::shared_ptr<dom::Window>& w, bool isTop) const {
  return isTop ? std::string() : " frame " + Transcript::quote(w->name());
}

void SimBrowser::nodeInserted(dom::Node& parent, dom::Node& node, std::size_t) {
  if (owner_.traceEvents) owner_.desk().transcript().line("page", std::to_string(hwnd_) + " put " + describe(node) + " into " + describe(parent));
}

void SimBrowser::nodeRemoved(dom::Node& parent, dom::Node& node, std::size_t) {
  if (owner_.traceEvents) owner_.desk().transcript().line("page", std::to_string(hwnd_) + " removed " + describe(node) + " from " + describe(parent));
}

void SimBrowser::attributeChanged(dom::Node& element, const std::string& name, const std::optional<std::string>& value) {
  if (!owner_.traceEvents) return;
  owner_.desk().transcript().line("page", std::to_string(hwnd_) + " " + describe(element) + " " + name +
                                              (value ? " set to " + Transcript::quote(*value) : std::string(" removed")));
}

void SimBrowser::textChanged(dom::Node& node) {
  if (owner_.traceEvents) owner_.desk().transcript().line("page", std::to_string(hwnd_) + " changed " + describe(node));
}

void SimBrowser::methodCalled(dom::Node& element, const std::string& method) {
  owner_.desk().transcript().line("page", std::to_string(hwnd_) + " " + describe(element) + " " + method + "()");
}

void SimBrowser::titleChanged(dom::Document& document) {
  if (document.window() == top_) updateCaption();
}

}  // namespace vornex::sim
