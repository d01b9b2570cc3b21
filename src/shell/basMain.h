#pragma once
// The program: its entry Main, the loading of every setting into the long-lived stores, the reset
// to installation defaults, switching the protection on and off (VornMode), the tray icon's state,
// the counters, and the orderly shut-down that writes everything back. One object per run owns the
// program-wide state, the document store, the four long-lived recordsets, the settings store, the
// system services, the tracker of the browser windows and the hidden main window.
//
// The parts built elsewhere (tracker, notifier, cleaning, configuration and about windows, settings
// application, password dialog) are reached through their interfaces; a part that is not connected
// is absent, and the program behaves as its absence means.
#include <memory>
#include <string>

#include "browser/IBrowserTracker.h"
#include "browser/ICookieHooks.h"
#include "browser/INavigationGuard.h"
#include "browser/basIE_Utilities.h"
#include "browser/clsIEcollection.h"
#include "cleaning/ICleaning.h"
#include "config/IAboutWindow.h"
#include "config/IConfigWindow.h"
#include "config/ISettingsApplication.h"
#include "notifier/INotifier.h"
#include "password/ILoginDialog.h"
#include "password/IPasswordDialog.h"
#include "platform/Platform.h"
#include "shell/BrowserHost.h"
#include "shell/StateNames.h"
#include "shell/basSystem.h"
#include "shell/clsSystemTray.h"
#include "store/MRegistry.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::shell {

class frmMM;

// The program's version, as the updater and the about window show it.
inline constexpr int kVersionMajor = VORNEX_VERSION_MAJOR;
inline constexpr int kVersionMinor = VORNEX_VERSION_MINOR;
inline constexpr int kVersionRevision = VORNEX_VERSION_REVISION;

// The tray icon's states: the number of the icon and of its text.
inline constexpr int kTrayEnabled = 101;
inline constexpr int kTrayDisabled = 102;
inline constexpr int kTrayActive = 103;
inline constexpr int kTrayPowerBlock = 104;
inline constexpr const char* kFileDescription = "AD Vornex - Internet Privacy / Protection";

// The parts connected to the program; a null member is a part that is not there.
struct ProgramParts {
  browser::IBrowserTrackerFactory* trackers = nullptr;
  notifier::INotifier* notifier = nullptr;
  cleaning::ICleaning* cleaning = nullptr;
  config::IConfigWindowFactory* configWindows = nullptr;
  config::IAboutWindow* about = nullptr;
  config::ISettingsApplication* settings = nullptr;
  password::IPasswordDialog* password = nullptr;
  // The hooks of the browser windows' handlers into the content filter and navigation guard, the
  // cookie engine and the browser-side password dialog.
  browser::INavigationGuard* navigationGuard = nullptr;
  browser::ICookieHooks* cookieHooks = nullptr;
  password::ILoginDialogFactory* loginDialogs = nullptr;
};

class basMain {
 public:
  basMain(platform::Platform& platform, std::string commandLine);
  ~basMain();
  basMain(const basMain&) = delete;
  basMain& operator=(const basMain&) = delete;

  // Before Main.
  void Connect(const ProgramParts& parts);

  // The entry: single-instance check, settings, timers. Returns with the program running (or
  // ended, see Ended).
  void Main();
  // (Re)loads every document, applies the settings, opens the four recordsets.
  void LoadSettings(bool useDefaults);
  void InitSettings(bool useDefaults);
  // The interactive reset to installation defaults; true when it was done.
  bool ResetToDefaults();
  // Applies the enabled flag: starts or drops the tracker, then refreshes the tray icon.
  void VornMode();
  // Shows the tray icon's state; unless force, only when it changed.
  void AddTrayIcon(bool force);
  // Copies the counters into `stats` (in memory); with zero they go back to 0 first.
  void Save_Counters(bool zero);
  // Releases a long-lived recordset; with a filter text it is first saved over all its records.
  void rsFiles_SaveDestroy(std::unique_ptr<store::clsXMLrecordset>& recordset, const std::string& filter);
  void FreeComLibraries();
  void TrimMemory();
  // The main window's close request: timers stop, windows go, counters and documents are written,
  // the tray icon and the stores are released.
  void ShutDown();
  // The process ends with this exit code (the main window has unloaded).
  void End(int exitCode);

  // 101 Enabled, 102 Disabled, 103 Enabled (Active), 104 Power Block Enabled.
  int TrayState() const;
  static std::string TrayStateText(int state);
  static std::string TrayTip(int state);
  // The number before the first "." of a version text; 0 when there is none.
  static int BrowserMajorVersion(const std::string& version);
  // The counter tag in `stats` of an annoyance label: lower case, blanks as "_".
  static std::string CounterTag(const std::string& label);
  // The browser's start page.
  std::string StartPage();

