#pragma once
// The cookie engine's hooks in a window's handler: entering a site (secure sites get their
// cookies back), a login form being posted (its site's empty cookies are allowed), a window
// closing, and the walk over the cookie store after a page. EnterSite and Smart read and write the
// handler's fields (secureHost, smartSite, lastDocumentUrl), so they are given the handler. Until
// the engine is built the program connects NullCookieHooks, which decides nothing.
#include <string>

#include "platform/Types.h"

namespace vornex::browser {

class clsIEBrowser;

class ICookieHooks {
 public:
  virtual ~ICookieHooks() = default;
  virtual void EnterSite(clsIEBrowser& handler, const std::string& url) = 0;
  virtual void Smart(clsIEBrowser& handler, const std::string& url, const std::string& postData) = 0;
  virtual void WindowClosed(platform::WindowHandle handle) = 0;
  // smartSite: the window's field, cleared once the walk has used it.
  virtual void CheckCookies(const std::string& pageUrl, std::string& smartSite, const std::string& pageDomain) = 0;
};

class NullCookieHooks : public ICookieHooks {
 public:
  void EnterSite(clsIEBrowser&, const std::string&) override {}
  void Smart(clsIEBrowser&, const std::string&, const std::string&) override {}
  void WindowClosed(platform::WindowHandle) override {}
  void CheckCookies(const std::string&, std::string&, const std::string&) override {}
};

}  // namespace vornex::browser
