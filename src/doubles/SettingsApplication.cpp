#include "doubles/SettingsApplication.h"

namespace vornex::doubles {

bool SettingsApplication::ApplyAll(bool applyNow, const std::string& name, bool save) {
  report.call("ApplyAll " + yes(applyNow) + " '" + name + "' " + yes(save));
  report.show("settings", "ApplyAll(" + yes(applyNow) + ", " + quoted(name) + ", " + yes(save) + ")");
  if (onApply) onApply(applyNow);
  if (applyNow && (refuseNext || !applyNowAnswer)) {
    refuseNext = false;
    report.show("settings", "a guarded change was refused");
    return false;
  }
  if (applyDocuments) applyDocuments(name, save);
  return true;
}

void SettingsApplication::SaveSettings(const std::string& name, bool save) {
  report.call("SaveSettings '" + name + "' " + yes(save));
  report.show("settings", "SaveSettings(" + quoted(name) + ", " + yes(save) + ")");
  if (saveSettings) saveSettings(name, save);
}

bool SettingsApplication::CheckAccess(int index, const std::string& title) {
  report.call("CheckAccess " + std::to_string(index) + " " + title);
  if (!programState.passwordProtection || index < 0 || index >= state::kProtectedCommandCount ||
      !programState.protectedCommands[static_cast<std::size_t>(index)])
    return true;
  return AskPassword("access " + title);
}

bool SettingsApplication::AskPassword(const std::string& text) {
  report.call("AskPassword " + text);
  return askPassword ? askPassword(text) : passwordAnswer;
}

bool SettingsApplication::CheckPassword() {
  report.call("CheckPassword");
  return !programState.passwordProtection || AskPassword("");
}

bool SettingsApplication::ToggleEnabled() {
  report.call("ToggleEnabled");
  report.show("settings", "Enable/Disable");
  if (toggleEnabled) return toggleEnabled();
  programState.enabled = !programState.enabled;
  return true;
}

bool SettingsApplication::ToggleContentFilter() {
  report.call("ToggleContentFilter");
  report.show("settings", "Offending Content Control");
  return toggleContentFilter ? toggleContentFilter() : true;
}

}  // namespace vornex::doubles
