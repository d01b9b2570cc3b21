#pragma once
// The double of the cookie engine's hooks in a window's handler: it decides nothing, tells every
// call and counts the cookie walks after a page.
#include <string>

#include "browser/ICookieHooks.h"
#include "doubles/Report.h"

namespace vornex::doubles {

class CookieHooks : public browser::ICookieHooks {
 public:
  explicit CookieHooks(Report r = {}) : report(std::move(r)) {}
  void EnterSite(browser::clsIEBrowser&, const std::string& url) override { report.call("EnterSite " + url); }
  void Smart(browser::clsIEBrowser&, const std::string& url, const std::string&) override {
    report.call("Smart " + url);
  }
  void WindowClosed(platform::WindowHandle handle) override { report.call("WindowClosed " + std::to_string(handle)); }
  void CheckCookies(const std::string& pageUrl, std::string&, const std::string&) override {
    ++walks;
    report.call("CheckCookies " + pageUrl);
  }

  Report report;
  int walks = 0;
};

}  // namespace vornex::doubles
