// The main window and the configuration window: opening it behind its guard, closing it, and
// telling it of a change.
#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "shell/ReentryMark.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"
#include "shell/frmMMHelpers.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"

namespace vornex::shell {
using platform::MenuItem;
using platform::WindowHandle;
using namespace frmMMHelpers;

bool frmMM::isVisible() const { return config_ && config_->IsVisible(); }

void frmMM::UnloadConfigurationWindow() {
  if (std::shared_ptr<config::IConfigWindow> config = config_) config->Unload();
}

void frmMM::CloseConfigurationAndWait() {
  m_bCloseActiveForm = true;
  StartEvent();
  // The tick that releases it cannot come while this runs inside a tick: after a few seconds the
  // window is released here instead of waiting for ever.
  // Another request may be served first and leave the timer stopped: it is started again on every
  // round (only when stopped, since starting a running timer would put its tick off again).
  for (int i = 0; i < 300 && isVisible(); ++i) {
    if (!tmrEvent_->enabled()) StartEvent();
    p_.loop.sleepPumping(10);
  }
  if (isVisible()) {
    m_bCloseActiveForm = false;
    ReleaseConfigWindow();
  }
}

void frmMM::Change_command(const std::string& text) {
  std::shared_ptr<config::IConfigWindow> config = config_;
  if (!config) return;
  p_.windows.sendText(config->TargetHwnd(), config::encodeChannelMessage(txtUserName_, {"True", text}));
}

void frmMM::OpenConfiguration(const std::string& page) {
  AppState& s = program_.State();
  s.passwordGiven = false;
  store::clsXMLdom* options = program_.Documents().GetXMLDoc("options");
  if (options && options->value("home_page_lock") != "-1") options->value("home_page", program_.StartPage());
  // This desktop shows no busy cursor for the moment it takes.
  if (!program_.Settings().CheckAccess(kMnuConfigure, "Configure Ad Vornex")) return;
  s.passwordGiven = true;
  if (!config_) {
    s.passwordGiven = false;
    config_ = program_.ConfigWindows().Create();
  }
  if (std::shared_ptr<config::IConfigWindow> config = config_) {
    PumpingCall showing(pumpingCalls_);
    config->Show(page);
  }
  program_.VornMode();
}

}  // namespace vornex::shell
