// The handler's life and its navigation side: attach, the navigation events, the password
// request of a window and its answer, the first-page check, and the handler's end.
#include "browser/clsIEBrowser.h"

#include <utility>

#include "browser/basAddress.h"
#include "common/Text.h"

namespace vornex::browser {

namespace {

// Window classes of file-manager windows; attach compares them ignoring case, and such a window
// gets kLoadExplorer and skips the script settings and the first pop-up check.
constexpr const char* kExplorerClass = "CabinetWClass";
constexpr const char* kExplorerTreeClass = "ExploreWClass";
// Reasons shown in the password dialog: the default fills an empty requestReason, and the filtered
// one is set by BeforeNavigate2 when Cancel blocks a page.
constexpr const char* kDefaultReason = "continue exploring...";
constexpr const char* kFilteredReason = "access filtered content.";

std::string first3(const std::string& s) { return text::toLower(s.substr(0, 3)); }

}  // namespace

// ctx_ binds to the object the context_ share keeps alive; context_ is declared before ctx_, so it
// is already set when ctx_ is bound.
clsIEBrowser::clsIEBrowser(std::shared_ptr<BrowserContext> context) : context_(std::move(context)), ctx_(*context_) {}

clsIEBrowser::~clsIEBrowser() {
  // The window's own password dialog goes with its handler. Its answer can no longer arrive, so
  // the login-dialog flag it holds is cleared here; otherwise no window could ask again.
  if (flogin) {
    flogin->Unload();
    flogin.reset();
    ctx_.state.loginDialogOpen = false;
  }
  topDocument.reset();
  currentImage.reset();
  floatSetA.reset();
  floatSetB.reset();
  // Dropping the connection before the browser object stops its events from reaching a handler
  // that is being torn down.
  connection_.reset();
  m_shvIE.reset();
  htmlObjects.reset();
  if (!ctx_.state.busy) LetMessagesRun();
  yieldCounter = 0;
}

bool clsIEBrowser::IsWebAddress(const std::string& url) {
  // The size test keeps a short prefix such as "ht" from matching inside "htt".
  std::string f = first3(url);
  return f.size() == 3 && text::contains("htt,jav,abo,vbs", f);
}

bool clsIEBrowser::IsDownload(const std::string& url) {
  // An address shorter than four characters is never a download; "a.pdf" gives ".PDF", which is in
  // the list.
  if (url.size() < 4) return false;
  return text::contains(kDownloadExtensions, text::toUpper(url.substr(url.size() - 4)));
}

void clsIEBrowser::LetLoadingPage(const std::string& page) { LoadingPage = text::toLower(page); }

platform::DocumentPtr clsIEBrowser::GetDocument(const std::shared_ptr<platform::IBrowserObject>& object) {
  return object ? object->document() : nullptr;
}

// --- Attach ------------------------------------------------------------------------------------

void clsIEBrowser::IEobject(std::shared_ptr<platform::IWebBrowser> browser) {
  // Held so the handler outlives this call even if the tracker drops it while messages run; it is
  // null when the handler is not owned by a shared_ptr.
  auto keep = weak_from_this().lock();
  // The old connection goes before the new browser is stored, so a previous browser's events stop
  // first.
  connection_.reset();
  m_shvIE = std::move(browser);
  // A local share keeps this browser alive for the whole attach even if m_shvIE is replaced
  // meanwhile.
  const std::shared_ptr<platform::IWebBrowser> browserNow = m_shvIE;
  if (browserNow) connection_ = browserNow->connect(*this);

  std::string cls = ctx_.host.WindowClass(IEhwnd);
  explorerWindow = text::iequals(cls, kExplorerClass) || text::iequals(cls, kExplorerTreeClass);

  platform::DocumentPtr document;
  // A document is taken only from a non-file-manager window that is at least interactive.
  if (browserNow && browserNow->readyState() >= platform::kInteractive && !explorerWindow) {
    document = GetDocument(std::static_pointer_cast<platform::IBrowserObject>(browserNow));
    if (document) topDocument = document;
  }

  if (browserNow) {
    newWindowPending = true;
    if (explorerWindow) {
      HomePageLoading = kLoadExplorer;
      newWindowPending = true;
    } else {
      // The browser's script-error settings follow the option.
      IEUtilities ie = ctx_.utilities();
      const std::string wanted = ctx_.state.scriptDebuggerWanted;
      // The settings are written only when they differ from the option; turning the debugger
      // option to "yes" also sets the error dialog to "no".
      if (GetScriptDebugger(ie) != wanted) {
        platform::WindowHandle h = IEhwnd;
        SetScriptDebugger(ie, wanted, h);
        if (wanted == "yes") {
          // NotifyBrowsers leaves h holding the last window it told, so it is reset to this window
          // before the second call.
          h = IEhwnd;
          SetErrorDialog(ie, "no", h);
        }
      }

      // The baseline that RecordWindowSize compares against.
      recordedHeight = browserNow->height();
      recordedWidth = browserNow->width();

      const std::string location = browserNow->locationURL();
      if (!location.empty()) {
        // The answer of Cancel is not used here; the check runs only for a page still loading.
        if (browserNow->readyState() < platform::kInteractive && ctx_.state.blockOffendingContent) Cancel(location);
        if (text::startsWith(location, "res://")) pageClicked = ctx_.host.MouseClick();
        newWindowPending = false;
      }

      if (ctx_.state.crunchCookies) {
        // pageClicked is forced true only for this EnterSite call, so the cookie hook treats the
        // entry as clicked.
        pageClicked = true;
        EnterSite(location);
        pageClicked = false;
        if (!ctx_.state.busy) {
          std::string noSite;
          ctx_.cookies.CheckCookies("", noSite, "");
        }
      }

      lastDocumentUrl = location;

      // With neither a document nor an address, the check waits; otherwise CAllow runs now on a
      // copy, since it may change its argument and lastDocumentUrl must stay as it is.
      if (!document && location.empty()) {
        // A fresh window: the pop-up check waits for its first page (FirstPageCheck).
        newWindowPending = true;
      } else {
        std::string link = lastDocumentUrl;
        CAllow(link);
      }
    }
  }

  // Runs with a null browser too; the check then returns at once.
  PasswordCheckAtAttach(browserNow);
}

void clsIEBrowser::PasswordCheckAtAttach(const std::shared_ptr<platform::IWebBrowser>& browser) {
  state::AppState& s = ctx_.state;
  if (!browser || !s.passwordRequired || !s.passwordProtection) return;
  if (!(explorerWindow ? s.expWindows : s.expInternet)) return;

  bool askNow = false;
  bool lapsed = false;
  // expWhen 0 asks only when the fresh shell-windows list holds exactly one window; 1 asks for an
  // uninitialized browser or a file-manager window; any other value asks only on a lapse.
  if (s.expWhen == 0) {
    std::shared_ptr<platform::IShellWindows> fresh = ctx_.platform.browsers.shellWindows();
    askNow = fresh && fresh->count() == 1;
  } else if (s.expWhen == 1) {
    askNow = browser->readyState() == platform::kUninitialized || explorerWindow;
  }
  const DateTime now = ctx_.platform.clock.now();
  if (s.expEveryMinutes != 0 && minutesBetween(s.loginTime, now) >= s.expEveryMinutes) lapsed = true;
  const std::int64_t idle = minutesBetween(ctx_.popup.LastClickTime, now);
  if (s.expInactivityMinutes != 0 && idle >= s.expInactivityMinutes) lapsed = true;
  // A lapse asks only once idle time also reaches the inactivity limit. Example: expEveryMinutes
  // 30, expInactivityMinutes 0, login 40 minutes ago: lapsed, idle >= 0 holds, so it asks; with an
  // inactivity limit of 10 and 5 idle minutes it does not.
  if (lapsed && idle >= s.expInactivityMinutes) askNow = true;

  if (!askNow) return;
  if (s.loginDialogOpen) {
    // Another window's password dialog is open: one dialog at a time, so this window goes.
    browser->quit();
  } else {
    RequestPassword();
  }
}

// --- Password request --------------------------------------------------------------------------

void clsIEBrowser::RequestPassword() {
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  // While busy nothing is asked and nothing is queued.
  if (s.busy) return;
  if (s.loginDialogOpen) {
    // Another window's dialog is open. A navigation held for the password must not be dropped
    // without a word: this window asks as soon as that dialog has closed.
    if (!flogin && !pendingNavigation.url.empty() && keep) {
      auto& queue = ctx_.lists.waitingForPassword;
      bool queued = false;
      for (const auto& w : queue)
        if (w.lock() == keep) queued = true;
      if (!queued) queue.push_back(keep);
    }
    return;
  }

  std::weak_ptr<clsIEBrowser> weak = keep;
  // The callback holds a weak reference, so the dialog never keeps the handler alive and an answer
  // after the handler's end is dropped.
  std::unique_ptr<password::ILoginDialog> dialog = ctx_.logins.Create([weak](bool ok) {
    if (auto self = weak.lock()) self->flogin_ClosedDown(ok);
  });
  if (!dialog) return;  // no password dialog can be shown: nothing is hidden

  // The flag is set before Show, so a request re-entering while the dialog opens finds it open.
  s.loginDialogOpen = true;
  if (m_shvIE) m_shvIE->setVisible(false);
  flogin = std::move(dialog);
  if (requestReason.empty()) requestReason = kDefaultReason;
  flogin->m_sMenu = requestReason;
  flogin->m_vURL = pendingNavigation.url;
  // Show is called through a raw pointer because the answer may arrive inside Show and move flogin
  // away; the posted share keeps the object alive until then.
  password::ILoginDialog* shown = flogin.get();
  shown->Show();
  LetMessagesRun();
}

void clsIEBrowser::flogin_ClosedDown(bool ok) {
  auto keep = weak_from_this().lock();
  // The click time is restored at the end unless a successful login sets it to now.
  DateTime saved = ctx_.popup.LastClickTime;
  if (flogin) {
    // The answer may come from inside the dialog's own call: the object goes once that returns.
    std::shared_ptr<password::ILoginDialog> closed(std::move(flogin));
    closed->Unload();
    ctx_.platform.loop.post([closed] {});
  }
  ctx_.state.loginDialogOpen = false;

  // A copy, because navigate2 can re-enter BeforeNavigate2 and overwrite pendingNavigation.
  const PendingNavigation held = pendingNavigation;
  if (ok) {
    unlockedUrl = held.url;
    if (m_shvIE) m_shvIE->setVisible(true);
    saved = ctx_.platform.clock.now();
    if (!held.url.empty()) {
      ctx_.platform.windows.setForeground(IEhwnd);
      if (m_shvIE) m_shvIE->navigate2(held.url, held.flags, held.targetFrameName, held.postData, held.headers);
    }
  } else if (!held.url.empty()) {
    // The held navigation is dropped; the window stays on its page.
    if (m_shvIE) m_shvIE->setVisible(true);
  } else {
    // Asked at attach and refused: the window goes.
    ctx_.host.CloseBrowser(m_shvIE, IEhwnd);
  }
  // The dialog's own click is consumed so the next navigation does not count it as a page click.
  ctx_.host.MouseClick();
  pageClicked = false;
  ctx_.popup.LastClickTime = saved;
  pendingNavigation.url.clear();

  // A window that held a navigation while this dialog was open asks now.
  std::weak_ptr<BrowserContext> context = context_;
  // Posted with a weak context; it runs only when no dialog is open, drops dead, quitting or
  // emptied entries, and lets at most one window ask, whose answer posts this again for the rest.
  ctx_.platform.loop.post([context] {
    auto c = context.lock();
    if (!c || c->state.loginDialogOpen) return;
    auto& queue = c->lists.waitingForPassword;
    while (!queue.empty()) {
      std::shared_ptr<clsIEBrowser> next = queue.front().lock();
      queue.erase(queue.begin());
      if (next && !next->quitting && !next->pendingNavigation.url.empty()) {
        next->RequestPassword();
        break;
      }
    }
  });
}

// --- Navigation events -------------------------------------------------------------------------

void clsIEBrowser::BeforeNavigate2(platform::BeforeNavigate2Args& a) {
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  PopupState& pop = ctx_.popup;
  const std::string url = a.url;

  // Consumes the pending click, so each navigation sees only clicks made since the last one.
  pageClicked = ctx_.host.MouseClick();
  filterPending = false;
  // The guard runs only when the navigation is not already cancelled.
  if (!a.cancel) a.cancel = GuardNavigation(url, a.flags, a.targetFrameName, a.postData, a.headers);
  downloadNavigation = false;
  if (pageClicked) pop.LastClickTime = ctx_.platform.clock.now();

  // A download returns before any filtering and without letting messages run.
  if (IsDownload(url)) {
    downloadNavigation = true;
    return;
  }

  if (IsWebAddress(url)) {
    const std::shared_ptr<platform::IWebBrowser> browser = m_shvIE;
    const int ready = browser ? browser->readyState() : 0;

    // Third-party activity: a page still loading that sends its own window elsewhere by itself.
    if (!Suspended() && s.adControlActive && s.annoyances[state::k3rdAct].enabled) {
      // Only a page that is interactive and was not clicked counts as acting by itself.
      if (ready == platform::kInteractive && !pageClicked) {
        const bool blankSelf = url == "about:blank" && a.targetFrameName.empty();
        platform::DocumentPtr doc = browser ? browser->document() : nullptr;
        const std::string domain = doc ? doc->domain() : std::string();
        // Blocked when the page has a domain and goes to about:blank in its own frame or to
        // another site.
        if (!domain.empty() && (blankSelf || (url != "about:blank" && !IsSameSite(url)))) {
          if (ctx_.Allowed(url, domain, "Block", "7^") != kAllowedByRule) {
            a.cancel = true;
            ShowActionStatus(state::k3rdAct, browser);
            // The previous top document, when it differs from the current one, is walked before
            // being let go.
            if (topDocument) {
              filterPending = true;
              if (browser && browser->document() != topDocument) ProcessDocument(topDocument, false, false);
              topDocument.reset();
            }
            // Skipped when the last walk was of about:blank and this is again a blank
            // self-navigation.
            if (!(lastProcessedHref == "about:blank" && blankSelf)) {
              filterPending = true;
              ProcessDocument(browser ? browser->document() : nullptr, false, true);
              filterPending = false;
            }
            // An invisible browser sent elsewhere is closed.
            if (browser && !browser->visible()) browser->quit();
            return;
          }
        }
      } else if (ready <= platform::kInteractive || pageClicked) {
        // The new page is walked in full.
        topDocument.reset();
        filterPending = false;
        forceProcess = true;
        lastProcessedHref.clear();
      }
    }

    HomePageLoading = kLoadBegun;

    if (first3(url) == "htt") {
      // The navigation is held for the password; the counter rises after RequestPassword, which
      // does not wait for the answer.
      if (s.blockOffendingContent && Cancel(url)) {
        pendingNavigation = {url, a.flags, a.targetFrameName, a.postData, a.headers};
        a.cancel = true;
        requestReason = kFilteredReason;
        RequestPassword();
        s.blockedOffendingContent += 1;
        return;
      }
      const int readyNow = browser ? browser->readyState() : 0;
      pop.PopupOpenerDocument.reset();
      // The opener document is kept only for a page at least interactive.
      if (readyNow >= platform::kInteractive && browser) pop.PopupOpenerDocument = browser->document();
      if (pop.QuickDisabled) {
        topDocument.reset();
        if (readyNow >= platform::kInteractive && browser) topDocument = browser->document();
      }
      if (readyNow == platform::kComplete) {
        if (s.crunchCookies) {
          // On a complete page, Smart looks at the submitted data before the site entry.
          Smart(url, a.postData);
          EnterSite(url);
        }
      } else if (readyNow == platform::kLoading || newWindowPending || pageClicked) {
        if (s.crunchCookies) EnterSite(url);
        // A loading window going to another address gets its walk mark cleared, so
        // DownloadComplete walks the new page.
        if (readyNow == platform::kLoading && browser && url != browser->locationURL()) lastProcessedHref.clear();
      }
    } else {
      // A script or about: address: the opener document stays only for another page.
      if (pop.PopupOpenerDocument && browser && pop.PopupOpenerDocument->locationHref() == browser->locationURL())
        pop.PopupOpenerDocument.reset();
    }
  }

  LetMessagesRun();
  yieldCounter = 0;
}

void clsIEBrowser::NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>& pDisp, const std::string& url) {
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  PopupState& pop = ctx_.popup;
  // Downloads and empty addresses are ignored; while suspended only a window awaiting its first
  // page goes on.
  if (downloadNavigation || url.empty()) return;
  const bool suspended = Suspended();
  if (suspended && !newWindowPending) return;

  if (IsWebAddress(url)) {
    const std::shared_ptr<platform::IWebBrowser> browser = m_shvIE;
    // LastNavigateTime moves only when an attached window changes its address.
    if (!newWindowPending && browser && url != browser->locationURL()) pop.LastNavigateTime = ctx_.platform.clock.now();
    HomePageLoading = kLoadBegun;
    if (browser) {
      pop.PopupOpenerDocument.reset();
      if (!newWindowPending) RecordWindowSize(false);
      if (url != "about:blank") {
        // A pending or forced page is walked in full, a page of another site with its status kept,
        // and a same-site page is not walked here.
        if (filterPending || forceProcess) ProcessDocument(pDisp, false, false);
        else if (!IsSameSite(url)) ProcessDocument(pDisp, true, false);
      }
      if (!newWindowPending && pDisp) {
        topDocument = GetDocument(pDisp);
        pop.PopupOpenerDocument = topDocument;
      }
      lastDocumentUrl = url;
      platform::DocumentPtr doc = browser->document();
      pageDomain = doc ? doc->domain() : std::string();
      const int ready = browser->readyState();
      if (ready == platform::kComplete) pageClicked = false;
      else if (!newWindowPending) newWindowPending = ready == platform::kUninitialized;
      FirstPageCheck(url);
      if (s.crunchCookies) ctx_.cookies.CheckCookies(url, smartSite, pageDomain);
    }
  }

  LetMessagesRun();
  yieldCounter = 0;
  pop.QuickDisabled = false;
}

