#pragma once
// The offending-content filter and the password's navigation guard, as the window's handler calls
// them: before a navigation (Cancel, GuardNavigation) and on a loaded page (CheckContent). They
// read and write the handler's own fields (requestReason, pendingNavigation, unlockedUrl), so each
// is given the handler. Until the filter is built the program connects NullNavigationGuard, which
// refuses and holds nothing.
#include <string>

#include "platform/IHtml.h"

namespace vornex::browser {

class clsIEBrowser;

class INavigationGuard {
 public:
  virtual ~INavigationGuard() = default;
  // True: refuse the navigation for its content.
  virtual bool Cancel(clsIEBrowser& handler, const std::string& url) = 0;
  // True: the navigation was stopped and held for the password.
  virtual bool GuardNavigation(clsIEBrowser& handler, const std::string& url, const std::string& flags,
                               const std::string& targetFrame, const std::string& postData,
                               const std::string& headers) = 0;
  virtual void CheckContent(clsIEBrowser& handler, const platform::DocumentPtr& document) = 0;
};

class NullNavigationGuard : public INavigationGuard {
 public:
  bool Cancel(clsIEBrowser&, const std::string&) override { return false; }
  bool GuardNavigation(clsIEBrowser&, const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return false;
  }
  void CheckContent(clsIEBrowser&, const platform::DocumentPtr&) override {}
};

}  // namespace vornex::browser
