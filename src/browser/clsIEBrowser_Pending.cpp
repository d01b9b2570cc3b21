// Interim definitions of handler members whose own file is not written yet (see clsIEBrowser.h).
// Each does what the program can do without its part: nothing is decided and nothing is walked.
// Whoever writes a member's own file deletes its definition here.
#include "browser/clsIEBrowser.h"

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

}  // namespace vornex::browser
