/*
 * Implements a simulated browser window's object surface. Each getter answers empty, zero or false
 * once the window is gone, and geometry and visibility are read from or written to the desktop's
 * window table by handle. A navigation passes through go: it resolves the target name to this
 * window or a frame, another browser window, or a new window, then fires BeforeNavigate2 and
 * starts the load. Closing is split in three: quit posts close to the process's loop, close fires
 * OnQuit and destroys the window, and windowDestroyed marks the browser gone and revokes it from
 * its owner. placeWindows lays out frame windows on screen from the page layout whenever the
 * geometry changes or a page is shown.
 */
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

}  // namespace

// Places the top page's area at once, so the page has a screen position and size before any load.
// If the handle is not in the window table yet, placeWindows leaves the page unplaced.
SimBrowser::SimBrowser(SimBrowsers& owner, platform::WindowHandle hwnd, platform::ProcessId pid, BrowserKind kind)
    : owner_(owner), hwnd_(hwnd), pid_(pid), kind_(kind) {
  placeWindows();
}

// A file-manager window answers null. A page window returns its top page, which is itself null
// before the first load.
platform::DocumentPtr SimBrowser::document() const {
  if (gone_ || !showsPages()) return nullptr;
  return top_->doc();
}

// Uses the top page's title, and falls back to the address when there is no page or its title is
// empty.
std::string SimBrowser::locationName() const {
  if (gone_) return {};
  auto d = top_->doc();
  std::string t = d ? d->title() : std::string();
  return t.empty() ? location_ : t;
}

bool SimBrowser::visible() const {
  if (gone_) return false;
  // Reads the window table rather than a cached flag, so a show or hide done through the table
  // directly is seen. A handle the table no longer knows reads as hidden.
  auto* w = owner_.desk().windows().find(hwnd_);
  return w && w->visible;
}

void SimBrowser::setVisible(bool on) {
  if (gone_) return;
  owner_.desk().windows().show(hwnd_, on ? platform::ShowCommand::Show : platform::ShowCommand::Hide);
}

