#pragma once
// The handler of one watched browser (or file-manager) window. The tracker (clsIEcollection)
// makes one per window, gives it the window's handle, load state, home-page mark and guessed
// address, then attaches it (IEobject), and from then on the window's events arrive here.
//
// The class is one, its work is spread over several files by subject:
//   clsIEBrowser.cpp           attach, navigation events, password request, the handler's end
//   clsIEBrowser_NewWindow.cpp the pop-up decision: NewWindow2, CAllow, ShowActionStatus
//   clsIEBrowser_Document.cpp  the page walk: DocumentComplete, ProcessDocument, the detectors
//   clsIEBrowser_Scripts.cpp   the script annoyances: ScanScripts, CheckMessageBoxHandler, GetTimeout
// The content filter and navigation guard, and the cookie engine's hooks, are members that hand
// over to the hook interfaces of the context (INavigationGuard, ICookieHooks), so that those
// parts can be built outside this class and tested without it.
//
// Events can re-enter: the handler lets window messages run in most of them, and the tracker may
// drop a handler while one of its events runs. Every event therefore holds a share in the handler
// for its own length; a handler is always made with std::make_shared.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "browser/BrowserContext.h"
#include "password/ILoginDialog.h"
#include "platform/IBrowser.h"
#include "platform/IHtml.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {

class clshtmlObjects;

// A navigation held for the password, replayed after a login; all five as texts.
struct PendingNavigation {
  std::string url;
  std::string flags;
  std::string targetFrameName;
  std::string postData;
  std::string headers;
};

// Load states of a window (HomePageLoading).
enum LoadState : std::int32_t {
  kLoadNone = 0,
  kLoadBegun = 1,  // a navigation began or completed
  kLoadOpenerNotReady = 4,
  kLoadNoAddress = 5,  // no address known
  kLoadExplorer = 99,  // a file-manager window
};

class clsIEBrowser : public platform::IWebBrowserEvents, public std::enable_shared_from_this<clsIEBrowser> {
 public:
  explicit clsIEBrowser(std::shared_ptr<BrowserContext> context);
  // The handler's end: an open password dialog is unloaded, every reference let go (the browser
  // object with its events), then, unless the program is busy, window messages run once.
  ~clsIEBrowser() override;
  clsIEBrowser(const clsIEBrowser&) = delete;
  clsIEBrowser& operator=(const clsIEBrowser&) = delete;

  BrowserContext& Context() { return ctx_; }
  const std::shared_ptr<BrowserContext>& ContextShare() const { return context_; }

  // ===========================================================================================
  // Identity, flags and load state (used by the pop-up decision and the navigation events)
  // ===========================================================================================
  std::shared_ptr<platform::IWebBrowser> m_shvIE;  // the browser window served
  platform::WindowHandle IEhwnd = 0;               // its top-level window; set before IEobject
  bool closing = false;                            // the handler is being destroyed: every new window is cancelled
  bool quitting = false;                           // the browser announced OnQuit
  bool pageClicked = false;                        // a click happened in the page since the last navigation began
  bool newWindowPending = false;                   // attached without a page; cleared when its first page completes
  std::string lastDocumentUrl;                     // the page the browser last completed
  bool HomePage = false;                           // the user's home page or an allowed window: CAllow never closes it
  std::string LoadingPage;                         // the address the window was told or found to be loading, lower case
  std::int32_t HomePageLoading = kLoadNone;        // the load state (LoadState)
  std::int32_t yieldCounter = 0;                   // YieldToMessages calls since the last yield
  bool inCheck = false;                            // NewWindow2 runs: a request arriving meanwhile takes the short path

  // ===========================================================================================
  // Page-walk state
  // ===========================================================================================
  std::string lastProcessedHref;      // location.href of the top document after the last complete walk
  bool filterPending = false;         // the page still needs the offending-content check
  bool forceProcess = false;          // the next DocumentComplete walks the document
  std::string pageDomain;             // document.domain of the top document at the last completion
  platform::ElementPtr currentImage;  // the image ScanImages examines
  // Float candidate sets, alive during one ScanImages: standalone lists of "floatcontrol" records
  // whose url is "id,top,left,width,height". Set A holds hidden or framed layers, set B shown
  // ones; a walk that lets messages run holds its own share, so a walk started meanwhile for the
  // same window can't pull them away under it.
  std::shared_ptr<store::clsXMLrecordset> floatSetA;
  std::shared_ptr<store::clsXMLrecordset> floatSetB;

