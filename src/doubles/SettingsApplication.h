#pragma once
// The double of the settings application. It tells every call and guards the protected commands by
// the program-wide flags as the real one does; what applying, saving, the password question and the
// guarded commands do is left to hooks (a unit test sets answers, the scenario runner applies the
// documents to the running program). Without hooks: every change is granted, no document is
// applied, the password question answers passwordAnswer.
#include <functional>
#include <string>

#include "config/ISettingsApplication.h"
#include "doubles/Report.h"
#include "state/AppState.h"

namespace vornex::doubles {

class SettingsApplication : public config::ISettingsApplication {
 public:
  SettingsApplication(Report r, state::AppState& s) : report(std::move(r)), programState(s) {}
  bool ApplyAll(bool applyNow, const std::string& name, bool save) override;
  void SaveSettings(const std::string& name, bool save) override;
  bool CheckAccess(int index, const std::string& title) override;
  bool AskPassword(const std::string& text) override;
  bool CheckPassword() override;
  bool ToggleEnabled() override;
  bool ToggleContentFilter() override;

  Report report;
  state::AppState& programState;
  // A guarded change (ApplyAll with applyNow) is refused: every time while applyNowAnswer is
  // false, once after refuseNext is set.
  bool applyNowAnswer = true;
  bool refuseNext = false;
  bool passwordAnswer = false;
  // At every ApplyAll, before its answer is decided.
  std::function<void(bool applyNow)> onApply;
  // Applies the documents (name empty: every one) when the change is granted.
  std::function<void(const std::string& name, bool save)> applyDocuments;
  std::function<void(const std::string& name, bool save)> saveSettings;
  std::function<bool(const std::string& text)> askPassword;
  std::function<bool()> toggleEnabled, toggleContentFilter;
};

}  // namespace vornex::doubles