void SimBrowser::setStatusText(const std::string& text) {
  // Setting the same text twice writes no second transcript line.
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

// The object's navigate2 always runs the load to completion. Only the scenario's navigate can stop
// at interactive.
void SimBrowser::navigate2(const std::string& url, const std::string& flags, const std::string& targetFrameName,
                           const std::string& postData, const std::string& headers) {
  go(url, flags, targetFrameName, postData, headers, StopAt::Complete);
}

void SimBrowser::navigate(const std::string& url, const std::string& targetFrameName, StopAt stop) {
  go(url, "", targetFrameName, "", "", stop);
}

void SimBrowser::go(const std::string& urlIn, const std::string& flags, const std::string& targetFrameName,
                    const std::string& postData, const std::string& headers, StopAt stop) {
  // Nothing starts once the window is gone or a quit is pending.
  if (gone_ || closing_) return;
  // The address is normalized before targeting, so a file-manager window's plain path reaches
  // BeforeNavigate2 as a file URL.
  std::string url = addressFor(urlIn);
  Target t = resolveTarget(targetFrameName);
  // The other window gets the navigation with no target name, so it lands on its top page and
  // fires its own BeforeNavigate2.
  if (t.other) {
    t.other->go(url, flags, "", postData, headers, stop);
    return;
  }
  if (!t.window) {
    // "_blank" asks for an unnamed new window. Any other unresolved name is passed on as the new
    // window's name.
    requestNewWindow(url, text::iequals(targetFrameName, "_blank") ? std::string() : targetFrameName);
    return;
  }
  // A cancelled BeforeNavigate2, or the window going away during its handlers, ends here and
  // leaves any current load untouched.
  if (!beforeNavigate(t.window, t.top, url, flags, targetFrameName, postData, headers)) return;
  startLoad(t.window, t.top, url, stop);
}

SimBrowser::Target SimBrowser::resolveTarget(const std::string& nameIn) {
  std::string name = text::trim(nameIn);
  // The top window is its own parent; the other reserved names that are not "_blank" mean the
  // window itself too.
  if (name.empty() || !showsPages() || (name[0] == '_' && !text::iequals(name, "_blank"))) return {top_, true, nullptr};
  // Past the check above the name is non-empty and the window shows pages, so a file-manager
  // window always targets itself. Here "_blank" returns an empty Target, which go turns into a new
  // window.
  if (text::iequals(name, "_blank")) return {};
  // Lookup order: frames at any depth first, then this window's own name, then other live browser
  // windows. Controls and file-manager windows are skipped. For example, "main" goes to a frame
  // named "main" even when another window has that name.
  if (auto f = frameByName(top_, name)) return {f, false, nullptr};
  if (text::iequals(top_->name(), name)) return {top_, true, nullptr};
  for (const auto& b : owner_.windows())
    if (b.get() != this && !b->gone() && b->kind() == BrowserKind::Browser &&
        text::iequals(b->topWindow()->name(), name))
      return {nullptr, true, b};
  return {};
}

std::string SimBrowser::addressFor(const std::string& url) const {
  // A file-manager window shows folders; a plain path names one.
  if (!showsPages())
    if (!text::istartsWith(url, "file:")) return "file://" + url;
  return url;
}

// Sets closing_ at once, so further navigations and quits are ignored, but leaves the actual close
// to the process's loop. The weak pointer lets a browser destroyed before the loop runs skip it.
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
  // The strong reference keeps this object alive while OnQuit handlers and window destruction drop
  // other references.
  auto self = shared_from_this();
  closing_ = true;
  events_.fire([](platform::IWebBrowserEvents& s) { s.OnQuit(); });
  trace("OnQuit");
  // The unload popup is requested only if handlers left the window alive and a page is showing.
  // The exchange empties it, so it fires at most once. The top page handles "unload" only while
  // the window is requested.
  if (!gone_ && !unloadPopup_.empty() && showsPages() && top_->doc()) {
    std::string url = std::exchange(unloadPopup_, std::string());
    if (setEvent({"unload", "", std::nullopt, -1})) requestNewWindow(url);
    clearEvent();
  }
  // Handlers may already have destroyed the window. The gone check keeps it from being destroyed
  // twice.
  if (!gone_) owner_.desk().windows().destroy(hwnd_);
}

// Unlike close, this opens no unload popup and destroys nothing. It also returns early when a quit
// is already under way.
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
  // Bumping the generation makes any posted runLoad, and any finishLoad still firing events, see a
  // stale load and stop. The load record is dropped without events.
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
  // NewWindow2 handlers may have closed this window; then nothing opens.
  if (gone_) return;
  if (a.cancel) {
    say("new window cancelled");
    return;
  }
  BrowserOpenOptions o;
  // Pid 0 for a control: per its declaration, such a window opens in a browser process of its own
  // rather than in the host program's.
  o.pid = kind_ == BrowserKind::Control ? 0 : pid_;
  o.name = name;
  owner_.open(url, o);
}

bool SimBrowser::setEvent(const PageEvent& e) {
  if (gone_) return false;
  // frame indexes only the top page's direct frames; -1 or less means the top page.
  auto w = e.frame < 0 ? top_ : frameAt(e.frame);
  if (!w || !w->doc()) return false;
  auto doc = w->doc();
  std::shared_ptr<dom::Node> el;
  if (!e.elementId.empty()) {
    el = std::static_pointer_cast<dom::Node>(doc->getElementById(e.elementId));
    // A named element that is missing fails the whole call, before any event is set.
    if (!el) return false;
  }
  // Without a point or an element box the event sits at client (10,10). For example, a box with
  // left 20, top 30, width 100 and height 40 gives (70,50), and a frame at screen (4,100) then
  // gives screen point (74,150).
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
  // Only a click reaches the desktop. The cursor moves, the primary button is pressed, the element
  // takes focus and the user-visible window (a control's host) comes to the front.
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
  // An out-of-range frame index does nothing.
  if (w) w->setEvent(nullptr);
}

