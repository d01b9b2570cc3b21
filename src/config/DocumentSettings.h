#pragma once
// The loading half of the settings application, for the program while its configuration window is
// not there: applying a document turns each of its keys into the program-wide flags (the
// protection, the annoyances, the notifier and the options), and the tray icon and the protection
// mode follow at once through the hooks; saving saves. The access guard and the guarded commands
// are those of NullSettingsApplication: with nothing that could verify a password, a protected
// command is refused unless the password was given already.
#include <string>

#include "config/ISettingsApplication.h"
#include "config/SettingsFlags.h"
#include "state/AppState.h"
#include "store/clsXMLCol.h"

namespace vornex::config {

class DocumentSettings : public NullSettingsApplication {
 public:
  DocumentSettings(state::AppState& state, store::clsXMLCol& documents, SettingHooks hooks)
      : NullSettingsApplication(state, documents), state_(state), documents_(documents), hooks_(std::move(hooks)) {}

  // Every open document but `stats` (name empty) or the named one, each saved after it was applied
  // when save is asked. No change here is guarded, so none is refused.
  bool ApplyAll(bool applyNow, const std::string& name, bool save) override;
  // Applies and saves as asked, then lets the protection mode follow.
  void SaveSettings(const std::string& name, bool save) override;

 private:
  state::AppState& state_;
  store::clsXMLCol& documents_;
  SettingHooks hooks_;
};

}  // namespace vornex::config
