#pragma once
// What the shell asks of the settings application: turning the documents into the program's
// flags (at start-up, without guarded commands; on Apply, with them), saving, the access guard of
// protected commands and the guarded commands of the tray menu.
#include <string>

#include "state/AppState.h"
#include "store/clsXMLCol.h"

namespace vornex::config {

// Whether the protected command of this index asks for the password: password protection is on and
// the command's flag is set. An index outside the table guards nothing.
inline bool commandIsGuarded(const state::AppState& state, int index) {
  return state.passwordProtection && index >= 0 && index < state::kProtectedCommandCount &&
         state.protectedCommands[static_cast<std::size_t>(index)];
}

class ISettingsApplication {
 public:
  virtual ~ISettingsApplication() = default;
  // Applies every open document but `stats` (name empty) or the named one; with save each is
  // saved after it was applied. False when a guarded change was refused (the walk stops there).
  virtual bool ApplyAll(bool applyNow, const std::string& name, bool save) = 0;
  // Applies with applyNow and saves as asked, then refreshes the notifier and the mode.
  virtual void SaveSettings(const std::string& name, bool save) = 0;
  // True when the command is not protected, else the answer of AskPassword("access " + title).
  virtual bool CheckAccess(int index, const std::string& title) = 0;
  // True at once while the password-given mark is set; otherwise the password dialog's answer.
  virtual bool AskPassword(const std::string& text) = 0;
  // True when protection is off, else AskPassword with no text.
  virtual bool CheckPassword() = 0;
  // The guarded "Enable/Disable" command; false when refused or impossible.
  virtual bool toggleEnabled() = 0;
  // The guarded "Offending Content Control" command.
  virtual bool toggleContentFilter() = 0;
};

// Where no settings application is present: the documents change no flag and no command runs.
// Saving still saves, and the access guard still guards: with nothing that could verify a
// password, a protected command is refused unless the password was given already.
class NullSettingsApplication : public ISettingsApplication {
 public:
  NullSettingsApplication(state::AppState& state, store::clsXMLCol& documents) : state_(state), documents_(documents) {}

  bool ApplyAll(bool, const std::string& name, bool save) override {
    if (!save) return true;
    for (const char* n : store::kDocumentNames) {
      if (std::string(n) == "stats" || (!name.empty() && name != n)) continue;
      if (store::clsXMLdom* d = documents_.GetXMLDoc(n)) d->Save();
    }
    return true;
  }
  void SaveSettings(const std::string& name, bool save) override { ApplyAll(true, name, save); }
  bool CheckAccess(int index, const std::string& title) override {
    return !commandIsGuarded(state_, index) || AskPassword("access " + title);
  }
  bool AskPassword(const std::string&) override { return state_.passwordGiven; }
  bool CheckPassword() override { return !state_.passwordProtection || AskPassword(""); }
  bool toggleEnabled() override { return false; }
  bool toggleContentFilter() override { return false; }

 private:
  state::AppState& state_;
  store::clsXMLCol& documents_;
};

}  // namespace vornex::config
