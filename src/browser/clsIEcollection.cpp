/*
 * Tracks the shell's browser windows and gives each one a clsIEBrowser handler keyed by its window
 * handle as decimal text. initialize subscribes to the shell-windows list, and Start runs the
 * end-of-browsing work once before Add adopts the windows already open. Add records each key in
 * the comma-terminated keyList and, through ActiveAdd, in the semicolon-framed active list.
 * WindowRegistered adopts the newest untracked window and closes idle blank ones, while
 * WindowRevoked drops pending-close and vanished windows. When ActiveRemove empties the active
 * list it toggles the tray and runs AllBrowsersClosed, and all these lists live in the shared
 * BrowserContext.
 */
#include "browser/clsIEcollection.h"

#include <utility>

#include "browser/basAddress.h"
#include "common/Text.h"

namespace vornex::browser {

namespace {

// Decimal text of the handle, the same form text::leadingNumber reads back when a key is turned
// into a handle again.
std::string keyOf(platform::WindowHandle h) { return std::to_string(h); }

bool hasEntry(const std::string& list, const std::string& entry, char sep) {
  // A separator is put before the list so the first entry is framed like the rest: in "12,34," the
  // entry "4" is sought as ",4," inside ",12,34," and is not found, while "34" is.
  return text::contains(std::string(1, sep) + list, std::string(1, sep) + entry + sep);
}

// Removes every space, inner ones included, not only those at the ends.
std::string noSpaces(std::string s) { return text::replaceAll(s, " ", ""); }

}  // namespace

// ctx_ refers to the context that context_ keeps alive, and context_ is declared first, so it is
// set before the reference is taken.
clsIEcollection::clsIEcollection(std::shared_ptr<BrowserContext> context)
    : context_(std::move(context)), ctx_(*context_) {}

clsIEcollection::~clsIEcollection() {
  state::AppState& s = ctx_.state;
  const bool wasBusy = s.busy;
  s.busy = true;
  // While set, AllBrowsersClosed and the event handlers' loops stop early, so a handler's teardown
  // cannot start end-of-browsing work.
  terminating_ = true;
  ctx_.popup.PopupOpenerDocument.reset();
  swConnection_.reset();
  m_shvSW.reset();
  // Taken out first, so that a handler on its way out finds a consistent collection.
  std::vector<Entry> gone = std::move(handlers_);
  // A moved-from vector is only valid, not guaranteed empty, so it is cleared explicitly.
  handlers_.clear();
  gone.clear();
  tempHandler_.reset();
  terminating_ = false;
  // The busy flag belongs to the shared state, not to the collection, so its earlier value is put
  // back.
  s.busy = wasBusy;
}

// Walks the list one separator at a time and keeps each part that differs from entry, with its
// separator: "12,34," less "12" gives "34,". A final part with no separator is kept without one.
// An empty list gives an empty result.
std::string clsIEcollection::WithoutEntry(const std::string& list, const std::string& entry, char sep) {
  std::string out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(sep, start);
    std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part != entry) {
      out += part;
      if (end != std::string::npos) out += sep;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// --- Life --------------------------------------------------------------------------------------

bool clsIEcollection::initialize() {
  // Handlers from an earlier run are dropped before connecting again.
  handlers_.clear();
  m_shvSW = ctx_.platform.browsers.shellWindows();
  if (!m_shvSW) return false;
  // The returned connection is kept in swConnection_, and this object is the sink that receives
  // WindowRegistered and WindowRevoked.
  swConnection_ = m_shvSW->connect(*this);
  return true;
}

void clsIEcollection::Start() {
  ctx_.popup.LastNavigateTime = ctx_.platform.clock.now().addSeconds(-10);
  // This runs while nothing has been adopted yet, so the end-of-browsing work starts from an empty
  // active list.
  if (ctx_.state.enabled) AllBrowsersClosed();
  IEconnect();
}

bool clsIEcollection::IEconnect() {
  // The active list is rebuilt from scratch, and the ActiveAdd inside each Add refills it.
  ctx_.lists.activeBrowsers.clear();
  if (!m_shvSW) return true;
  for (const auto& w : m_shvSW->items())
    if (w) Add(w, keyOf(w->hwnd()));
  return true;
}

// --- The collection ----------------------------------------------------------------------------

bool clsIEcollection::Exists(const std::string& key) const {
  // An empty key never matches, so it is never reported as present.
  for (const auto& e : handlers_)
    if (!key.empty() && e.key == key) return true;
  return false;
}

std::shared_ptr<clsIEBrowser> clsIEcollection::Item(const std::string& key) const {
  for (const auto& e : handlers_)
    if (!key.empty() && e.key == key) return e.handler;
  return nullptr;
}

bool clsIEcollection::Add(const std::shared_ptr<platform::IWebBrowser>& browser, const std::string& key) {
  // Holds the collection alive across callbacks that may reach it. When nothing owns it through a
  // shared_ptr the lock yields null.
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  // While windows wait in the pending-close list no new handler is made.
  if (!browser || !ctx_.lists.pendingClose.empty()) return false;
  // Only a non-empty key is checked for duplicates, so empty keys can be added more than once.
  if (!key.empty() && Exists(key)) return false;
  auto handler = std::make_shared<clsIEBrowser>(context_);
  handlers_.push_back({key, handler});
  ctx_.lists.keyList += key + ",";

  std::int32_t loadState = browser->readyState();

  // The address the window is loading, guessed from its title; usually nothing is left of it.
  IEUtilities ie = ctx_.utilities();
  // The key's leading digits give back the window handle.
  const platform::WindowHandle hwnd = static_cast<platform::WindowHandle>(text::leadingNumber(key));
  std::string title = text::toLower(ctx_.host.WindowTitle(hwnd));
  // The caption is compared in lower case, so the browser's name is too.
  const std::string browserTitle = text::toLower(IEWindowTitle(ie));
  // Each cut truncates the caption at its first occurrence, in this order. For instance "abc -
  // name", where "name" is the browser's title, becomes "abc - ", then "abc" after " -".
  for (const std::string& cut : {browserTitle, std::string(" -"), std::string(" by"), std::string(" ")}) {
    // An empty cut would be found at position 0 and erase the whole caption.
    if (cut.empty()) continue;
    if (auto p = title.find(cut); p != std::string::npos) title.erase(p);
  }
  title = noSpaces(text::trim(title));
  // A caption survives only if it begins with its own non-empty host and the text before its first
  // colon is javascript, vbscript or about. Every other caption is cleared.
  if (!title.empty()) {
    std::string host = text::replaceAll(HostOf(title, false), "/", "");
    bool keepIt = false;
    if (!host.empty() && text::startsWith(title, host) && text::contains(title, ":")) {
      std::string scheme = title.substr(0, title.find(':'));
      keepIt = scheme == "javascript" || scheme == "vbscript" || scheme == "about";
    }
    if (!keepIt) title.clear();
  }
  handler->IEhwnd = hwnd;
  handler->LetLoadingPage(title);

  // Is the window the home page?
  bool homePage = false;
  // The start page is matched to the caption's trailing slash: with a caption ending in "/", "abc"
  // becomes "abc/", and without one, "abc/" becomes "abc".
  std::string start = noSpaces(text::toLower(GetStartPage(ie)));
  const bool titleSlash = !title.empty() && title.back() == '/';
  if (!start.empty()) {
    if (titleSlash && start.back() != '/') start += '/';
    if (!titleSlash && start.back() == '/') start.pop_back();
  }
  start = StripScheme(start);
  const std::string titleAddress = StripScheme(title);
  if (!title.empty()) {
    // A start page that begins with the caption's address counts as the home page. Otherwise host
    // equality counts too, but only for an uninitialized window while powerBlock is off.
    if (text::startsWith(start, titleAddress)) homePage = true;
    else if (loadState == platform::kUninitialized && !s.powerBlock)
      homePage = HostOf(start, false) == HostOf(titleAddress, false);
  }

  // The busy override comes second, so kLoadNone wins over kLoadNoAddress.
  if (!homePage && s.powerBlock && !SingleBrowser()) loadState = kLoadNoAddress;
  if (s.busy) loadState = kLoadNone;

  handler->HomePage = homePage;
  handler->HomePageLoading = loadState;
  // The handler gets its window only after its page, home-page and load fields are set.
  handler->IEobject(browser);
  ActiveAdd(key);
  return true;
}

void clsIEcollection::Remove(const std::string& key) {
  auto keep = weak_from_this().lock();
  // With no handlers at all, the pending-close list is simply emptied, and keyList and the active
  // list are left as they are.
  if (handlers_.empty()) {
    ctx_.lists.pendingClose.clear();
    return;
  }
  std::shared_ptr<clsIEBrowser> gone;
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (!key.empty() && it->key == key) {
      // The handler is moved out before the erase, so it ends only after both lists have lost the
      // key.
      gone = std::move(it->handler);
      handlers_.erase(it);
      break;
    }
  }
  // The key leaves both lists even when no handler matched it.
  ctx_.lists.keyList = WithoutEntry(ctx_.lists.keyList, key, ',');
  ctx_.lists.pendingClose = WithoutEntry(ctx_.lists.pendingClose, key, ',');
  gone.reset();  // the handler's end, with the collection already consistent
  // Done last, since emptying the active list can start the end-of-browsing work.
  ActiveRemove(key);
}

void clsIEcollection::CloseBrowser(const std::string& key) {
  auto keep = weak_from_this().lock();
  // Counted on each call, whether or not a handler exists.
  ctx_.state.cleanedItems += 1;
  // The handler stays in the collection; only Remove takes it out.
  if (std::shared_ptr<clsIEBrowser> handler = Item(key)) handler->Destroy();
  const platform::WindowHandle h = static_cast<platform::WindowHandle>(text::leadingNumber(key));
  // A key without leading digits gives handle 0 and posts nothing. A close is posted only to a
  // window that still exists.
  if (h != 0 && ctx_.platform.windows.exists(h)) ctx_.platform.windows.postClose(h);
}

// --- The active browsers -----------------------------------------------------------------------

void clsIEcollection::ActiveAdd(const std::string& key) {
  const platform::WindowHandle h = static_cast<platform::WindowHandle>(text::leadingNumber(key));
  // File-manager windows are tracked but never active (a window already gone neither).
  if (text::contains(",cabinetwclass,explorewclass", text::toLower(ctx_.host.WindowClass(h)))) return;
  std::string& list = ctx_.lists.activeBrowsers;
  if (hasEntry(list, key, ';')) return;
  const bool wasEmpty = list.empty();
  // The first key makes the list ";12;". Only the transition from empty calls TrayActivity, and
  // ActiveRemove makes the matching call when the list empties.
  if (wasEmpty) list = ";";
  list += key + ";";
  if (wasEmpty) TrayActivity();
}

void clsIEcollection::ActiveRemove(const std::string& key) {
  std::string& list = ctx_.lists.activeBrowsers;
  // An empty list only drops the popup document and the temporary handler, with no end-of-browsing
  // work.
  if (list.empty()) {
    ctx_.popup.PopupOpenerDocument.reset();
    tempHandler_.reset();
    return;
  }
  // ";12;34;" less "12" becomes ";34;".
  list = text::replaceAll(list, ";" + key + ";", ";");
  // With no key left in it, or no handler left at all, nobody is browsing any more.
  if (text::replaceAll(list, ";", "").empty() || ctx_.lists.keyList.empty()) list.clear();
  if (list.empty()) {
    ctx_.popup.LastOpenerURL.clear();
    ctx_.popup.PopupOpenerDocument.reset();
    tempHandler_.reset();
    // Marks the event for WindowRevoked, which runs the cleanup and clears the mark.
    ctx_.lists.allClosedMark = true;
    TrayActivity();
    AllBrowsersClosed();
  }
}

void clsIEcollection::ActiveCleanup() {
  for (const std::string& key : text::split(ctx_.lists.activeBrowsers, ";")) {
    if (key.empty()) continue;
    const platform::WindowHandle h = static_cast<platform::WindowHandle>(text::leadingNumber(key));
    // A key goes when it has no handler, or when its window has no class any more.
    if (!Exists(key) || ctx_.host.WindowClass(h).empty()) ActiveRemove(key);
  }
}

// Because of the short circuit, host.MouseClick is called only while the active list is empty.
bool clsIEcollection::SingleBrowser() { return ctx_.lists.activeBrowsers.empty() && ctx_.host.MouseClick(); }

void clsIEcollection::TrayActivity() {
  if (!ctx_.state.busy) {
    if (platform::ITimer* timer = ctx_.host.EventTimer()) {
      // The timer alternates. A running 3000 ms timer is stopped and set to 100 ms with the tray
      // change off; any other state starts it at 3000 ms with the tray change on.
      if (timer->enabled() && timer->interval() == 3000) {
        ctx_.host.SetChangeTray(false);
        timer->setEnabled(false);
        timer->setInterval(100);
      } else {
        ctx_.host.SetChangeTray(true);
        timer->setInterval(3000);
        timer->setEnabled(true);
      }
    }
  }
  // Memory is trimmed even while busy, when the timer is left alone.
  ctx_.host.TrimMemory();
}

void clsIEcollection::ApplyHomePageLock() {
  state::AppState& s = ctx_.state;
  if (!s.homePageLock) return;
  IEUtilities ie = ctx_.utilities();
  // Both sides are compared without their scheme, and only the current start page is lowercased.
  if (StripScheme(text::toLower(GetStartPage(ie))) != StripScheme(s.homePage)) SetStartPage(ie, s.homePage);
}

void clsIEcollection::AllBrowsersClosed() {
  state::AppState& s = ctx_.state;
  // Guards against re-entry, against teardown and against running while protection is disabled.
  if (closingAll_ || terminating_ || !s.enabled) return;
  auto keep = weak_from_this().lock();
  closingAll_ = true;
  ctx_.popup.PopupOpenerDocument.reset();
  ApplyHomePageLock();
  if (s.crunchCookies) ctx_.host.CrunchAfterBrowsing();
  ctx_.host.NotifyConfigBrowsersClosed();
  // Cleaning is marked over before the notifier hears that browsing ended.
  s.cleaning = false;
  ctx_.host.NotifierBrowsingEnded();
  closingAll_ = false;
}

// --- Shell-window events -----------------------------------------------------------------------

void clsIEcollection::WindowRegistered(long /*cookie*/) {
  auto keep = weak_from_this().lock();
  if (!m_shvSW) return;
  // The window that registered is the newest one without a handler. (Taking the first one would
  // adopt a window left untracked earlier and then close the new one as idle.)
  std::shared_ptr<platform::IWebBrowser> found;
  for (const auto& w : m_shvSW->items()) {
    // Pending messages may run other events, including teardown, so the collection and its list
    // are checked again after each pump.
    LetMessagesRun();
    if (terminating_ || !m_shvSW) return;
    if (!w) continue;
    const std::string key = keyOf(w->hwnd());
    if (!Exists(key)) found = w;
  }
  // Stays 0 when no window is new, so CheckOthers then looks at every window with a positive
  // handle.
  platform::WindowHandle newHandle = 0;
  if (found) {
    newHandle = found->hwnd();
    // The lock is applied before Add, so Add's home-page check reads the locked start page.
    ApplyHomePageLock();
    Add(found, keyOf(newHandle));
    ctx_.popup.QuickDisabled = false;
    ctx_.popup.LastPopupLink.clear();
  }
  CheckOthers(newHandle);
}

bool clsIEcollection::PopupChecksOn() const {
  const state::AppState& s = ctx_.state;
  // Pop-up checks need the pop-up annoyance enabled, ad control active and protection enabled, all
  // three.
  return s.annoyances[state::kPopUp].enabled && s.adControlActive && s.enabled;
}

clsIEBrowser& clsIEcollection::TempHandler() {
  // Made on demand; ActiveRemove and the destructor drop it, so a fresh one is made at the next
  // use.
  if (!tempHandler_) tempHandler_ = std::make_shared<clsIEBrowser>(context_);
  return *tempHandler_;
}

void clsIEcollection::CheckOthers(platform::WindowHandle newWindow) {
  if (!m_shvSW) return;
  for (const auto& w : m_shvSW->items()) {
    if (!w) continue;
    const platform::WindowHandle h = w->hwnd();
    if (h > 0 && h != newWindow) CheckIdleWindow(w, h);
  }
}

void clsIEcollection::CheckIdleWindow(const std::shared_ptr<platform::IWebBrowser>& window,
                                      platform::WindowHandle handle) {
  if (!PopupChecksOn()) return;
  const std::string key = keyOf(handle);
  // Only a window that is not busy, is still uninitialized and has no address counts as idle.
  if (window->busy() || window->readyState() != platform::kUninitialized || !window->locationURL().empty()) return;
  // A window already waiting to close is not closed again.
  if (hasEntry(ctx_.lists.pendingClose, key, ',')) return;
  // An empty window left behind by a pop-up.
  const std::string site = ctx_.popup.LastOpenerURL;
  // A site that a rule allows keeps its blank window.
  if (ctx_.Allowed("blank", site, "", "0^") == kAllowedByRule) return;
  ctx_.Allowed("blank", site, "Block", "0^");
  ctx_.lists.keyList = WithoutEntry(ctx_.lists.keyList, key, ',');
  TempHandler().ShowActionStatus(state::kPopUp, nullptr);
  ctx_.host.CloseBrowser(window, handle);
  // Remove drops the handler and the key from the pending-close and active lists.
  Remove(key);
}

void clsIEcollection::WindowRevoked(long /*cookie*/) {
  // Pumping messages below can deliver another revoke, and this flag makes that nested call return
  // at once.
  if (revoking_) return;
  auto keep = weak_from_this().lock();
  revoking_ = true;
  state::AppState& s = ctx_.state;
  TrackerLists& lists = ctx_.lists;

  ctx_.host.MouseClick();
  // The untracked-window sweep runs only when Disable_keydown returns false.
  if (!ctx_.host.Disable_keydown()) {
    LetMessagesRun();
    if (m_shvSW && !terminating_)
      for (const auto& w : m_shvSW->items())
        if (w && w->hwnd() != 0) CheckUntracked(w, w->hwnd());
  }

  bool removed = false;
  while (!lists.pendingClose.empty() && !terminating_) {
    // Takes the first entry, up to its comma.
    std::string key = lists.pendingClose.substr(0, lists.pendingClose.find(','));
    const std::string before = lists.pendingClose;
    Remove(key);
    removed = true;
    // Ensures the list shrinks on each pass, so the loop ends.
    if (lists.pendingClose == before) lists.pendingClose = WithoutEntry(before, key, ',');
  }

  // Windows that went without a word: their handlers go too.
  for (const std::string& key : text::split(lists.keyList, ",")) {
    if (key.empty() || terminating_) continue;
    const platform::WindowHandle h = static_cast<platform::WindowHandle>(text::leadingNumber(key));
    // A window that still has a class still exists, so its handler is kept.
    if (!ctx_.host.WindowClass(h).empty()) continue;
    lists.keyList = WithoutEntry(lists.keyList, key, ',');
    Remove(key);
    removed = true;
  }

  // Cleanup runs when a handler went here or when ActiveRemove marked that all browsers closed.
  if ((removed || lists.allClosedMark) && !terminating_) {
    ActiveCleanup();
    if (s.historyLinks) ctx_.host.CleanHistory();
    lists.allClosedMark = false;
  }
  ctx_.host.FreeComLibraries();
  revoking_ = false;
}

void clsIEcollection::CheckUntracked(const std::shared_ptr<platform::IWebBrowser>& window,
                                     platform::WindowHandle handle) {
  const state::AppState& s = ctx_.state;
  if (!PopupChecksOn() || s.busy) return;
  std::string address = window->locationURL();
  std::string site;
  // A non-web address, such as a local scheme, serves as its own site. A window with no address is
  // judged as "blank" against the last opener.
  if (!address.empty() && !clsIEBrowser::IsWebAddress(address)) site = address;
  if (address.empty()) {
    address = "blank";
    site = ctx_.popup.LastOpenerURL;
  }
  const std::string key = keyOf(handle);
  // File windows and windows that already have a handler are left alone.
  if (text::startsWith(text::toLower(address), "file://") || Exists(key)) return;
  // A window the tracker never attached.
  if (ctx_.Allowed(address, site, "", "0^") == kAllowedByRule) return;
  ctx_.Allowed(address, site, "Block", "0^");
  ctx_.lists.keyList = WithoutEntry(ctx_.lists.keyList, key, ',');
  TempHandler().ShowActionStatus(state::kPopUp, nullptr);
  ctx_.host.CloseBrowser(window, handle);
  // There is no handler here to remove, so only the active entry goes.
  ActiveRemove(key);
}

// --- Factory -----------------------------------------------------------------------------------

std::unique_ptr<IBrowserTracker> clsIEcollectionFactory::Create() {
  // Every handler made by the collection shares this one context.
  auto context = std::make_shared<BrowserContext>(platform_, state_, host_, guard_, cookies_, logins_);
  return std::make_unique<clsIEcollection>(std::move(context));
}

}  // namespace vornex::browser