void clsIEBrowser::FirstPageCheck(const std::string& url) {
  // Does nothing once the first page has been checked, so CAllow runs once per fresh window.
  if (!newWindowPending) return;
  if (ctx_.state.crunchCookies) EnterSite(url);
  newWindowPending = false;
  std::string link = url;
  CAllow(link);
  pageClicked = false;
  HomePage = false;
}

bool clsIEBrowser::RecordWindowSize(bool keepClick) {
  // The pending click is consumed unless the caller keeps it or the window awaits its first page.
  if (!keepClick && !newWindowPending) ctx_.host.MouseClick();
  ctx_.popup.QuickDisabled = false;
  // Without a browser the size counts as changed.
  if (!m_shvIE) return true;
  const int h = m_shvIE->height();
  const int w = m_shvIE->width();
  const bool changed = h != recordedHeight || w != recordedWidth;
  recordedHeight = h;
  recordedWidth = w;
  return changed;
}

void clsIEBrowser::DownloadComplete() {
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  if (downloadNavigation) return;
  // Set here and not cleared, so a following NavigateComplete2 walks the page in full.
  filterPending = true;
  const std::shared_ptr<platform::IWebBrowser> browser = m_shvIE;
  if (browser && IsWebAddress(browser->locationURL())) {
    if (s.annoyances[state::kFlash].enabled && s.adControlActive && browser->readyState() >= platform::kInteractive) {
      platform::DocumentPtr doc = browser->document();
      if (doc && doc->documentElement()) CheckAdNetworkScripts(doc);
    }
    // Walks when no complete walk is recorded yet or one was forced.
    if ((lastProcessedHref.empty() || forceProcess) && browser->readyState() >= platform::kInteractive)
      ProcessDocument(browser->document(), false, false);
    RemoveFlash(browser->document());
    pageClicked = false;
  }
  forceProcess = false;
  LetMessagesRun();
  yieldCounter = 0;
}

