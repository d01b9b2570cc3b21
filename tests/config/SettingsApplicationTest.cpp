// The settings application: documents into flags, the guarded keys of an Apply, the access guard
// and the guarded commands.
#include "config/SettingsApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doubles/Cleaning.h"
#include "doubles/Notifier.h"
#include "doubles/PasswordDialog.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"

namespace vornex::config {
namespace {

using state::AppState;

// A simulated desktop, state, a settings store and recording doubles, with a host whose callbacks
// only count calls or set fields here, so each test reads what SettingsApplication asked of its
// host.
struct SettingsApplicationTest : ::testing::Test {
  sim::SimDesktop desk;
  // Declared after desk so the desktop exists before the process is created from it.
  sim::SimProcess& process = desk.createProcess("");
  AppState st;
  std::unique_ptr<store::clsXMLCol> col;
  doubles::CallLog log;
  doubles::Notifier notifier{{&log, nullptr}};
  doubles::PasswordDialog password{{&log, nullptr}};
  doubles::Cleaning cleaning{{&log, nullptr}};
  int modeCalls = 0, eventStarts = 0;
  bool idleTimer = false, configurationOpen = false, fromConfiguration = false;
  std::string sentToConfiguration, browserStartPage = "http://start.example/";
  std::string animations = "yes", debugger = "no", errorDialog = "yes";
  bool messengerAutomatic = false;
  int messengerChanges = 0;
  std::unique_ptr<SettingsApplication> settings;