// Fires OnMenuBar even when the value does not change.
void SimBrowser::showMenuBar(bool on) {
  if (gone_) return;
  auto self = shared_from_this();
  menuBar_ = on;
  say(std::string("menu bar ") + (on ? "on" : "off"));
  events_.fire([&](platform::IWebBrowserEvents& s) { s.OnMenuBar(on); });
  trace(std::string("OnMenuBar ") + (on ? "on" : "off"));
}

// Counts the reads for the scenario to check, and refreshes the caption, which includes the
// owner's window title.
void SimBrowser::rereadSettings() {
  if (gone_) return;
  ++settingsReads_;
  say("re-read its settings");
  updateCaption();
}

void SimBrowser::setGeometry(const platform::Rect& r) {
  if (gone_) return;
  owner_.desk().windows().move(hwnd_, r);
  // Frames are placed again after the move, since their screen positions follow the window's.
  placeWindows();
}

// Searches depth-first in frames() order. A frame's own name is checked before its children's, so
// the first match in that order wins.
std::shared_ptr<dom::Window> SimBrowser::frameByName(const std::shared_ptr<dom::Window>& w,
                                                     const std::string& name) const {
  for (const auto& f : w->frames()) {
    auto fw = std::static_pointer_cast<dom::Window>(f);
    if (text::iequals(fw->name(), name)) return fw;
    if (auto inner = frameByName(fw, name)) return inner;
  }
  return nullptr;
}

// Only direct frames of the top page are addressed here; nested frames have no index.
std::shared_ptr<dom::Window> SimBrowser::frameAt(int index) const {
  auto fs = top_->frames();
  if (index < 0 || static_cast<std::size_t>(index) >= fs.size()) return nullptr;
  return std::static_pointer_cast<dom::Window>(fs[static_cast<std::size_t>(index)]);
}

// Event handlers receive this browser object for the top page and the frame's own window for a
// frame.
std::shared_ptr<platform::IBrowserObject> SimBrowser::dispFor(const std::shared_ptr<dom::Window>& w, bool isTop) {
  if (isTop) return shared_from_this();
  return w;
}

platform::WindowHandle SimBrowser::topLevelHandle() const {
  if (kind_ != BrowserKind::Control) return hwnd_;
  // A control's visible window is its parent in the window table. The answer is 0 when the
  // control's window is not in the table.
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
    // Example: an 800 by 600 window at (0,0) puts its page at screen (4,100), 792 wide and 476
    // high (600 - 100 - 20 - 4).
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
    // Frame boxes are relative to the parent's client area. A window's frames are pushed only
    // after the window itself is placed, so nested frames use their parent's new position.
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

// There are three caption forms: a control shows the title or address; a file-manager window shows
// the last folder name; a browser window shows the title or address plus the owner's window title.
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
  // Before any page is shown, a browser caption is the owner's title alone.
  if (location_.empty()) return suffix;
  auto d = top_->doc();
  std::string t = d ? d->title() : std::string();
  return (t.empty() ? location_ : t) + " - " + suffix;
}

void SimBrowser::updateCaption() {
  // A control touches its host's caption only after setCaptionShowsTitle turned this on. The
  // caption is written only when it differs from the current one.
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
  // Trace lines appear only with the owner's traceEvents on, and paths in them pass through the
  // owner's showPaths.
  if (owner_.traceEvents)
    owner_.desk().transcript().line("browser-event", std::to_string(hwnd_) + " " + owner_.showPaths(text));
}

std::string SimBrowser::frameNote(const std::shared_ptr<dom::Window>& w, bool isTop) const {
  return isTop ? std::string() : " frame " + Transcript::quote(w->name());
}

}  // namespace vornex::sim
