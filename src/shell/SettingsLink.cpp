/*
 * Builds the settings application's host, a table of callbacks that reach into the program each
 * time they are called, through a captured reference, so they see parts connected later and the
 * main window's current state. Callbacks that touch the main window do nothing when it is absent,
 * and several also do nothing when it has unloaded. Each browser setting builds a fresh
 * IEUtilities over the program's platform, state and mouse-click service, then reads or writes
 * through it.
 */
#include "shell/SettingsLink.h"

#include <stdexcept>

#include "browser/basIE_Utilities.h"
#include "common/ErrorLog.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"

namespace vornex::shell {

namespace {

constexpr const char* kModule = "SettingsLink";

// Every lambda captures the program by reference, so the host must not outlive it.
config::SettingsHost hostOf(basMain& program) {
  config::SettingsHost h;
  h.notifier = [&program]() -> notifier::INotifier& { return program.Notifier(); };
  h.password = [&program]() -> password::IPasswordDialog& { return program.Password(); };
  h.cleaning = [&program]() -> cleaning::ICleaning& { return program.Cleaning(); };
  h.addTrayIcon = [&program](bool force) { program.AddTrayIcon(force); };
  h.vornMode = [&program] { program.VornMode(); };
  // The timer is switched only on a loaded window, but the countdown tag below is set on any
  // existing window.
  h.setIdleTimer = [&program](bool running) {
    if (frmMM* frm = program.MainWindow(); frm && !frm->Unloaded()) frm->tmrTempClean().setEnabled(running);
  };
  h.setIdleCountdown = [&program](const std::string& count) {
    if (frmMM* frm = program.MainWindow()) frm->tmrTempCleanTag = count;
  };
  h.configurationOpen = [&program] {
    frmMM* frm = program.MainWindow();
    return frm && frm->isVisible();
  };
  h.startEvent = [&program] {
    if (frmMM* frm = program.MainWindow(); frm && !frm->Unloaded()) frm->StartEvent();
  };
  h.changeCommand = [&program](const std::string& text) {
    if (frmMM* frm = program.MainWindow()) frm->Change_command(text);
  };
  // True only while the main window's display form is "qdx"; false when there is no window.
  h.processingConfigurationCommands = [&program] {
    frmMM* frm = program.MainWindow();
    return frm && frm->m_sDisplayForm == "qdx";
  };
  h.dropPendingConfigurationCommands = [&program] {
    if (frmMM* frm = program.MainWindow()) frm->m_sQdxCmd.clear();
  };
  h.openConfiguration = [&program](const std::string& page) {
    if (frmMM* frm = program.MainWindow(); frm && !frm->Unloaded()) frm->OpenConfiguration(page);
  };
  // Switching on creates the start shortcut to the program folder; switching off deletes it from
  // the common or the per-user startup folder, as installedForAllUsers says.
  h.startOnBoot = [&program](bool on) {
    AppState& s = program.State();
    basSystem& sys = program.System();
    if (on) {
      sys.CreateStartShortcut(program.Platform().folders.programFolder(), kAppTitle);
    } else {
      sys.DeleteStartShortcut(kAppTitle,
                              s.settingsRoot.installedForAllUsers ? platform::kCommonStartup : platform::kStartup);
    }
  };
  h.startPage = [&program] { return program.StartPage(); };
  // This lambda is copied into each browser callback below; every call makes a new IEUtilities
  // rather than keeping one.
  auto browserUtilities = [&program] {
    return browser::IEUtilities{program.Platform(), program.State(),
                                [&program] { return program.System().MouseClick(); }};
  };
  h.playAnimations = [browserUtilities] {
    auto ie = browserUtilities();
    return browser::GetPlayAnimations(ie);
  };
  h.setPlayAnimations = [browserUtilities](const std::string& value) {
    auto ie = browserUtilities();
    // The handle starts at 0 and is dropped after the call, so whatever the setter stores there
    // goes unused.
    platform::WindowHandle notified = 0;
    browser::SetPlayAnimations(ie, value, notified);
  };
  h.scriptDebugger = [browserUtilities] {
    auto ie = browserUtilities();
    return browser::GetScriptDebugger(ie);
  };
  h.setScriptDebugger = [browserUtilities](const std::string& value) {
    auto ie = browserUtilities();
    platform::WindowHandle notified = 0;
    browser::SetScriptDebugger(ie, value, notified);
  };
  h.setErrorDialog = [browserUtilities](const std::string& value) {
    auto ie = browserUtilities();
    platform::WindowHandle notified = 0;
    browser::SetErrorDialog(ie, value, notified);
  };
  h.messengerEnabled = [&program] { return program.System().MessengerEnabled(); };
  h.setMessenger = [&program](bool enable) { program.System().MessengerSet(enable); };
  h.setStartPage = [browserUtilities](const std::string& url) {
    auto ie = browserUtilities();
    browser::SetStartPage(ie, url);
  };
  h.showCookieWarning = [&program] { return program.About().ShowCookieWarning(); };
  // A failing read is logged under the key and answered with the caller's default, so the
  // exception never reaches the settings application.
  h.readSetting = [&program](const std::string& key, const std::string& defaultValue) {
    try {
      return program.Registry().ReadSetting(kAppTitle, "Settings", key, defaultValue, false);
    } catch (const std::exception& e) {
      reportError("ReadSetting", kModule, key + ": " + e.what());
      return defaultValue;
    }
  };
  return h;
}

}  // namespace

// hostOf runs before the base is built, so the program's state, documents and platform must
// already exist, as basMain's members do by then.
SettingsLink::SettingsLink(basMain& program)
    : config::SettingsApplication(program.State(), program.Documents(), program.Platform(), hostOf(program)) {}

}  // namespace vornex::shell