  // Resets every field it uses, so a test can call it again to start each case fresh.
  void SetUp() override {
    st = AppState{};
    log.clear();
    state::fillAnnoyanceTable(st);
    st.ie6OrLater = true;
    // The store opens its documents from the simulated files before SettingsApplication is built,
    // since it reads its keys from them.
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    SettingsHost h;
    h.notifier = [this]() -> notifier::INotifier& { return notifier; };
    h.password = [this]() -> password::IPasswordDialog& { return password; };
    h.cleaning = [this]() -> cleaning::ICleaning& { return cleaning; };
    h.vornMode = [this] { ++modeCalls; };
    h.setIdleTimer = [this](bool on) { idleTimer = on; };
    h.configurationOpen = [this] { return configurationOpen; };
    h.startEvent = [this] { ++eventStarts; };
    h.changeCommand = [this](const std::string& t) { sentToConfiguration = t; };
    h.processingConfigurationCommands = [this] { return fromConfiguration; };
    h.startPage = [this] { return browserStartPage; };
    h.setStartPage = [this](const std::string& url) { browserStartPage = url; };
    h.playAnimations = [this] { return animations; };
    h.setPlayAnimations = [this](const std::string& v) { animations = v; };
    h.scriptDebugger = [this] { return debugger; };
    h.setScriptDebugger = [this](const std::string& v) { debugger = v; };
    h.setErrorDialog = [this](const std::string& v) { errorDialog = v; };
    h.messengerEnabled = [this] { return messengerAutomatic; };
    h.setMessenger = [this](bool enable) {
      messengerAutomatic = enable;
      ++messengerChanges;
    };
    // Set before construction; one test later sets 1 to stand for a system family with no
    // messenger service.
    st.platformClass = 2;
    settings = std::make_unique<SettingsApplication>(st, *col, process.platform(), std::move(h));
    // As at start-up: the flags follow the documents.
    settings->ApplyAll(false, "", false);
    // The start-up apply is cleared out of the counters and the log, so each test sees only its
    // own effects.
    modeCalls = eventStarts = 0;
    log.clear();
  }
  // Changes the document in memory only; nothing reaches the state until an ApplyAll.
  void set(const char* document, const char* key, const char* value) { col->GetXMLDoc(document)->value(key, value); }
  // Password protection on, with the protected-command flag of this key on or off.
  void protect(const char* key, bool on) {
    set("passwordcontrol", "pcenable", "-1");
    set("passwordcontrol", key, on ? "-1" : "0");
    // Applying only the passwordcontrol document makes the protection active without touching the
    // other documents.
    settings->ApplyAll(false, "passwordcontrol", false);
  }
  // Entries must match exactly, so "password ask " with its trailing blank is a different entry
  // from "password ask access Exit".
  bool logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  // Indexes the table by the kind constants; SetUp filled it with fillAnnoyanceTable.
  state::Annoyance& kind(int i) { return st.annoyances[static_cast<std::size_t>(i)]; }
};

TEST_F(SettingsApplicationTest, LoadingSetsFlagsWithoutAskingAndSkipsStats) {
  // The switch is protected, yet the load below sets enabled without asking.
  protect("mnu_disable", true);
  st.enabled = false;
  set("configure", "enabled", "-1");
  set("configure", "stop_flash_ads", "-1");
  set("options", "tempfolder_interval", "1.5");
  set("options", "enable_tempfolder_cleaning", "-1");
  set("stats", "show_ad_notifier", "-1");  // not a settings document: never applied
  st.showNotifier = false;
  set("options", "show_ad_notifier", "0");
  // A first argument of false is a load, not an Apply: guarded commands are not run.
  EXPECT_TRUE(settings->ApplyAll(false, "", false));
  EXPECT_TRUE(st.enabled);
  EXPECT_TRUE(kind(state::kFlash).enabled);
  // The interval is read in hours: 1.5 × 60 gives 90 minutes.
  EXPECT_EQ(st.tempFolderIntervalMinutes, 90);
  EXPECT_TRUE(idleTimer) << "the idle-cleaning timer follows temp-folder cleaning";
  // The stats document's -1 is never read, so the options document's 0 decides.
  EXPECT_FALSE(st.showNotifier);
  EXPECT_FALSE(logged("password ask access Enable/Disable")) << "loading runs no guarded command";
  // vornMode runs once, for the protection the load brings.
  EXPECT_EQ(modeCalls, 1) << "the loaded protection is applied";
}

TEST_F(SettingsApplicationTest, AnApplyAsksForAGuardedAnnoyanceOnlyWhenItsCommandIsProtected) {
  struct Case {
    bool protectedStats, answer, flashAfter;
    const char* why;
  } cases[] = {
      {false, false, true, "not protected: switched without a password"},
      {true, true, true, "protected and given"},
      {true, false, false, "protected and refused: the kind keeps its flag"},
  };
  for (const auto& c : cases) {
    // SetUp again gives each case a fresh store, state and log.
    SetUp();
    protect("mnu_stats", c.protectedStats);
    set("configure", "stop_flash_ads", "-1");
    set("configure", "crunch_cookies", "-1");  // after the Flash key, guarded by its own command
    // What the password double answers when it is asked.
    password.modalAnswer = c.answer;
    log.clear();
    // A refused annoyance returns true: only that kind is skipped.
    EXPECT_TRUE(settings->ApplyAll(true, "configure", false)) << c.why << ": an annoyance never stops the walk";
    EXPECT_EQ(kind(state::kFlash).enabled, c.flashAfter) << c.why;
    EXPECT_TRUE(st.crunchCookies) << c.why << ": the keys after it still apply";
    EXPECT_EQ(logged("password ask access Stop Flash Ads"), c.protectedStats) << c.why;
    // What is saved and loaded again after the Apply is what was granted.
    EXPECT_EQ(col->GetXMLDoc("configure")->value("stop_flash_ads"), c.flashAfter ? "-1" : "0") << c.why;
  }
}

TEST_F(SettingsApplicationTest, ARefusedProtectionSwitchStopsTheWalkThere) {
  ASSERT_TRUE(st.enabled);
  protect("mnu_disable", true);
  set("configure", "enabled", "0");
  set("configure", "crunch_cookies", "-1");  // after `enabled` in the document
  password.modalAnswer = false;
  // An Apply over every document, named by an empty string, returns false when the protection
  // switch is refused.
  EXPECT_FALSE(settings->ApplyAll(true, "", false));
  EXPECT_TRUE(st.enabled);
  EXPECT_FALSE(st.crunchCookies) << "keys after the refused one are not applied";
  // The document keeps the unapplied 0, so the next Apply below tries the same change again.
  EXPECT_EQ(col->GetXMLDoc("configure")->value("enabled"), "0") << "the change stays in memory";

  // Given, the same Apply switches the protection off and saves it in the document.
  st.passwordGiven = false;
  // With the mark cleared the password is asked again, and this time given.
  password.modalAnswer = true;
  // As if the command came from the configuration window.
  fromConfiguration = true;
  EXPECT_TRUE(settings->ApplyAll(true, "configure", false));
  EXPECT_FALSE(st.enabled);
  // Switching the program off also ends its ad control.
  EXPECT_FALSE(st.adControlActive);
  EXPECT_TRUE(st.crunchCookies);
}

TEST_F(SettingsApplicationTest, ThePasswordIsAskedOnceAndNotWhileTheDialogIsOpen) {
  protect("mnu_exit", true);
  password.modalAnswer = true;
  // The label "E&xit" is logged as "access Exit".
  EXPECT_TRUE(settings->CheckAccess(state::kMnuExit, "E&xit"));
  EXPECT_TRUE(logged("password ask access Exit")) << "every & is removed";
  log.clear();
  // After one success passwordGiven is set, so the second check asks nothing.
  EXPECT_TRUE(settings->CheckAccess(state::kMnuExit, "Exit")) << "the given mark answers";
  EXPECT_TRUE(log.empty());

  st.passwordGiven = false;
  st.loginDialogOpen = true;
  // While the login dialog is open AskPassword refuses at once, without asking.
  EXPECT_FALSE(settings->AskPassword("access Exit"));
  EXPECT_TRUE(log.empty());
  st.loginDialogOpen = false;
  password.modalAnswer = false;
  // CheckPassword asks with an empty context, and a refusal leaves both flags off.
  EXPECT_FALSE(settings->CheckPassword());
  EXPECT_TRUE(logged("password ask "));
  EXPECT_FALSE(st.passwordGiven);
  EXPECT_FALSE(st.loginDialogOpen);

  // With protection off every check passes without asking.
  st.passwordProtection = false;
  EXPECT_TRUE(settings->CheckPassword());
  EXPECT_TRUE(settings->CheckAccess(state::kMnuExit, "Exit"));
}

TEST_F(SettingsApplicationTest, EnableDisableNeedsBrowser6) {
  st.ie6OrLater = false;
  // The queued OK answers the message box that toggleEnabled shows, so the call returns.
  desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, "OK"});
  EXPECT_FALSE(settings->toggleEnabled());
  EXPECT_TRUE(st.enabled);
  // The message is matched literally, with its backslash and n as two characters.
  EXPECT_NE(desk.transcript().text().find("Internet Explorer 6 or higher is required and will also protect your pc. "
                                          "\\nPlease click on the Windows Update to install."),
            std::string::npos)
      << desk.transcript().text();
}

