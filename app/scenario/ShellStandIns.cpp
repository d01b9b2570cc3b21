#include "scenario/ShellStandIns.h"

#include "common/Text.h"
#include "config/SettingsFlags.h"
#include "shell/frmMM.h"
#include "store/XmlDoc.h"

namespace vornex::scenario {
using platform::WindowHandle;

ShellStandIns::ShellStandIns(sim::SimDesktop& desk, sim::SimProcess& process, shell::basMain& program)
    : trackers({nullptr, [&desk](const std::string& s, const std::string& t) { desk.transcript().line(s, t); }}),
      notifierLink(program),
      notifier(process.platform(), program.State(), notifierLink),
      cleaning(trackers.report),
      configWindows(trackers.report, &process.platform().windows),
      about(trackers.report, &process.platform().windows),
      settings(trackers.report, program.State()),
      programTrackers(desk, program, trackers),
      loginDialogs(desk, program),
      desk_(desk),
      process_(process),
      program_(program) {
  // The tracker tracks the top-level windows of class "IEFrame": each is a browser window.
  trackers.activeBrowsers = [this] {
    auto& w = desk_.windows();
    std::string list;
    for (WindowHandle h : w.topLevel()) {
      const auto* win = w.find(h);
      if (win && text::iequals(win->spec.className, "IEFrame"))
        list += (list.empty() ? ";" : "") + std::to_string(h) + ";";
    }
    return list;
  };
  trackers.onCloseBrowser = [this](const std::string& key) {
    ++program_.State().cleanedItems;
    process_.platform().windows.postClose(static_cast<WindowHandle>(text::toInt32Or0(key)));
  };

  cleaning.pause = [this](const std::string& resumeText) { return pauseRun(resumeText); };
  cleaning.onTempFolder = [this] {
    // A completed run stamps its time.
    if (store::clsXMLdom* options = program_.Documents().GetXMLDoc("options"))
      options->value("lastcleantemp", desk_.clock().now().toGeneralText());
    if (shell::frmMM* frm = program_.MainWindow()) frm->tmrTempCleanTag = "0";
    say("cleaning", "temp folder cleaned");
  };

  settings.applyDocuments = [this](const std::string& name, bool save) { applyDocuments(name, save); };
  settings.saveSettings = [this](const std::string& name, bool save) {
    if (settings.refuseNext) {
      settings.refuseNext = false;
      say("settings", "a guarded change was refused");
    } else {
      applyDocuments(name, save);
    }
    auto& st = program_.State();
    if (st.busy) return;
    if (!st.showNotifier) notifier.CloseNotifier();
    st.appliedModeLabel.clear();
    program_.VornMode();
  };
  settings.askPassword = [this](const std::string& text) { return askPassword(text); };
  settings.toggleEnabled = [this] { return toggleEnabled(); };
  settings.toggleContentFilter = [this] { return toggleContentFilter(); };
}

bool ShellStandIns::pauseRun(const std::string& resumeText) {
  if (!pauseNext) return false;
  pauseNext = false;
  program_.State().resumeItemText = resumeText;
  if (shell::frmMM* frm = program_.MainWindow()) {
    frm->tmrTempCleanTag = "1";
    frm->tmrTempClean().setEnabled(true);
  }
  say("cleaning", "paused: the user is active");
  return true;
}

void ShellStandIns::applyDocuments(const std::string& name, bool save) {
  config::SettingHooks hooks{[this] { program_.AddTrayIcon(true); }, [this] { program_.VornMode(); }};
  auto& col = program_.Documents();
  for (const auto& [docName, doc] : col.cXML()) {
    if (docName == "stats" || (!name.empty() && name != docName)) continue;
    config::ApplyDocumentFlags(program_.State(), docName, xmlDocGetRootElement(doc), hooks);
    if (save) col.GetXMLDoc(docName)->Save();
    // Applying the protection settings leaves the cleaning timer running exactly when temp-folder
    // cleaning is on; a named `options` stands for the whole walk here.
    if (docName == "passwordcontrol" || name == "options")
      if (shell::frmMM* frm = program_.MainWindow(); frm && !frm->Unloaded())
        frm->tmrTempClean().setEnabled(program_.State().tempFolderCleaning);
  }
}

bool ShellStandIns::askPassword(const std::string& text) {
  auto& st = program_.State();
  if (st.passwordGiven) return true;
  if (st.loginDialogOpen) return false;
  st.loginDialogOpen = true;
  std::string reason = text::replaceAll(text, "&", "");
  auto answer =
      process_.platform().dialogs.messageBox({"Password Protect - Ad Vornex", "Password Required to " + reason,
                                              platform::MsgButtons::OKCancel, platform::MsgIcon::None, 1});
  st.loginDialogOpen = false;
  st.passwordGiven = answer == platform::MsgAnswer::OK;
  say("settings", "password " + std::string(st.passwordGiven ? "given" : "refused"));
  return st.passwordGiven;
}

bool ShellStandIns::toggleEnabled() {
  auto& st = program_.State();
  if (!st.ie6OrLater) {
    process_.platform().dialogs.messageBox(
        {state::kAppTitle,
         "Internet Explorer 6 or higher is required and will also protect your pc. \n"
         "Please click on the Windows Update to install.",
         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 0});
    return false;
  }
  if (!settings.CheckAccess(state::kMnuDisable, "Enable/Disable")) return false;
  st.appliedModeLabel.clear();
  st.enabled = !st.enabled;
  st.adControlActive = st.enabled;
  if (store::clsXMLdom* configure = program_.Documents().GetXMLDoc("configure"))
    configure->value("enabled", st.enabled ? "-1" : "0");
  shell::frmMM* frm = program_.MainWindow();
  if (frm && !frm->isVisible()) frm->StartEvent();
  return true;
}

bool ShellStandIns::toggleContentFilter() {
  if (!settings.CheckAccess(state::kMnuOffending, "Offending Content Control")) return false;
  auto& st = program_.State();
  st.blockOffendingContent = !st.blockOffendingContent;
  if (shell::frmMM* frm = program_.MainWindow())
    frm->Change_command(std::string("cc,") + (st.showContentControl ? "True" : "False"));
  return true;
}

}  // namespace vornex::scenario
