// The pop-up decision of a window's handler. NewWindow2 runs when the page in this window asks
// for a new window: the browser gives no address, so the request is named by what the user acted
// on (the pop-up link) and judged by whether the user clicked inside the page or the page acted
// by itself. CAllow runs in the handler of a new window that nobody cancelled, once its browser is
// known, and closes it when it is unwanted. Both record every block and allow as a learned rule
// and count blocks in the status bar.
#include <climits>

#include "browser/basAddress.h"
#include "browser/basIE_Utilities.h"
#include "browser/clsIEBrowser.h"
#include "browser/clshtmlObjects.h"
#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::browser {
namespace {

constexpr const char* kModule = "Browser";
constexpr const char* kUnnamed = "[object]";
// A request arriving while its window quits is named after the window's address with this prefix.
constexpr const char* kQuittingPrefix = "Close_Browser_Popup-";
// The vertical scroll bar: a click this close to the right edge of the page area is not in the page.
constexpr int kScrollBarWidth = 20;
// A window opening this soon after a frame finished loading elsewhere is taken as the frame's doing.
constexpr std::int64_t kAfterFrameNavigationMs = 5000;

bool isAnchor(const platform::ElementPtr& e) { return e && text::toUpper(e->tagName()) == "A"; }

std::string prop(const platform::ElementPtr& e, const char* name) {
  if (!e) return {};
  return e->property(name).value_or(std::string());
}

// An anchor opening its address in a new window by its own target.
bool opensNewWindow(const platform::ElementPtr& e) {
  if (!isAnchor(e)) return false;
  std::string target = text::toUpper(prop(e, "target"));
  return target == "_BLANK" || target == "_NEW";
}

bool startsWithAny(const std::string& s, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (text::startsWith(s, p)) return true;
  return false;
}

}  // namespace