TEST_F(SettingsApplicationTest, EnableDisableSwitchesSavesTheStateAndRefreshesTheTray) {
  ASSERT_TRUE(st.enabled);
  st.appliedModeLabel = "Enable";
  // Switching off saves "0" in the configure document, runs vornMode once and starts the event
  // once.
  EXPECT_TRUE(settings->toggleEnabled());
  EXPECT_FALSE(st.enabled);
  EXPECT_FALSE(st.adControlActive);
  EXPECT_EQ(col->GetXMLDoc("configure")->value("enabled"), "0");
  EXPECT_EQ(modeCalls, 1);
  EXPECT_EQ(eventStarts, 1);
  configurationOpen = true;
  // With the configuration window open, switching on saves "-1" but starts no event.
  EXPECT_TRUE(settings->toggleEnabled());
  EXPECT_TRUE(st.enabled);
  EXPECT_EQ(col->GetXMLDoc("configure")->value("enabled"), "-1");
  EXPECT_EQ(eventStarts, 1) << "the open configuration window refreshes the tray itself";
}

TEST_F(SettingsApplicationTest, TheContentFilterToggleTellsTheConfigurationWindow) {
  st.showContentControl = true;
  // Turning the filter on also sends "cc,True" to the configuration window.
  EXPECT_TRUE(settings->toggleContentFilter());
  EXPECT_TRUE(st.blockOffendingContent);
  EXPECT_EQ(sentToConfiguration, "cc,True");
  protect("mnu_offendingsites", true);
  password.modalAnswer = false;
  // Protected and refused: false, and the filter stays as it was.
  EXPECT_FALSE(settings->toggleContentFilter());
  EXPECT_TRUE(st.blockOffendingContent);
}

