#pragma once
// The settings application: what makes the settings documents take effect, and the guarded
// commands that the tray menu, the notifier menu and the configuration pages share.
//
// Applying a document turns each of its keys into the program-wide flags. Without applyNow (the
// documents are being loaded) a key only sets its flag; with applyNow (the user applied a change)
// a changed key that needs a guarded command runs that command, so the password is asked as the
// tray menu would ask it, and a refusal of `enabled`, `crunch_cookies` or
// `block_offending_content` stops the walk there.
//
// What the settings reach of the program around them (the tray icon, the protection mode, the main
// window's timers and configuration window, the start-at-login entry, the browser's start page, the
// cookies) goes through the host's hooks; a hook left empty does nothing.
#include <functional>
#include <string>
#include <string_view>

#include "cleaning/ICleaning.h"
#include "config/ISettingsApplication.h"
#include "config/SettingsFlags.h"
#include "notifier/INotifier.h"
#include "password/IPasswordDialog.h"
#include "platform/Platform.h"
#include "state/AppState.h"
#include "store/clsXMLCol.h"

namespace vornex::config {

struct SettingsHost {
  // The parts the settings use; an empty one stands for a part that is not there.
  std::function<notifier::INotifier&()> notifier;
  std::function<password::IPasswordDialog&()> password;
  std::function<cleaning::ICleaning&()> cleaning;

  std::function<void(bool force)> addTrayIcon;
  std::function<void()> vornMode;
  // The main window: its idle-cleaning timer (running or not) and countdown, whether its
  // configuration window is open, its event timer, the "cc" command to the configuration window,
  // whether configuration commands are being processed now, dropping the pending configuration
  // commands, and opening the configuration window on a page.
  std::function<void(bool running)> setIdleTimer;
  std::function<void(const std::string& count)> setIdleCountdown;
  std::function<bool()> configurationOpen;
  std::function<void()> startEvent;
  std::function<void(const std::string& text)> changeCommand;
  std::function<bool()> processingConfigurationCommands;
  std::function<void()> dropPendingConfigurationCommands;
  std::function<void(const std::string& page)> openConfiguration;
  // The start-at-login entry made (on) or removed (off).
  std::function<void(bool on)> startOnBoot;
  // The browser's start page, read and set.
  std::function<std::string()> startPage;
  std::function<void(const std::string& url)> setStartPage;
  // The browser's play-animations and script-debugger settings ("yes" / "no"), and its script
  // error dialog.
  std::function<std::string()> playAnimations;
  std::function<void(const std::string& value)> setPlayAnimations;
  std::function<std::string()> scriptDebugger;
  std::function<void(const std::string& value)> setScriptDebugger;
  std::function<void(const std::string& value)> setErrorDialog;
  // The Messenger service: whether it starts automatically, and switching it (which tells the
  // user that a restart is needed).
  std::function<bool()> messengerEnabled;
  std::function<void(bool enable)> setMessenger;
  // A per-user value of the settings store (section "Settings"), or the default.
  std::function<std::string(const std::string& key, const std::string& defaultValue)> readSetting;
  // The crunch-cookies warning; it switches crunching on itself when the user confirms. False (or
  // no hook) when none can be shown: crunching then goes on at once.
  std::function<bool()> showCookieWarning;
};

class SettingsApplication : public ISettingsApplication {
 public:
  SettingsApplication(state::AppState& state, store::clsXMLCol& documents, platform::Platform& platform,
                      SettingsHost host);

  bool ApplyAll(bool applyNow, const std::string& name, bool save) override;
  void SaveSettings(const std::string& name, bool save) override;
  bool CheckAccess(int index, const std::string& title) override;
  bool AskPassword(const std::string& text) override;
  bool CheckPassword() override;
  bool toggleEnabled() override;
  bool toggleContentFilter() override;

  // One key of one document; false only when the guarded command of `enabled`, `crunch_cookies`
  // or `block_offending_content` was refused.
  bool ApplySetting(std::string_view key, std::string_view value, bool applyNow, std::string_view document);
  // The open document of this name; false when a guarded change was refused.
  bool ApplyDocument(const std::string& name, bool applyNow);
  // Switches cookie crunching on or off ("Crunch Cookies").
  bool ChangeCrunch();
  // Inverts the enable flag of one annoyance kind (guarded by its label).
  bool toggleAnnoyance(int index);
  // Saves every open document.
  void SaveAll();

 private:
  bool walk(xmlNode* node, bool applyNow, std::string_view document);
  void afterPasswordKey();
  notifier::INotifier* notifier();
  SettingHooks flagHooks();

  state::AppState& state_;
  store::clsXMLCol& documents_;
  platform::Platform& p_;
  SettingsHost host_;
};

}  // namespace vornex::config
