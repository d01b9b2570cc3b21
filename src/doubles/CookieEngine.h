#pragma once
// The double of the cookie engine: it tells every cache walk it was asked for.
#include <functional>
#include <string>

#include "cookies/ICookieEngine.h"
#include "doubles/Report.h"

namespace vornex::doubles {

class CookieEngine : public cookies::ICookieEngine {
 public:
  explicit CookieEngine(Report r) : report(std::move(r)) {}
  void ScanCache(bool cookieMode, const std::string& pageUrl, const std::string& smartSite,
                 const std::string& pageDomain, bool visitMode) override {
    std::string call = "ScanCache(" + yes(cookieMode) + "," + quoted(pageUrl) + "," + quoted(smartSite) + "," +
                       quoted(pageDomain) + "," + yes(visitMode) + ")";
    report.call(call);
    report.show("cookies", call);
  }
  Report report;
};

}  // namespace vornex::doubles