TEST_F(SettingsApplicationTest, SavingAppliesThenClosesTheNotifierAndAppliesTheModeUnlessBusy) {
  set("options", "show_ad_notifier", "0");
  st.busy = true;
  st.appliedModeLabel = "Disable";
  st.cookieListChanged = true;
  // While busy the save leaves the cookie-list mark, the notifier and the applied mode label
  // untouched.
  settings->SaveSettings("", true);
  EXPECT_TRUE(st.cookieListChanged) << "the configuration window's save reads it afterwards";
  EXPECT_FALSE(logged("CloseNotifier"));
  EXPECT_EQ(st.appliedModeLabel, "Disable");
  st.busy = false;
  // Not busy: the notifier closes, the label is cleared and vornMode runs once.
  settings->SaveSettings("options", false);
  EXPECT_TRUE(logged("CloseNotifier"));
  EXPECT_TRUE(st.appliedModeLabel.empty());
  EXPECT_EQ(modeCalls, 1);
  // Saved: a fresh store reads the change from the file.
  store::clsXMLCol again(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
  // A second store over the same simulated files reads the saved value, so it reached the file and
  // not just memory.
  again.OpenAll(false);
  EXPECT_EQ(again.GetXMLDoc("options")->value("show_ad_notifier"), "0");
}

TEST_F(SettingsApplicationTest, CrunchingFromTheConfigurationCleansAtOnceWithProgress) {
  fromConfiguration = true;
  set("configure", "crunch_cookies", "-1");
  EXPECT_TRUE(settings->ApplyAll(true, "configure", false));
  EXPECT_TRUE(st.crunchCookies);
  // Switched on from the configuration window, cookies are cleaned at once behind a progress
  // display.
  EXPECT_TRUE(logged("BeginProgress Cleaning cookies..."));
  EXPECT_TRUE(logged("CleanCookies true"));
  EXPECT_FALSE(st.busy) << "the busy flag gets its old value back";
  // Off again: no cleaning; a paused cookie step is forgotten.
  st.resumeItemText = "Cookies";
  // Cleared so the second Apply's entries stand alone.
  log.clear();
  set("configure", "crunch_cookies", "0");
  settings->ApplyAll(true, "configure", false);
  EXPECT_FALSE(st.crunchCookies);
  // Switching off forgets a paused cookie step as well.
  EXPECT_TRUE(st.resumeItemText.empty());
  EXPECT_FALSE(logged("CleanCookies true"));
}

TEST_F(SettingsApplicationTest, EveryOptionKeyReachesItsFlag) {
  // Each key from off to on (or to a number) and back; any other key of the document changes nothing.
  struct Case {
    const char* key;
    const char* on;
    const char* off;
    std::function<std::int64_t(const AppState&)> flag;
    std::int64_t whenOn, whenOff;
  };
  // b and n turn a member pointer into a reader giving int64, so bool and int flags share one
  // table column.
  auto b = [](bool AppState::*m) { return [m](const AppState& s) -> std::int64_t { return s.*m; }; };
  auto n = [](std::int32_t AppState::*m) { return [m](const AppState& s) -> std::int64_t { return s.*m; }; };
  const std::vector<Case> cases = {
      {"show_ad_notifier", "-1", "0", b(&AppState::showNotifier), 1, 0},
      {"show_cleaning_notifier", "True", "0", b(&AppState::showCleaning), 1, 0},
      {"zero_counters", "-1", "0", b(&AppState::zeroCounters), 1, 0},
      {"play_sound", "-1", "False", b(&AppState::playSound), 1, 0},
      {"show_content_control", "-1", "0", b(&AppState::showContentControl), 1, 0},
      {"power_block", "-1", "0", b(&AppState::powerBlock), 1, 0},
      {"cookie_control_all", "-1", "0", b(&AppState::cookieControlAll), 1, 0},
      {"cookie_control_crunched", "-1", "0", b(&AppState::cookieControlCrunched), 1, 0},
      {"ad_control_auto_rules", "-1", "0", b(&AppState::adControlAutoRules), 1, 0},
      {"temporary_internet_files", "-1", "0", b(&AppState::temporaryInternetFiles), 1, 0},
      {"address_bar", "-1", "0", b(&AppState::addressBar), 1, 0},
      {"history_links", "-1", "0", b(&AppState::historyLinks), 1, 0},
      {"search_companion", "-1", "0", b(&AppState::searchCompanion), 1, 0},
      {"smart_allow", "-1", "0", b(&AppState::smartAllow), 1, 0},
      {"ask_what_to_do", "-1", "0", b(&AppState::askWhatToDo), 1, 0},
      {"minutes_allow_1st_party", "45", "", n(&AppState::minutesAllow1stParty), 45, 0},
      {"max_crunched_sites", "250", "not a number", n(&AppState::maxCrunchedSites), 250, 0},
      {"enable_tempfolder_cleaning", "-1", "0", b(&AppState::tempFolderCleaning), 1, 0},
      {"tempfolder_interval", "1.5", "", n(&AppState::tempFolderIntervalMinutes), 90, 0},
      {"send_recyclebin", "-1", "0", b(&AppState::sendRecycleBin), 1, 0},
  };
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      set("options", c.key, on ? c.on : c.off);
      EXPECT_TRUE(settings->ApplyAll(false, "options", false)) << c.key;
      // "-1" and "True" both read as on, "0" and "False" as off; for number keys an empty or wordy
      // value gives 0, and "1.5" hours gives 90 minutes.
      EXPECT_EQ(c.flag(st), on ? c.whenOn : c.whenOff) << c.key << (on ? " on" : " off");
      // Keys that only name things (the age and stamp of temp files) change no flag.
      set("options", "tempfiles_older", on ? "1" : "999");
      // A second Apply after only tempfiles_older changes must leave the flag as it was.
      settings->ApplyAll(false, "options", false);
      EXPECT_EQ(c.flag(st), on ? c.whenOn : c.whenOff) << c.key << " after tempfiles_older";
    }
  }
}

