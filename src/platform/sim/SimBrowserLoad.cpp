// The page-load state machine of a simulated browser window: BeforeNavigate2, the page (and its
// frames) shown, NavigateComplete2, interactive, DownloadComplete, DocumentComplete per frame and
// for the top page, and what Stop or a newer navigation leaves behind.
#include <algorithm>

#include "platform/sim/SimBrowser.h"
#include "platform/sim/SimBrowsers.h"
#include "platform/sim/SimDesktop.h"

namespace vornex::sim {
namespace {

// A frame may hold frames, but no deeper than this (a page that frames itself ends here).
constexpr int kMaxFrameDepth = 8;

}  // namespace

bool SimBrowser::beforeNavigate(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url,
                                const std::string& flags, const std::string& frameName, const std::string& postData,
                                const std::string& headers) {
  // Handlers may veto by setting cancel, and may close or navigate this window; the strong
  // reference keeps the object alive meanwhile.
  auto self = shared_from_this();
  platform::BeforeNavigate2Args a{dispFor(target, isTop), url, flags, frameName, postData, headers, false};
  events_.fire([&](platform::IWebBrowserEvents& s) { s.BeforeNavigate2(a); });
  std::string detail;
  // The trace lists only the extras that are non-empty.
  if (!flags.empty()) detail += " flags " + Transcript::quote(flags);
  if (!frameName.empty()) detail += " target " + Transcript::quote(frameName);
  if (!postData.empty()) detail += " post data " + Transcript::quote(postData);
  if (!headers.empty()) detail += " headers " + Transcript::quote(headers);
  trace("BeforeNavigate2 " + Transcript::quote(url) + frameNote(target, isTop) + detail +
        (a.cancel ? " -> cancelled" : ""));
  // If a handler destroyed the window, the answer is false and nothing is said.
  if (gone_) return false;
  std::string where = isTop ? std::string() : "frame " + Transcript::quote(target->name()) + " ";
  if (a.cancel) {
    say(where + "navigation to " + Transcript::quote(url) + " cancelled");
    return false;
  }
  say(where + "navigating to " + Transcript::quote(url));
  return true;
}

void SimBrowser::startLoad(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url,
                           StopAt stop) {
  // The load in progress is given up where it is.
  if (load_) abandonLoad();
  Load l;
  // The generation ties posted work to this load. Any later startLoad, abandonLoad or
  // windowDestroyed changes generation_, and a posted runLoad then finds current() false.
  l.generation = ++generation_;
  l.url = url;
  l.target = target;
  l.top = isTop;
  l.stop = stop;
  load_ = std::move(l);
  busy_ = true;
  // A frame-only navigation drops a complete window back to interactive, but leaves a loading
  // window as it is.
  if (isTop) readyState_ = platform::kLoading;
  else if (readyState_ == platform::kComplete) readyState_ = platform::kInteractive;
  std::weak_ptr<SimBrowser> weak = weak_from_this();
  std::uint64_t g = generation_;
  // The load runs from the process's loop, after BeforeNavigate2 has returned to the caller.
  owner_.desk().loop().post(pid_, [weak, g] {
    if (auto s = weak.lock()) s->runLoad(g);
  });
}

void SimBrowser::runLoad(std::uint64_t g) {
  // Every event handler below may navigate, stop or close the window. current(g) is checked again
  // after each event, so a superseded load ends silently.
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
    // The new page starts as loading and is shown before NavigateComplete2, so handlers can
    // already reach it.
    doc->setReadyState(platform::kLoading);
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
    // A false return means a handler replaced or ended this load while its frames navigated.
    if (!loadFrames(target, g, 0)) return;
    setReadyStateOfTree(target, platform::kInteractive);
    if (isTop) readyState_ = platform::kInteractive;
  }
  // When stopping at interactive, the record stays with waiting set until completeLoad, stop or a
  // newer navigation.
  if (load_->stop == StopAt::Interactive) {
    load_->waiting = true;
    say("loaded " + Transcript::quote(url) + " as far as interactive");
    return;
  }
  finishLoad(g);
}

bool SimBrowser::loadFrames(const std::shared_ptr<dom::Window>& parent, std::uint64_t g, int depth) {
  auto doc = parent->doc();
  // At depth 8 a page's frame elements are left without windows, which ends pages that frame
  // themselves.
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
      b->setReadyState(platform::kLoading);
      attachFrame(f, fw, b);
    };
    if (src.empty()) {
      blank();
      continue;
    }
    bool go = beforeNavigate(fw, false, src, "", name, "", "");
    // Check again after the handler: a navigation started from it replaces this load.
    if (!current(g)) return false;
    if (!go) {
      blank();
      continue;
    }
    auto fdoc = makeDocument(src);
    fdoc->setReadyState(platform::kLoading);
    attachFrame(f, fw, fdoc);
    events_.fire([&](platform::IWebBrowserEvents& s) { s.NavigateComplete2(fw, src); });
    trace("NavigateComplete2 " + Transcript::quote(src) + frameNote(fw, false));
    if (!current(g)) return false;
    if (!loadFrames(fw, g, depth + 1)) return false;
    // A frame joins the list only after its children, so the list runs innermost first: A holding
    // A1, then B, gives A1, A, B. Blank frames are never listed, so they get no DocumentComplete
    // of their own.
    load_->frames.push_back(fw);
  }
  return true;
}

