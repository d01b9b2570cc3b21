#pragma once
// The program-wide flags and counters: one object, owned by the shell for the whole run and
// handed by reference to the subsystems that read or change them. One name each. It sits below
// browser, config and shell so that each of them can read it without reaching up.
#include <array>
#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "common/Text.h"

#include "store/AppData.h"
#include "store/SettingsRoot.h"

namespace vornex::state {

inline constexpr const char* kAppTitle = store::kAppTitle.data();
inline constexpr const char* kMainCaption = "Ad Vornex - Internet Protection Program";

// The eight annoyance kinds, in the order used everywhere (index 0 to 7).
enum AnnoyanceIndex : int { kPopUp = 0, kFlash, kFloat, kTimer, kDialog, kMsgBox, kWebBug, k3rdAct, kAnnoyanceCount };

// The commands that password protection can guard (the `passwordcontrol` keys beginning "mnu_").
enum ProtectedCommand : int {
  kMnuOptions = 0,
  kMnuAdControl,
  kMnuCookieControl,
  kMnuOffending,  // `mnu_offendingsites` and `mnu_offendingwords`
  kMnuExit,
  kMnuDisable,
  kMnuUpdate,
  kMnuStats,
  kMnuConfigure,
  kProtectedCommandCount
};

// The `passwordcontrol` key of each protected command; `mnu_offendingwords` also guards
// kMnuOffending.
inline constexpr const char* kProtectedCommandKeys[kProtectedCommandCount] = {
    "mnu_options", "mnu_adcontrol", "mnu_cookiecontrol", "mnu_offendingsites", "mnu_exit",
    "mnu_disable", "mnu_update",    "mnu_stats",         "mnu_configure"};
inline constexpr const char* kOffendingWordsKey = "mnu_offendingwords";

struct Annoyance {
  std::string key;    // the `type` value of ad rules: "PopUp", "Flash", ...
  std::string label;  // menu text; lower-cased with "_" for blanks it is the counter tag in `stats`
  bool enabled = false;
  std::int32_t counter = 0;
};

struct AppState {
  // Start-up and shut-down.
  bool enabled = false;            // the whole protection is on (`configure` / `enabled`)
  bool adControlActive = false;    // ad blocking is active
  bool starting = false;           // from the start of Main until its last step
  bool busy = false;               // reloading settings, connecting the tracker, shutting down
  bool firstRun = false;           // "RunInstall" was missing
  bool ie6OrLater = false;         // the browser's major version is 6 or more
  bool cleaning = false;           // a cleaning step is running
  std::string browserVersion;      // read once at start-up
  std::string soundPath;           // the program's sound file, or empty
  std::string pendingCommandLine;  // kept until the first timer tick has handled it
  std::string appliedModeLabel;    // "Enable" or "Disable": what VornMode last applied
  bool vornModeRunning = false;    // VornMode runs once at a time
  std::string vendorWebSite;       // the vendor's web-site name
  std::string productWebSite;      // the product's web-site name
  std::array<Annoyance, kAnnoyanceCount> annoyances;
  std::int32_t crunchedCookies = 0;          // `crunch_cookies`
  std::int32_t blockedOffendingContent = 0;  // `block_offending_content`

  // System.
  int platformClass = 2;             // 2 = NT 5.0 or later, 1 = 9x family, 0 = older NT
  std::string versionText;           // platform id, major and minor joined by "."
  std::string userName;              // login name, "anyuser", or `passwordcontrol`/`username` once applied
  store::SettingsRoot settingsRoot;  // chosen settings root, root-writable and installed-for-all-users marks

