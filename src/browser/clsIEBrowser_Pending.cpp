// Interim definitions of handler members whose own file is not written yet (see clsIEBrowser.h).
// Each does what the program can do without its part: nothing is decided and nothing is walked.
// Whoever writes a member's own file deletes its definition here.
#include "browser/clsIEBrowser.h"

#include <algorithm>

#include "browser/basAddress.h"
#include "common/Text.h"

namespace vornex::browser {

// --- Page walk: pages are not walked yet. ------------------------------------------------------

void clsIEBrowser::DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& /*pDisp*/, const std::string& /*url*/) {}
void clsIEBrowser::ProcessDocument(const platform::DocumentPtr& /*target*/, bool /*keepStatus*/, bool /*evenWhileLoading*/) {
  filterPending = false;
}
void clsIEBrowser::RemoveFlash(const platform::DocumentPtr& /*document*/) {}
void clsIEBrowser::CheckFlashObject(const platform::ElementPtr& /*element*/) {}
void clsIEBrowser::CheckAdNetworkScripts(const platform::DocumentPtr& /*document*/) {}

bool clsIEBrowser::IsSameSite(const std::string& address) {
  auto noSlash = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '/'), s.end());
    return s;
  };
  platform::DocumentPtr doc = m_shvIE ? m_shvIE->document() : nullptr;
  std::string a = noSlash(HostOf(address, false));
  std::string b = noSlash(HostOf(doc ? doc->domain() : std::string(), false));
  if (a.size() > b.size()) std::swap(a, b);
  return text::endsWith(b, a);
}

void clsIEBrowser::YieldToMessages() {
  if (yieldCounter > 10 || ctx_.platform.input.inputPending()) {
    LetMessagesRun();
    yieldCounter = 0;
  }
  yieldCounter += 1;
}

}  // namespace vornex::browser