TEST_F(SettingsApplicationTest, ThePasswordDialogIsUnloadedAfterItAnswered) {
  protect("mnu_exit", true);
  password.modalAnswer = true;
  EXPECT_TRUE(settings->CheckAccess(state::kMnuExit, "Exit"));
  auto ask = std::find(log.begin(), log.end(), "password ask access Exit");
  ASSERT_NE(ask, log.end());
  // The search for the unload starts at the ask, so it must come after the answer, not before.
  EXPECT_NE(std::find(ask, log.end(), "password unload"), log.end()) << "unloaded after its answer";
}

// Switching crunching on outside the configuration window's commands: the warning instead of the run,
// unless the user asked not to see it again or no warning can be shown.
TEST_F(SettingsApplicationTest, CrunchingOnOutsideTheConfigurationShowsTheWarningFirst) {
  struct Case {
    std::string storedWarning;  // "CookieWarning" as stored; empty: never stored (default "True")
    bool fromConfiguration, canShow;
    bool warned, crunchingNow;
  };
  // A default value or a stored "true" shows the warning and waits; a stored "False" or a command
  // from the configuration window crunches at once; a warning that can't be shown crunches at once
  // and still counts one attempt.
  for (const Case& c : std::vector<Case>{{"", false, true, true, false},
                                         {"true", false, true, true, false},
                                         {"False", false, true, false, true},
                                         {"", true, true, false, true},
                                         {"", false, false, true, true}}) {
    SCOPED_TRACE("stored '" + c.storedWarning + "', from configuration " + std::to_string(c.fromConfiguration) +
                 ", can show " + std::to_string(c.canShow));
    st.crunchCookies = false;
    // A pause request left over from earlier: the shown warning clears it (a crunch run would take it
    // as the user's cancel).
    st.pauseRequest = c.warned && c.canShow;
    fromConfiguration = c.fromConfiguration;
    log.clear();
    int warnings = 0;
    // A host with only the callbacks this path uses, built for each case so the lambdas see that
    // case.
    SettingsHost h;
    h.notifier = [this]() -> notifier::INotifier& { return notifier; };
    h.cleaning = [this]() -> cleaning::ICleaning& { return cleaning; };
    h.processingConfigurationCommands = [this] { return fromConfiguration; };
    // The stored text is given only for CookieWarning and only when one is stored; otherwise the
    // caller's default comes back, "True" as the case comment has it.
    h.readSetting = [&c](const std::string& key, const std::string& defaultValue) {
      return key == "CookieWarning" && !c.storedWarning.empty() ? c.storedWarning : defaultValue;
    };
    // Counts each attempt; the return says whether the warning could be shown.
    h.showCookieWarning = [&warnings, &c] {
      ++warnings;
      return c.canShow;
    };
    SettingsApplication app(st, *col, process.platform(), std::move(h));
    // ChangeCrunch returns true in all five cases, shown warning or not.
    EXPECT_TRUE(app.ChangeCrunch());
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
    EXPECT_EQ(st.crunchCookies, c.crunchingNow) << "the warning switches crunching on only once confirmed";
    EXPECT_EQ(logged("CleanCookies true"), c.crunchingNow);
    EXPECT_EQ(logged("BeginProgress Cleaning cookies..."), c.crunchingNow);
    // The pause request is false afterwards in every case.
    EXPECT_FALSE(st.pauseRequest);
  }
}