void clsIEBrowser::OnQuit() {
  auto keep = weak_from_this().lock();
  state::AppState& s = ctx_.state;
  PopupState& pop = ctx_.popup;
  // The handle in decimal is the window's key; pendingClose lists keys separated by commas.
  const std::string key = std::to_string(IEhwnd);
  quitting = true;
  ctx_.lists.pendingClose += key + ",";
  // Back-dated ten seconds.
  pop.LastNavigateTime = ctx_.platform.clock.now().addSeconds(-10);
  if (m_shvIE && first3(m_shvIE->locationURL()) == "htt" && s.crunchCookies) ctx_.cookies.WindowClosed(IEhwnd);
  // ";key;" as the whole active list means this is the last open browser, so the history is
  // cleaned.
  if (s.historyLinks && ctx_.lists.activeBrowsers == ";" + key + ";") ctx_.host.CleanHistory();
  topDocument.reset();
  currentImage.reset();
  if (ctx_.host.MouseClick()) pop.LastClickTime = ctx_.platform.clock.now();
  pop.QuickDisabled = false;
}

void clsIEBrowser::OnMenuBar(bool /*menuBar*/) {
  auto keep = weak_from_this().lock();
  ctx_.popup.QuickDisabled = false;
  ctx_.host.MouseClick();
  pageClicked = false;
  LetMessagesRun();
  yieldCounter = 0;
}

void clsIEBrowser::Destroy() {
  auto keep = weak_from_this().lock();
  // Set before quit, so any new window the closing browser asks for is cancelled.
  closing = true;
  if (m_shvIE) m_shvIE->quit();
}

// --- Hand-overs to the parts that act on the handler's fields ----------------------------------

bool clsIEBrowser::Cancel(const std::string& url) { return ctx_.guard.Cancel(*this, url); }

bool clsIEBrowser::GuardNavigation(const std::string& url, const std::string& flags, const std::string& targetFrame,
                                   const std::string& postData, const std::string& headers) {
  return ctx_.guard.GuardNavigation(*this, url, flags, targetFrame, postData, headers);
}

void clsIEBrowser::CheckContent(const platform::DocumentPtr& document) { ctx_.guard.CheckContent(*this, document); }

void clsIEBrowser::EnterSite(const std::string& url) { ctx_.cookies.EnterSite(*this, url); }

void clsIEBrowser::Smart(const std::string& url, const std::string& postData) {
  // Smart reaches the cookie engine only while smartAllow is set.
  if (ctx_.state.smartAllow) ctx_.cookies.Smart(*this, url, postData);
}

}  // namespace vornex::browser
