#pragma once
// The double of the content filter and navigation guard: it tells every call and keeps the
// addresses of the documents it was asked to check. It refuses and holds nothing unless a test
// gives it the rule to (refuse, hold); a hold rule may use the handler as the real guard does.
#include <functional>
#include <string>
#include <vector>

#include "browser/INavigationGuard.h"
#include "doubles/Report.h"
#include "platform/IHtml.h"

namespace vornex::doubles {

class NavigationGuard : public browser::INavigationGuard {
 public:
  explicit NavigationGuard(Report r = {}) : report(std::move(r)) {}
  bool Cancel(browser::clsIEBrowser&, const std::string& url) override {
    report.call("Cancel " + url);
    return refuse && refuse(url);
  }
  bool GuardNavigation(browser::clsIEBrowser& handler, const std::string& url, const std::string& flags,
                       const std::string& targetFrame, const std::string& postData,
                       const std::string& headers) override {
    report.call("GuardNavigation " + url);
    return hold && hold(handler, url, flags, targetFrame, postData, headers);
  }
  void CheckContent(browser::clsIEBrowser&, const platform::DocumentPtr& document) override {
    checked.push_back(document ? document->locationHref() : std::string("(none)"));
    report.call("CheckContent " + checked.back());
  }

  Report report;
  std::function<bool(const std::string& url)> refuse;
  std::function<bool(browser::clsIEBrowser& handler, const std::string& url, const std::string& flags,
                     const std::string& targetFrame, const std::string& postData, const std::string& headers)>
      hold;
  std::vector<std::string> checked;
};

}  // namespace vornex::doubles