TEST_F(SettingsApplicationTest, AnEmptyHomePageTakesTheBrowsersAndALockSetsItBack) {
  set("options", "home_page", "");
  settings->ApplyAll(false, "options", false);
  // An empty home page takes the browser's start page.
  EXPECT_EQ(st.homePage, "http://start.example/");
  set("options", "home_page", "http://home.example/");
  set("options", "home_page_lock", "-1");
  settings->ApplyAll(false, "options", false);
  // With the lock on, the browser's start page is set back to the home page.
  EXPECT_EQ(browserStartPage, "http://home.example/");
}

TEST_F(SettingsApplicationTest, TheBrowserAndMessengerSwitchesFollowTheOptions) {
  // SetUp applied the defaults: animations, script errors and Messenger ads all "-1".
  EXPECT_EQ(animations, "no");
  EXPECT_EQ(debugger, "yes");
  // The debugger wanted makes the error dialog "no".
  EXPECT_EQ(errorDialog, "no") << "with the debugger wanted, the error dialog goes";
  EXPECT_EQ(messengerChanges, 0) << "a service that does not start automatically is left alone";

  messengerAutomatic = true;
  set("options", "disable_animated_ads", "0");
  set("options", "disable_script_errors", "0");
  // Set back to yes to see that this Apply leaves it: with the debugger not wanted it stays "yes".
  errorDialog = "yes";
  settings->ApplyAll(false, "options", false);
  EXPECT_EQ(animations, "yes");
  EXPECT_EQ(debugger, "no");
  EXPECT_EQ(errorDialog, "yes");
  // Messenger ads are still "-1", so the service is switched off: one change.
  EXPECT_FALSE(messengerAutomatic) << "switched off at loading as well as on Apply";
  EXPECT_EQ(messengerChanges, 1);

  set("options", "disable_messenger_ads", "0");
  settings->ApplyAll(false, "options", false);
  // "0" switches it back on: the second change.
  EXPECT_TRUE(messengerAutomatic);
  // Family 1 has no such service, so "-1" below changes nothing and the count stays 2.
  st.platformClass = 1;  // the 9x family has no such service
  set("options", "disable_messenger_ads", "-1");
  settings->ApplyAll(false, "options", false);
  EXPECT_TRUE(messengerAutomatic);
  EXPECT_EQ(messengerChanges, 2);
}

}  // namespace
}  // namespace vornex::config
