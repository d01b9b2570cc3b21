#include "scenario/ShellStandIns.h"

#include "common/Text.h"
#include "shell/frmMM.h"
#include "store/XmlDoc.h"

namespace vornex::scenario {
using platform::WindowHandle;

// Members are built in declaration order, so trackers, and with it trackers.report, exists before
// the parts that are handed that report.
ShellStandIns::ShellStandIns(sim::SimDesktop& desk, sim::SimProcess& process, shell::basMain& program)
    : trackers({nullptr, [&desk](const std::string& s, const std::string& t) { desk.transcript().line(s, t); }}),
      notifierLink(program),
      notifier(process.platform(), program.State(), notifierLink),
      cleaning(trackers.report),
      configWindows(trackers.report, &process.platform().windows),
      about(trackers.report, &process.platform().windows),
      settings(desk, program),
      password(trackers.report),
      programTrackers(desk, program, trackers),
      loginDialogs(trackers.report),
      desk_(desk),
      process_(process),
      program_(program) {
  // An OK is a login at that moment.
  loginDialogs.onAnswer = [this](bool ok) {
    // Cancel changes nothing; OK sets both times to the same clock reading.
    if (!ok) return;
    auto& st = program_.State();
    const DateTime now = program_.Platform().clock.now();
    st.loginTime = now;
    st.lastClickTime = now;
  };
  password.ask = [this](const std::string& menu) {
    auto answer =
        process_.platform().dialogs.messageBox({"Password Protect - Ad Vornex", "Password Required to " + menu,
                                                platform::MsgButtons::OKCancel, platform::MsgIcon::None, 1});
    return answer == platform::MsgAnswer::OK;
  };
  cleaning.pause = [this](const std::string& resumeText) { return pauseRun(resumeText); };
  // Each step is skipped when its target is missing: no options document, or no main window.
  cleaning.onTempFolder = [this] {
    // A completed run stamps its time.
    if (store::clsXMLdom* options = program_.Documents().GetXMLDoc("options"))
      options->value("lastcleantemp", desk_.clock().now().toGeneralText());
    if (shell::frmMM* frm = program_.MainWindow()) frm->tmrTempCleanTag = "0";
    say("cleaning", "temp folder cleaned");
  };
}

// One-shot. Unarmed, it returns false and the run goes on. Armed, it clears the mark, keeps
// resumeText in the program state, sets the countdown tag to "1" (onTempFolder sets "0") and
// enables the clean timer.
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

bool ProgramSettings::ApplyAll(bool applyNow, const std::string& name, bool save) {
  say("ApplyAll(" + doubles::yes(applyNow) + ", " + doubles::quoted(name) + ", " + doubles::yes(save) + ")");
  bool ok = link_.ApplyAll(applyNow, name, save);
  // The call's own line is written first, so a refusal line always follows it.
  if (!ok) say("a guarded change was refused");
  return ok;
}

void ProgramSettings::SaveSettings(const std::string& name, bool save) {
  say("SaveSettings(" + doubles::quoted(name) + ", " + doubles::yes(save) + ")");
  link_.SaveSettings(name, save);
}

bool ProgramSettings::toggleEnabled() {
  say("Enable/Disable");
  return link_.toggleEnabled();
}

bool ProgramSettings::toggleContentFilter() {
  say("Offending Content Control");
  return link_.toggleContentFilter();
}

}  // namespace vornex::scenario
