#pragma once
// Everything a window's handler and the tracker reach: the platform, the program state, the
// program's services, the shared pop-up state and lists, and the hooks into the cookie engine,
// the content filter and navigation guard, and the password dialog.
#include "browser/IBrowserHost.h"
#include "browser/ICookieHooks.h"
#include "browser/INavigationGuard.h"
#include "browser/PopupState.h"
#include "browser/TrackerLists.h"
#include "browser/basIE_Allowed.h"
#include "browser/basIE_Utilities.h"
#include "password/ILoginDialog.h"
#include "platform/Platform.h"
#include "state/AppState.h"

namespace vornex::browser {

// One per tracker, shared by it and its handlers (a handler whose event is still running when the
// tracker goes keeps it alive). The services it names outlive every tracker.
struct BrowserContext {
  BrowserContext(platform::Platform& p, state::AppState& s, IBrowserHost& h, INavigationGuard& g, ICookieHooks& c,
                 password::ILoginDialogFactory& l)
      : platform(p), state(s), host(h), guard(g), cookies(c), logins(l), popup(s.lastClickTime) {}
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  platform::Platform& platform;
  state::AppState& state;
  IBrowserHost& host;
  INavigationGuard& guard;
  ICookieHooks& cookies;
  password::ILoginDialogFactory& logins;
  // The pop-up state and the tracker's lists: one copy, shared by every handler.
  PopupState popup;
  TrackerLists lists;

  // The ad-control decision over the program's recordset (none open: no rule, nothing learned).
  std::int32_t Allowed(const std::string& link, const std::string& site, std::string action, const std::string& type) {
    AdControl ad{host.AdRecordset(), state, platform.clock, host.Notifier()};
    return browser::Allowed(ad, link, site, action, type);
  }
  // The browser utilities (start page, window title, script-debugger settings).
  IEUtilities utilities() {
    return IEUtilities{platform, state, [this] { return host.MouseClick(); }};
  }
};

}  // namespace vornex::browser
