#pragma once
// The double of the settings application. It tells every call and guards the protected commands by
// the program-wide flags as the real one does; no document is applied, a guarded change is granted
// as applyNowAnswer says, the password question answers passwordAnswer, Enable/Disable only
// inverts the enabled flag.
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
  bool toggleEnabled() override;
  bool toggleContentFilter() override;

  Report report;
  state::AppState& programState;
  // A guarded change (ApplyAll with applyNow) is refused while applyNowAnswer is false.
  bool applyNowAnswer = true;
  bool passwordAnswer = false;
  // At every ApplyAll, before its answer is decided.
  std::function<void(bool applyNow)> onApply;
};

}  // namespace vornex::doubles
