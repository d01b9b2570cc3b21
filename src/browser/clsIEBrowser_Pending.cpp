// Interim definitions of handler members whose own file is not written yet (see clsIEBrowser.h).
// Each does what the program can do without its part: nothing is decided and nothing is walked.
// Whoever writes a member's own file deletes its definition here.
#include "browser/clsIEBrowser.h"

#include <algorithm>

#include "browser/basAddress.h"
#include "common/Text.h"

namespace vornex::browser {

// --- Pop-up decision: no request is judged yet; every new window opens. -----------------------

void clsIEBrowser::NewWindow2(platform::NewWindow2Args& /*args*/) {}

void clsIEBrowser::CAllow(std::string& /*link*/) {
  newWindowPending = false;
  HomePage = false;
}

void clsIEBrowser::ShowActionStatus(int index, const std::shared_ptr<platform::IWebBrowser>& browser) {
  if (index < 0 || index >= state::kAnnoyanceCount) return;
  auto& row = ctx_.state.annoyances[static_cast<std::size_t>(index)];
  row.counter += 1;
  if (index == state::kPopUp && ctx_.state.playSound) ctx_.host.PlayWavFile(ctx_.state.soundPath, true);
  if (browser && ctx_.state.platformClass == 2)
    browser->setStatusText(std::string(state::kAppTitle) + " action '" + row.label + " (" + std::to_string(row.counter) +
                           ") - ' Hold 'CTRL' key down to disable.");
}

// --- Page walk: pages are not walked yet. ------------------------------------------------------

void clsIEBrowser::DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& /*pDisp*/, const std::string& /*url*/) {}
void clsIEBrowser::ProcessDocument(const platform::DocumentPtr& /*target*/, bool /*keepStatus*/, bool /*evenWhileLoading*/) {
  filterPending = false;
}
void clsIEBrowser::RemoveFlash(const platform::DocumentPtr& /*document*/) {}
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
