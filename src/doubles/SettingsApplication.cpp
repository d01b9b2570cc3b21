/*
 * The settings double answers guarded questions from the program-wide flags and two fixed answers.
 * ApplyAll lets onApply run first, then refuses only an apply-now change while applyNowAnswer is
 * false. CheckAccess and CheckPassword ask AskPassword only when the flags guard the command or
 * turn on password protection.
 */
#include "doubles/SettingsApplication.h"

namespace vornex::doubles {

bool SettingsApplication::ApplyAll(bool applyNow, const std::string& name, bool save) {
  report.call("ApplyAll " + yes(applyNow) + " '" + name + "' " + yes(save));
  report.show("settings", "ApplyAll(" + yes(applyNow) + ", " + quoted(name) + ", " + yes(save) + ")");
  if (onApply) onApply(applyNow);
  if (applyNow && !applyNowAnswer) {
    report.show("settings", "a guarded change was refused");
    return false;
  }
  return true;
}

void SettingsApplication::SaveSettings(const std::string& name, bool save) {
  report.call("SaveSettings '" + name + "' " + yes(save));
  report.show("settings", "SaveSettings(" + quoted(name) + ", " + yes(save) + ")");
}

bool SettingsApplication::CheckAccess(int index, const std::string& title) {
  report.call("CheckAccess " + std::to_string(index) + " " + title);
  // An unguarded command is granted without asking; a guarded one asks with the text "access "
  // plus the title, so the call log shows both entries.
  return !config::commandIsGuarded(programState, index) || AskPassword("access " + title);
}

bool SettingsApplication::AskPassword(const std::string& text) {
  report.call("AskPassword " + text);
  return passwordAnswer;
}

bool SettingsApplication::CheckPassword() {
  report.call("CheckPassword");
  // With protection off the answer is true and no AskPassword entry is logged.
  return !programState.passwordProtection || AskPassword("");
}

bool SettingsApplication::toggleEnabled() {
  report.call("toggleEnabled");
  report.show("settings", "Enable/Disable");
  // The flag is flipped in the shared program state, so later guard checks read the new value.
  programState.enabled = !programState.enabled;
  return true;
}

bool SettingsApplication::toggleContentFilter() {
  report.call("toggleContentFilter");
  report.show("settings", "Offending Content Control");
  return true;
}

}  // namespace vornex::doubles