void clsIEBrowser::NewWindow2(platform::NewWindow2Args& args) {
  auto self = shared_from_this();
  state::AppState& st = ctx_.state;
  PopupState& pop = ctx_.popup;
  platform::Platform& p = ctx_.platform;

  // 1. Where the request came from.
  pop.LastOpenerURL = m_shvIE ? m_shvIE->locationURL() : std::string();

  // 2, 3. Nothing is blocked while pop-up blocking or ad control is off, or while the user holds
  // the quick-disable key: the window opens and nothing is learned.
  bool letThrough = !st.annoyances[state::kPopUp].enabled || !st.adControlActive;
  if (!letThrough && ctx_.host.Disable_keydown()) {
    pop.QuickDisabled = true;
    letThrough = true;
  }

  if (!letThrough) {
    // 4. A handler on its way out lets no window open.
    if (closing) {
      args.cancel = true;
      return;
    }

    // 5. A request that arrives while another is being decided, or while the window quits, is
    // blocked unless a rule allows it by name.
    if (inCheck || quitting) {
      std::string address = m_shvIE ? m_shvIE->locationURL() : std::string();
      std::string link = address;
      std::string site;
      if (quitting) {
        site = address;
        link = kQuittingPrefix + address;
      } else {
        auto d = m_shvIE ? m_shvIE->document() : nullptr;
        site = d ? d->domain() : std::string();
      }
      if (ctx_.Allowed(link, site, "Block", "") != kAllowedByRule) {
        ShowActionStatus(state::kPopUp, m_shvIE);
        args.cancel = true;
      }
      return;
    }

    // 6. Was there a click?
    platform::Point cursor = p.input.cursorPosition();
    inCheck = true;
    bool clicked = ctx_.host.MouseClick();
    if (!clicked) clicked = pageClicked;
    if (clicked) pop.LastClickTime = p.clock.now();

    // 7. The element under the event: a frame's first, then the page's own.
    bool automatic = false;
    bool lookupFailed = false;
    platform::DocumentPtr doc = m_shvIE ? m_shvIE->document() : nullptr;
    platform::ElementPtr element;
    std::shared_ptr<platform::IHTMLEvent> event;
    if (doc) {
      for (const auto& frame : doc->frames()) {
        if (!frame || frame->locationURL().empty()) continue;
        auto fe = frame->event();
        if (!fe) continue;
        event = fe;
        if (auto fd = frame->document()) element = fd->elementFromPoint(fe->x(), fe->y());
        break;
      }
      if (!event) {
        auto w = doc->parentWindow();
        if (w && !w->locationURL().empty()) {
          if (auto we = w->event()) {
            event = we;
            element = doc->elementFromPoint(we->x(), we->y());
          }
        }
      }
      if (!element) element = clicked ? doc->activeElement() : doc->body();
    } else {
      // Nothing in the window can be examined: the page acted by itself.
      automatic = true;
      lookupFailed = true;
    }

    // 8. Does the page have the focus, and did it start the request while loading or unloading?
    bool focused = false;
    if (element) {
      auto ed = element->ownerDocument();
      focused = ed && ed->hasFocus();
    } else if (st.ie6OrLater) {
      if (doc) {
        auto w = doc->parentWindow();
        auto we = w ? w->event() : nullptr;
        if (we) {
          if (auto src = we->srcElement()) {
            auto sd = src->ownerDocument();
            focused = sd && sd->hasFocus();
          } else {
            std::string type = text::toLower(we->type());
            if (type == "unload" || type == "load" || type == "beforeunload") automatic = true;
          }
        } else {
          focused = doc->hasFocus();
        }
      }
    } else if (doc) {
      // Without a focus query the browser window must be the one in front: its caption, without
      // the browser's name, begins the page's title.
      std::string caption = ctx_.host.WindowTitle(p.windows.foreground());
      auto ie = ctx_.utilities();
      std::string suffix = " - " + IEWindowTitle(ie);
      if (caption.size() >= suffix.size() &&
          text::iequals(std::string_view(caption).substr(caption.size() - suffix.size()), suffix))
        caption.erase(caption.size() - suffix.size());
      focused = doc->title().compare(0, caption.size(), caption) == 0;
    }

    // 9. A click counts only inside the page area, the vertical scroll bar left out.
    if ((clicked || pageClicked) && !automatic && focused && doc) {
      auto w = doc->parentWindow();
      auto root = doc->documentElement();
      if (w && root) {
        int left = w->screenLeft(), top = w->screenTop();
        int right = left + root->offsetWidth() - kScrollBarWidth, bottom = top + root->offsetHeight();
        clicked = left <= cursor.x && cursor.x <= right && top <= cursor.y && cursor.y <= bottom;
      }
    }

    // 10. The page's state: a page still loading, or one handling an event, opens windows by
    // itself unless the user clicked a finished page or a link meant to open a new window.
    if (doc && m_shvIE && m_shvIE->readyState() >= platform::kInteractive) {
      automatic = doc->readyState() != "complete" && !clicked;
      // The window's own event, as for the focus: a click seen only inside a frame leaves it none.
      auto w = doc->parentWindow();
      if (w && w->event()) {
        automatic = true;
        if (clicked && (m_shvIE->readyState() == platform::kComplete || opensNewWindow(element))) automatic = false;
      } else if (m_shvIE->locationURL() != lastDocumentUrl && !clicked) {
        automatic = true;
      }
    }

    // 11. The pop-up link of what the user clicked.
    std::string popupLink;
    if (clicked && element) {
      CheckFlashObject(element);
      std::string tag = text::toUpper(element->tagName());
      std::string inputType = text::toLower(prop(element, "Type"));
      if (tag == "INPUT" && inputType != "submit" && inputType != "button") {
        // Typing in a field opens nothing: a window that comes now is the page's doing.
        popupLink = prop(element, "Name");
        automatic = true;
        clicked = false;
      } else {
        popupLink = prop(element, "onclick");
        if (popupLink.empty() && tag == "FORM") popupLink = prop(element, "value");
        if (popupLink.empty()) {
          auto parent = element->parentElement();
          if (parent && text::toUpper(parent->tagName()) == "FORM") {
            popupLink = prop(parent, "onclick");
            if (popupLink.empty()) popupLink = prop(element, "value");
          }
        }
        if (popupLink.empty()) {
          // The link the click was on: one inside the element, else one around it.
          platform::ElementPtr e = element;
          auto inner = e->getElementsByTagName("A");
          if (!inner.empty() && inner.front()) e = inner.front();
          while (e && !isAnchor(e)) {
            YieldToMessages();
            e = e->parentElement();
          }
          if (e) {
            popupLink = prop(e, "onclick");
            if (popupLink.empty()) popupLink = prop(e, "href");
          } else if (popupLink.empty()) {
            automatic = true;
          }
        }
      }
    } else if (clicked) {
      automatic = true;
    }

    // 12. What the classifier makes of the element when nothing named the request.
    platform::ElementPtr subject = element ? element : (doc ? doc->activeElement() : nullptr);
    std::string typeName = subject ? subject->typeName() : std::string();
    if (typeName.empty()) typeName = "Nothing";
    if (popupLink.empty()) {
      htmlObjects = std::make_shared<clshtmlObjects>();
      htmlObjects->SetBrowser(m_shvIE);
      htmlObjects->SetTypeName(typeName);
      if (!htmlObjects->CallByName("My" + typeName)) {
        lookupFailed = true;
        reportError("NW", kModule, "the classifier knows no element type " + typeName);
      }
      YieldToMessages();
      popupLink = htmlObjects->Link();
      // A script, embedded object or frame in what was acted on is what opened the window.
      if (htmlObjects->FoundInside()) automatic = true;
    }
    if (lookupFailed && (popupLink.empty() || popupLink == kUnnamed)) {
      auto active = doc ? doc->activeElement() : nullptr;
      popupLink = active ? active->toString() : std::string();
    }
    if (!(clicked && !pop.PopupOpenerDocument)) {
      if (!pop.PopupOpenerDocument) {
        if (pageClicked) {
          automatic = true;
          clicked = false;
        }
      } else {
        if (!st.ie6OrLater && pageClicked) {
          automatic = true;
          clicked = false;
        }
        if (typeName == "HTMLObjectElement" || typeName == "HTMLBody") automatic = true;
      }
    }
    if (popupLink.empty()) popupLink = kUnnamed;
    if (pop.LastPopupLink == kUnnamed) automatic = true;

    // 13. The decision.
    bool earlierPending = !doc && !pop.LastPopupLink.empty();
    pop.LastPopupLink = popupLink;
    if (!automatic) automatic = !clicked;
    if (!clicked || automatic) pop.PopupOpenerDocument = doc;
    std::string domain = doc ? doc->domain() : std::string();
    std::int32_t result = ctx_.Allowed(popupLink, domain, "", "");
    if (result == kAllowedByRule) automatic = false;
    else if (result == kBlockedByRule) automatic = true;

    if (quitting || automatic || earlierPending) {
      pop.QuickDisabled = false;
      args.cancel = true;
      std::string site = domain.empty() && m_shvIE ? m_shvIE->locationURL() : domain;
      ctx_.Allowed(popupLink, site, "Block", "");
      ShowActionStatus(state::kPopUp, m_shvIE);
      pop.LastPopupLink.clear();
    } else {
      ctx_.Allowed(popupLink, domain, "Allow", "");
      pop.PopupOpenerDocument.reset();
      pop.QuickDisabled = clicked;
    }
  }

  if (st.crunchCookies) {
    std::string none;
    ctx_.cookies.CheckCookies("", none, "");
  }

  // 14. The request is over.
  newWindowPending = false;
  inCheck = false;
  pageClicked = false;
  LetMessagesRun();
  yieldCounter = 0;
}