  // ===========================================================================================
  // Script-scan state
  // ===========================================================================================
  bool scriptScanGuard = false;  // while set, ScanScripts does nothing for this window

  // ===========================================================================================
  // Content filter and navigation guard state
  // ===========================================================================================
  bool filterOnly = false;              // during one CheckContent: the page's site is filter-only
  std::string requestReason;            // the reason the window's password request shows
  PendingNavigation pendingNavigation;  // a navigation held for the password
  std::string unlockedUrl;              // the last address a login released; the download check lets it pass

  // ===========================================================================================
  // Attach and navigation state
  // ===========================================================================================
  std::unique_ptr<password::ILoginDialog> flogin;  // the window's own password dialog while open
  platform::DocumentPtr topDocument;               // the document of the page the window shows
  bool downloadNavigation = false;                 // the last navigation that began is a file download
  std::int32_t recordedHeight = 0;                 // the browser's size as last recorded
  std::int32_t recordedWidth = 0;
  bool explorerWindow = false;  // a file-manager window (set at attach)

  // ===========================================================================================
  // Cookie engine state
  // ===========================================================================================
  std::string smartSite;   // host remembered from a submitted login form, until the next walk
  std::string secureHost;  // the secure site this window was last on

  // The element classifier last used by NewWindow2 (released with the handler).
  std::shared_ptr<clshtmlObjects> htmlObjects;

  // ===========================================================================================
  // Attach, navigation events, password request (clsIEBrowser.cpp)
  // ===========================================================================================
  // Attaches the handler to its browser: events, script settings, size, the first pop-up check
  // and the password check at attach.
  void IEobject(std::shared_ptr<platform::IWebBrowser> browser);
  std::shared_ptr<platform::IWebBrowser> IEobject() const { return m_shvIE; }
  // Stored in lower case.
  void LetLoadingPage(const std::string& page);
  // Closing the window from the tray: closing = true, then the browser quits.
  void Destroy();
  // Hides the browser and shows the window's password dialog (not modal); the answer comes
  // through flogin_ClosedDown. Nothing while the program is busy or a password dialog is open.
  void RequestPassword();
  void flogin_ClosedDown(bool ok);
  // A window attached without a page: its first page runs the pop-up check CAllow.
  void FirstPageCheck(const std::string& url);
  // True when the browser's size differs from the recorded one (which then takes it).
  bool RecordWindowSize(bool keepClick);
  // The document of a browser or frame object, or the document itself; null for none.
  static platform::DocumentPtr GetDocument(const std::shared_ptr<platform::IBrowserObject>& object);
  static platform::DocumentPtr GetDocument(const platform::DocumentPtr& document) { return document; }