  // Options applied from the documents.
  bool crunchCookies = false;          // `configure` / `crunch_cookies`: crunch the cookies of sites without a rule
  bool showInTray = true;              // the tray switch ("SystemTray", then `show_in_tray`)
  bool zeroCounters = false;           // `zero_counters`: the counters go back to 0 at exit
  bool playSound = false;              // `play_sound`
  bool showContentControl = false;     // `show_content_control`: the tray menu offers "Offending Control"
  bool powerBlock = false;             // `power_block`
  bool blockOffendingContent = false;  // `configure` / `block_offending_content`
  bool askWhatToDo = false;            // `ask_what_to_do`: the first-party cookie question
  bool tempFolderCleaning = false;     // `enable_tempfolder_cleaning`
  std::int32_t tempFolderIntervalMinutes = 0;  // `tempfolder_interval` (hours) in minutes
  bool cookieListChanged = false;              // a cell of the cookie page was edited
  std::string homePage;                        // `home_page`: the start page to keep
  bool homePageLock = false;                   // `home_page_lock`: the browser's start page is set back to homePage
  std::string scriptDebuggerWanted = "yes";    // from `disable_script_errors`: "yes" when on, "no" when off
  bool historyLinks = false;                   // `history_links`: the history is cleaned (also when browsing ends)
  bool smartAllow = true;                      // `smart_allow`: empty cookies of a login are allowed automatically
  std::int32_t minutesAllow1stParty = 0;       // `minutes_allow_1st_party`: how long a first-party cookie is allowed
  std::int32_t maxCrunchedSites = 0;           // `max_crunched_sites`: crunched cookie rules kept at the most
  bool sendRecycleBin = false;                 // `send_recyclebin`: cleaned temp-folder files go to the trash
  // The cleaning choices of `options` (what a cleaning run takes; `history_links` above is one too).
  bool cookieControlAll = false;        // `cookie_control_all`: every cookie rule goes back to the defaults
  bool cookieControlCrunched = false;   // `cookie_control_crunched`: the crunched cookie rules go
  bool adControlAutoRules = false;      // `ad_control_auto_rules`: the learned ad rules go
  bool temporaryInternetFiles = false;  // `temporary_internet_files`: the browser's cache
  bool addressBar = false;              // `address_bar`: the typed addresses
  bool searchCompanion = false;         // `search_companion`: the search history

  // Notifier.
  bool showNotifier = false;
  bool showCleaning = false;
  bool pauseRequest = false;
  std::int32_t cleanedItems = 0;
  std::string resumeItemText;

  // Password protection.
  bool passwordProtection = false;                               // `pcenable`
  std::array<bool, kProtectedCommandCount> protectedCommands{};  // the "mnu_" keys
  bool loginDialogOpen = false;
  bool passwordRequired = false;
  bool passwordGiven = false;
  DateTime loginTime;                      // the last successful login
  bool expInternet = true;                 // `exp_internet`: browser windows and web addresses ask
  bool expWindows = false;                 // `exp_windows`: file-manager windows and local addresses ask
  bool expInactivity = false;              // `exp_inactivity`
  std::int32_t expInactivityMinutes = 30;  // `exp_inactivity_minutes`
  std::int32_t expWhen = 1;           // `exp_when`: 0 the only shell window, 1 a window with nothing loaded, 2 none
  std::int32_t expEveryMinutes = 30;  // `exp_every_minutes`
  bool dwnBlock = false;              // `dwn_block`: downloads of the listed types wait for the password
  // `dwn_ext` normalised (see DownloadExtensions.h): "exe,zip,arj,rar,lzh,vbs,js,bat".
  std::string downloadExtensions = "exe,zip,arj,rar,lzh,vbs,js,bat";

  // Browser windows.
  std::int64_t launchedBrowserPid = 0;
  // The rich-media ad network whose Flash the page walk takes out: its name as its pages mention
  // it, and the domain its files come from ("AdNetworkName", "AdNetworkDomain" in the settings
  // store's "Settings" section; these values when missing).
  std::string adNetworkName = "pointroll";
  std::string adNetworkDomain = "pointroll.com";
  DateTime lastClickTime;  // the last user activity

  // Tray menu.
  bool exitRequested = false;  // "Exit" was chosen; the next timer tick ends the program

  // Main window.
  bool settingsSaving = false;
};

// An annoyance's counter tag in `stats` (and its key in `configure`): the label in lower case with
// "_" for every blank ("Stop Popup Ads" -> "stop_popup_ads").
inline std::string counterTag(const std::string& label) { return text::replaceAll(text::toLower(label), " ", "_"); }

// Fills the keys and labels of the annoyance table, in their fixed order.
inline void fillAnnoyanceTable(AppState& s) {
  static constexpr const char* kKeys[kAnnoyanceCount] = {"PopUp",  "Flash",  "Float",  "Timer",
                                                         "Dialog", "MsgBox", "WebBug", "3rdAct"};
  static constexpr const char* kLabels[kAnnoyanceCount] = {
      "Stop Popup Ads",     "Stop Flash Ads",  "Stop Floating Ads", "Cancel Timer Ads",
      "Stop DialogBox Ads", "Stop MsgBox Ads", "Remove Web Bugs",   "Cancel 3rd Party Activity Ads"};
  for (int i = 0; i < kAnnoyanceCount; ++i) {
    s.annoyances[static_cast<std::size_t>(i)].key = kKeys[i];
    s.annoyances[static_cast<std::size_t>(i)].label = kLabels[i];
  }
}

}  // namespace vornex::state