void clsIEBrowser::CAllow(std::string& link) {
  auto self = shared_from_this();
  state::AppState& st = ctx_.state;
  PopupState& pop = ctx_.popup;
  platform::Platform& p = ctx_.platform;

  // 1. Did the user ask for this window?
  bool clicked = ctx_.host.MouseClick();
  if (!clicked && !pop.PopupOpenerDocument) clicked = pop.QuickDisabled;
  if (!clicked && m_shvIE && m_shvIE->typeName() == "WebBrowser") clicked = pageClicked;
  platform::WindowHandle front = 0;
  if (!pop.QuickDisabled) front = p.windows.foreground();
  pop.QuickDisabled = false;

  // 2. What it is loading.
  auto doc = m_shvIE ? m_shvIE->document() : nullptr;
  std::string site = doc ? doc->domain() : std::string();
  link = text::toLower(link);
  bool candidate = false;
  if (link.empty()) {
    link = LoadingPage;
    site = SiteOf(LoadingPage);
    if (!LoadingPage.empty()) {
      candidate = true;
    } else {
      HomePage = false;
      if (HomePageLoading != kLoadBegun && HomePageLoading != kLoadExplorer) HomePageLoading = kLoadNoAddress;
    }
  }

  // 3.
  pop.LastOpenerURL = link;

  // 4. Windows that are never examined: a local file is the user's own.
  if (!st.annoyances[state::kPopUp].enabled || !st.adControlActive || st.busy || HomePageLoading == kLoadExplorer ||
      text::startsWith(link, "file://")) {
    newWindowPending = false;
    HomePage = false;
    return;
  }
  bool haveRules = ctx_.host.AdRecordset() != nullptr;

  // 5. A window of the browser this program started itself is accepted.
  if (st.launchedBrowserPid != 0) {
    IEUtilities ie = ctx_.utilities();
    if (FindProcessWindow(ie, static_cast<platform::ProcessId>(st.launchedBrowserPid), IEhwnd) != 0) {
      if (m_shvIE && m_shvIE->readyState() > platform::kUninitialized) st.launchedBrowserPid = 0;
      return;
    }
  }
  if (!haveRules) return;

  // 6. What makes the window a candidate for closing.
  if (HomePageLoading == kLoadBegun) {
    if (!text::startsWith(link, "htt")) candidate = true;
  } else if (st.powerBlock && !link.empty() && !text::startsWith(link, "htt")) {
    candidate = true;
  }
  if (!clicked) {
    if (auto opener = pop.PopupOpenerDocument) {
      std::string rs = opener->readyState();
      if (rs != "complete" && rs != "4") candidate = true;
    }
    // Another browser frame in front of the user, or holding the keyboard focus.
    for (platform::WindowHandle w : {front, p.windows.activeWindow()})
      if (w != 0 && w != IEhwnd && text::toLower(ctx_.host.WindowClass(w)) == "ieframe") candidate = true;
    if (HomePageLoading == kLoadNoAddress) candidate = true;
  }

  // 7. The name the window is judged by.
  if (link.empty()) link = "unknown";
  if (link == "unknown") {
    if (auto opener = pop.PopupOpenerDocument) {
      std::string rs = opener->readyState();
      if (rs != "interactive" && rs != "complete") HomePageLoading = kLoadOpenerNotReady;
    }
  }
  if (startsWithAny(link, {"abo", "jav", "vbs"}) && !pop.LastPopupLink.empty()) link = pop.LastPopupLink;

  // 8. The rules, and the quick-disable key.
  std::int32_t mode = ctx_.Allowed(link, site, "", "");
  if (ctx_.host.Disable_keydown()) mode = kAllowedByRule;
  if (!candidate && LoadingPage.empty()) {
    if ((newWindowPending && st.ie6OrLater) || st.powerBlock) candidate = true;
  }
  if (mode == kAllowedByRule) HomePage = true;

  // 9. A window right after a frame finished loading elsewhere is that frame's doing.
  std::int64_t sinceFrame = p.clock.now().ms() - pop.LastNavigateTime.ms();
  if (sinceFrame < kAfterFrameNavigationMs && mode == kNoRule && !clicked) mode = kBlockedByRule;

  // 10. Close it, or let it be.
  bool strayAddress = !LoadingPage.empty() && !text::startsWith(link, LoadingPage);
  if ((strayAddress || candidate || mode == kBlockedByRule) && !HomePage && !clicked) {
    ctx_.Allowed(link, site, "Block", "");
    ShowActionStatus(state::kPopUp, m_shvIE);
    ctx_.host.CloseBrowser(m_shvIE, IEhwnd);
  } else {
    ctx_.Allowed(link, site, "Allow", "");
    pop.LastOpenerURL = link;
  }

  // 11.
  LetLoadingPage(link);
  if (!(m_shvIE && m_shvIE->readyState() == platform::kUninitialized && newWindowPending)) {
    newWindowPending = false;
    HomePage = false;
  }
}

void clsIEBrowser::ShowActionStatus(int index, const std::shared_ptr<platform::IWebBrowser>& browser) {
  if (index < 0 || index >= state::kAnnoyanceCount) return;
  state::AppState& st = ctx_.state;
  state::Annoyance& a = st.annoyances[static_cast<std::size_t>(index)];
  if (a.counter < INT32_MAX) ++a.counter;
  if (index == state::kPopUp && st.playSound) ctx_.host.PlayWavFile(st.soundPath, true);
  if (browser && st.platformClass == 2)
    browser->setStatusText(std::string(state::kAppTitle) + " action '" + a.label + " (" + std::to_string(a.counter) +
                           ") - ' Hold 'CTRL' key down to disable.");
}

}  // namespace vornex::browser