  void BeforeNavigate2(platform::BeforeNavigate2Args& args) override;
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>& pDisp, const std::string& url) override;
  void DownloadComplete() override;
  void OnQuit() override;
  void OnMenuBar(bool menuBar) override;

  // Hand-overs to the content filter and navigation guard (INavigationGuard).
  bool Cancel(const std::string& url);
  bool GuardNavigation(const std::string& url, const std::string& flags, const std::string& targetFrame,
                       const std::string& postData, const std::string& headers);
  void CheckContent(const platform::DocumentPtr& document);
  // Hand-overs to the cookie engine (ICookieHooks).
  void EnterSite(const std::string& url);
  void Smart(const std::string& url, const std::string& postData);

  // An address whose lower-cased first three characters occur in "htt,jav,abo,vbs".
  static bool IsWebAddress(const std::string& url);
  // An address whose last four characters, in upper case, occur in the download list.
  static bool IsDownload(const std::string& url);
  static constexpr const char* kDownloadExtensions = ".EXE .ZIP .ARJ .RAR .LZH .RAM .MP3 .PDF .DOC .XLS";

  // ===========================================================================================
  // Pop-up decision (clsIEBrowser_NewWindow.cpp)
  // ===========================================================================================
  void NewWindow2(platform::NewWindow2Args& args) override;
  // The new window's check, once its browser is known; link may be changed.
  void CAllow(std::string& link);
  // Counts an annoyance of kind index, plays the pop-up sound, writes the action text into the
  // browser's status bar (none given: no text).
  void ShowActionStatus(int index, const std::shared_ptr<platform::IWebBrowser>& browser);

  // ===========================================================================================
  // Page walk (clsIEBrowser_Document.cpp)
  // ===========================================================================================
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& pDisp, const std::string& url) override;
  void ProcessDocument(const platform::DocumentPtr& target, bool keepStatus, bool evenWhileLoading);
  void ProcessDocument(const std::shared_ptr<platform::IBrowserObject>& target, bool keepStatus,
                       bool evenWhileLoading) {
    ProcessDocument(GetDocument(target), keepStatus, evenWhileLoading);
  }
  void RemoveFlash(const platform::DocumentPtr& document);
  void CheckFlashObject(const platform::ElementPtr& element);
  void CheckAdNetworkScripts(const platform::DocumentPtr& document);
  void CheckFloatingLists(const platform::DocumentPtr& document);
  void ScanImages(const platform::DocumentPtr& document);
  bool RemoveAnnoyance(std::int32_t kind, const std::string& item, const platform::ElementPtr& element,
                       const std::string& location, const std::string& domain);
  bool IsSameSite(const std::string& address);
  void GetElementRect(const platform::ElementPtr& element, std::string& width, std::string& height, std::string& top,
                      std::string& left);
  void YieldToMessages();
  std::string GetAttributeText(const platform::ElementPtr& element, const std::string& name,
                               const std::string& mustContain, int flags);
  // The steps of ScanImages: an image's DIV and IFRAME containers go to the float sets, a layer
  // is recorded in set A or B, and the layers found go at the end of the walk.
  void TrackImageContainers(const platform::ElementPtr& image);
  void RecordFloatCandidate(const platform::ElementPtr& element);
  void RemoveFloatingElements(const platform::DocumentPtr& document);

  // ===========================================================================================
  // Script annoyances (clsIEBrowser_Scripts.cpp)
  // ===========================================================================================
  void ScanScripts(const platform::DocumentPtr& document);
  bool CheckMessageBoxHandler(const std::string& handlerName, const platform::ElementPtr& element,
                              const platform::DocumentPtr& document, std::string& code);
  std::string GetTimeout(const platform::ElementPtr& script, std::int32_t start, std::int32_t& commaPos,
                         const std::string& quote, std::int32_t& delay);

 private:
  // --- page walk and script scan helpers ---
  bool Enabled(int kind) const {
    return kind >= 0 && kind < state::kAnnoyanceCount && ctx_.state.annoyances[static_cast<std::size_t>(kind)].enabled;
  }
  // The web-bug test of one image of ScanImages.
  void CheckWebBug(const platform::DocumentPtr& document, const platform::ElementPtr& image);
  // The scan after its guards; ScanScripts clears the guard when it returns.
  void ScanScriptsBody(const platform::DocumentPtr& document);
  // The timer steps for the setTimeout at p of a script's text; false when no comma follows it
  // (the script's timers are done).
  bool CutTimer(const platform::ElementPtr& script, std::size_t p, const std::string& location,
                const std::string& domain, std::string& handled);
  // The document store the standalone float sets are made in (they never reach a file).
  std::unique_ptr<store::clsXMLCol> floatStore_;
  // The entries of floatSetA and floatSetB, for the test whether a list holds one already.
  std::set<std::string> floatEntriesA_;
  std::set<std::string> floatEntriesB_;

 public:
 private:
  // Quick disable: Ctrl or Shift held, or the protection off.
  bool Suspended() { return ctx_.host.Disable_keydown(); }
  void LetMessagesRun() { ctx_.platform.loop.pumpPending(); }
  void PasswordCheckAtAttach(const std::shared_ptr<platform::IWebBrowser>& browser);

  std::shared_ptr<BrowserContext> context_;
  BrowserContext& ctx_;
  platform::Connection connection_;  // the browser's events, while attached
};

}  // namespace vornex::browser
