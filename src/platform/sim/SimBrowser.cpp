#include "platform/sim/SimBrowser.h"

#include "common/Text.h"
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
  if (gone_ || kind_ != BrowserKind::Browser) return nullptr;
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
  if (gone_ || closing_) return;
  std::shared_ptr<dom::Window> target = top_;
  bool isTop = true;
  if (!targetFrameName.empty() && kind_ == BrowserKind::Browser)
    if (auto f = frameByName(top_, targetFrameName)) {
      target = f;
      isTop = false;
    }
  if (!beforeNavigate(target, isTop, url, flags, targetFrameName, postData, headers)) return;
  startLoad(target, isTop, url, StopAt::Complete);
}

void SimBrowser::navigate(const std::string& url, const std::string& targetFrameName, StopAt stop) {
  if (gone_ || closing_) return;
  std::shared_ptr<dom::Window> target = top_;
  bool isTop = true;
  if (!targetFrameName.empty() && kind_ == BrowserKind::Browser)
    if (auto f = frameByName(top_, targetFrameName)) {
      target = f;
      isTop = false;
    }
  if (!beforeNavigate(target, isTop, url, "", targetFrameName, "", "")) return;
  startLoad(target, isTop, url, stop);
}

bool SimBrowser::beforeNavigate(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url,
                                const std::string& flags, const std::string& frameName, const std::string& postData,
                                const std::string& headers) {
  auto self = shared_from_this();
  platform::BeforeNavigate2Args a{dispFor(target, isTop), url, flags, frameName, postData, headers, false};
  events_.fire([&](platform::IWebBrowserEvents& s) { s.BeforeNavigate2(a); });
  trace("BeforeNavigate2 " + Transcript::quote(url) + frameNote(target, isTop) + (a.cancel ? " -> cancelled" : ""));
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
  if (kind_ != BrowserKind::Browser) {
    // A file-manager window shows a folder, not a page.
    location_ = url;
    updateCaption();
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(self, url); });
    trace("NavigateComplete2 " + Transcript::quote(url));
    if (!current(g)) return;
    readyState_ = platform::kInteractive;
  } else {
    auto doc = makeDocument(url);
    doc->setReadyState("loading");
    showDocument(target, doc);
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
    f->setContentWindow(fw);
    if (src.empty()) {
      showDocument(fw, dom::Document::blank("about:blank"));
      continue;
    }
    bool go = beforeNavigate(fw, false, src, "", name, "", "");
    if (!current(g)) return false;
    if (!go) {
      showDocument(fw, dom::Document::blank("about:blank"));
      continue;
    }
    auto fdoc = makeDocument(src);
    fdoc->setReadyState("loading");
    showDocument(fw, fdoc);
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(fw, src); });
    trace("NavigateComplete2 " + Transcript::quote(src) + frameNote(fw, false));
    if (!current(g)) return false;
    if (!loadFrames(fw, g, depth + 1)) return false;
    load_->frames.push_back(fw);
  }
  return true;
}

void SimBrowser::finishLoad(std::uint64_t g) {
  if (!current(g)) return;
  auto self = shared_from_this();
  load_->waiting = false;
  std::string url = load_->url;
  auto target = load_->target;
  bool isTop = load_->top;
  auto frames = load_->frames;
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
  if (auto d = target->doc()) d->setReadyState("complete");
  readyState_ = platform::kComplete;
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
  say("stopped");
  if (load_) {
    ++generation_;
    load_.reset();
  }
  busy_ = false;
}

void SimBrowser::quit() {
  if (gone_ || closing_) return;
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
  if (!gone_) owner_.desk().windows().destroy(hwnd_);
}

void SimBrowser::windowDestroyed() {
  if (gone_) return;
  gone_ = true;
  ++generation_;
  load_.reset();
  owner_.revoked(*this);
}

void SimBrowser::requestNewWindow(const std::string& url) {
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
  o.pid = pid_;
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
    desk.windows().setForeground(hwnd_);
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
    return s && !s->gone_ && s->owner_.desk().windows().foreground() == s->hwnd_;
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

void SimBrowser::placeWindows() {
  auto* win = owner_.desk().windows().find(hwnd_);
  if (!win) return;
  const auto& r = win->spec.rect;
  int avail = owner_.desk().windows().workArea().width;
  std::vector<std::shared_ptr<dom::Window>> todo{top_};
  while (!todo.empty()) {
    auto w = todo.back();
    todo.pop_back();
    w->setScreenPosition(r.left + kBorder, r.top + kChromeTop);
    w->setClientSize(std::max(0, r.width - 2 * kBorder), std::max(0, r.height - kChromeTop - kStatusBar - kBorder));
    w->setScreenAvailWidth(avail);
    for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
  }
}

std::string SimBrowser::captionText() const {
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
  if (gone_) return;
  auto* w = owner_.desk().windows().find(hwnd_);
  std::string c = captionText();
  if (w && w->spec.caption != c) owner_.desk().windows().setCaption(hwnd_, c);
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