void SimBrowser::attachFrame(const std::shared_ptr<dom::Node>& element, const std::shared_ptr<dom::Window>& fw,
                             const std::shared_ptr<dom::Document>& doc) {
  // The page's frames list shows a frame's window only once it has a page.
  showDocument(fw, doc);
  // The element points at its window only after the window has its page; then all frames are
  // placed again.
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
  // A copy, since handlers below may replace load_.
  auto frames = load_->frames;
  load_->downloaded = true;
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DownloadComplete(); });
  trace("DownloadComplete");
  if (!current(g)) return;
  for (const auto& fw : frames) {
    if (auto fd = fw->doc()) fd->setReadyState(platform::kComplete);
    std::string furl = fw->locationURL();
    events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(fw, furl); });
    trace("DocumentComplete " + Transcript::quote(furl) + frameNote(fw, false));
    if (!current(g)) return;
  }
  // Every page of the load is complete now, empty frames included.
  setReadyStateOfTree(target, platform::kComplete);
  // Readiness is taken over the whole window, so after a frame-only load a top page still loading
  // keeps the window below complete.
  readyState_ = treeReadyState();
  busy_ = false;
  say("finished loading " + Transcript::quote(url));
  // The record is cleared and busy is off before the last DocumentComplete, so its handlers see
  // the window idle and may start a new load.
  load_.reset();
  auto disp = dispFor(target, isTop);
  events_.fire([&](platform::IWebBrowserEvents& s) { s.DocumentComplete(disp, url); });
  trace("DocumentComplete " + Transcript::quote(url) + frameNote(target, isTop));
}

bool SimBrowser::completeLoad() {
  // Only a load parked at interactive can be completed here.
  if (gone_ || !load_ || !load_->waiting) return false;
  finishLoad(load_->generation);
  return true;
}

void SimBrowser::stop() {
  if (gone_) return;
  auto self = shared_from_this();
  say("stopped");
  // Says "stopped" even with nothing loading. With a load, DownloadComplete fires only if the load
  // had not fired it already, so it fires at most once per load.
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
    // Pages still below interactive are raised to interactive; complete pages keep their state.
    if (auto d = w->doc(); d && d->readyStateValue() < platform::kInteractive) d->setReadyState(platform::kInteractive);
    for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
  }
  readyState_ = treeReadyState();
}

platform::ReadyState SimBrowser::treeReadyState() const {
  // The window is as far as its least loaded page; with no page at all it has nothing to wait for.
  platform::ReadyState state = platform::kComplete;
  std::vector<std::shared_ptr<dom::Window>> todo{top_};
  while (!todo.empty()) {
    auto w = todo.back();
    todo.pop_back();
    if (auto d = w->doc()) {
      // A page that is neither interactive nor complete counts as loading.
      platform::ReadyState v = d->readyStateValue();
      // Example: a complete top page, one interactive frame and one uninitialized frame give
      // loading.
      state = std::min(state, v == platform::kComplete || v == platform::kInteractive ? v : platform::kLoading);
    }
    for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
  }
  return state;
}

std::shared_ptr<dom::Document> SimBrowser::makeDocument(const std::string& url) {
  // An address the simulated web has no page for still yields a document, built from empty HTML.
  // Every fetch is reported to the internet model, found or not.
  auto html = owner_.pages().find(url);
  owner_.internet().pageLoaded(url);
  return dom::Document::fromHtml(html.value_or(""), url);
}

void SimBrowser::showDocument(const std::shared_ptr<dom::Window>& w, const std::shared_ptr<dom::Document>& doc) {
  std::weak_ptr<SimBrowser> weak = weak_from_this();
  // The document keeps only weak links back, so a page that outlives its browser does not keep it
  // alive. Its focus query is true while this browser's user-visible window is the active one, and
  // false once the browser is gone.
  doc->setObserver(weak);
  doc->setFocusQuery([weak] {
    auto s = weak.lock();
    return s && !s->gone_ && s->owner_.desk().windows().activeWindow() == s->topLevelHandle();
  });
  doc->setScriptMethodHandler([weak](dom::Node& e, const std::string& m, const std::vector<std::string>&) {
    auto s = weak.lock();
    return s && s->scriptMethod(e, m);
  });
  w->setDocument(doc);
  placeWindows();
}

void SimBrowser::setReadyStateOfTree(const std::shared_ptr<dom::Window>& w, platform::ReadyState state) {
  // Applies the state to this window's page and, recursively, to every frame below it.
  if (auto d = w->doc()) d->setReadyState(state);
  for (const auto& f : w->frames()) setReadyStateOfTree(std::static_pointer_cast<dom::Window>(f), state);
}

}  // namespace vornex::sim