  AppState& State() { return state_; }
  const AppState& State() const { return state_; }
  store::clsXMLCol& Documents() { return col_; }
  store::MRegistry& Registry() { return reg_; }
  basSystem& System() { return sys_; }
  platform::Platform& Platform() { return p_; }
  frmMM* MainWindow() { return frm_.get(); }
  browser::IBrowserTracker* Tracker() { return tracker_.get(); }
  // A share in the tracker, for a call that lets window messages run: a close served meanwhile
  // drops the program's share, not the object the call is running in.
  std::shared_ptr<browser::IBrowserTracker> TrackerShare() { return tracker_; }
  clsSystemTray* Tray() { return tray_.get(); }
  store::clsXMLrecordset* rsCookieControl() { return rsCookie_.get(); }
  store::clsXMLrecordset* rsAdControl() { return rsAd_.get(); }
  store::clsXMLrecordset* rsOffendingWords() { return rsWords_.get(); }
  store::clsXMLrecordset* rsOffendingSites() { return rsSites_.get(); }
  const std::string& CommandLine() const { return commandLine_; }
  bool ExitRefused() const { return exitRefused_; }
  bool Ended() const { return ended_; }
  int ExitCode() const { return exitCode_; }

  // The connected parts, or what stands for an absent one.
  browser::IBrowserTrackerFactory& Trackers() { return parts_.trackers ? *parts_.trackers : *browserTrackers_; }
  // The tracker of the shell's browser windows over this program's services.
  browser::IBrowserTrackerFactory& BrowserTrackers() { return *browserTrackers_; }
  browser::IBrowserHost& Host() { return browserHost_; }
  browser::INavigationGuard& NavigationGuard() { return parts_.navigationGuard ? *parts_.navigationGuard : nullGuard_; }
  browser::ICookieHooks& CookieHooks() { return parts_.cookieHooks ? *parts_.cookieHooks : nullCookies_; }
  password::ILoginDialogFactory& LoginDialogs() { return parts_.loginDialogs ? *parts_.loginDialogs : noLogins_; }
  notifier::INotifier& Notifier() { return parts_.notifier ? *parts_.notifier : nullNotifier_; }
  cleaning::ICleaning& Cleaning() { return parts_.cleaning ? *parts_.cleaning : nullCleaning_; }
  config::IConfigWindowFactory& ConfigWindows() {
    return parts_.configWindows ? *parts_.configWindows : noConfigWindows_;
  }
  config::IAboutWindow& About() { return parts_.about ? *parts_.about : nullAbout_; }
  config::ISettingsApplication& Settings() { return parts_.settings ? *parts_.settings : nullSettings_; }
  password::IPasswordDialog& Password() { return parts_.password ? *parts_.password : nullPassword_; }

 private:
  // The password protection as the stored `passwordcontrol` file sets it, read before the
  // settings are loaded (for the exit check of a "quit" start and the reset at start-up).
  void ReadStoredProtection();
  bool ExitAllowed();
  browser::IEUtilities BrowserUtilities();
  void ReadBrowserVersion();
  // The rich-media ad network the page walk looks for ("AdNetworkName", "AdNetworkDomain" in
  // "Settings"); the built-in values stay where none is stored.
  void ReadAdNetwork();
  std::unique_ptr<store::clsXMLrecordset> OpenRecordset(const char* name);

  platform::Platform& p_;
  std::string commandLine_;
  AppState state_;
  store::MRegistry reg_;
  basSystem sys_;
  store::clsXMLCol col_;

  ProgramParts parts_;
  browser::NullNavigationGuard nullGuard_;
  browser::NullCookieHooks nullCookies_;
  password::NoLoginDialogFactory noLogins_;
  BrowserHost browserHost_{*this};
  // Made afresh by Connect, over the hooks connected then.
  std::unique_ptr<browser::IBrowserTrackerFactory> browserTrackers_;
  notifier::NullNotifier nullNotifier_;
  cleaning::NullCleaning nullCleaning_;
  config::NoConfigWindowFactory noConfigWindows_;
  config::NullAboutWindow nullAbout_;
  config::NullSettingsApplication nullSettings_;
  password::NullPasswordDialog nullPassword_;

  // Declared after the store, so they go before it.
  std::unique_ptr<store::clsXMLrecordset> rsCookie_, rsAd_, rsWords_, rsSites_;
  std::shared_ptr<browser::IBrowserTracker> tracker_;
  std::unique_ptr<clsSystemTray> tray_;
  int lastTrayState_ = -1;
  bool reAddingIcon_ = false;
  bool exitRefused_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
  // Last, so that it goes first.
  std::unique_ptr<frmMM> frm_;
};

}  // namespace vornex::shell
