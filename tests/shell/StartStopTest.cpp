// Start-up, VornMode, the counters, the reset, the single instance, shut-down and the updater.
#include "ShellDoubles.h"

namespace vornex::shell::testing {
namespace {

using platform::RegRoot;

void setBrowserVersion(sim::SimDesktop& desk, const std::string& version) {
  desk.registry().createKey(RegRoot::LocalMachine, browser::kIEKey);
  desk.registry().writeValue(RegRoot::LocalMachine, browser::kIEKey, "Version",
                             {platform::RegType::String, version, 0});
}

// Each case pins BrowserMajorVersion on the number before the first dot. For example,
// "6.0.2900.2180" gives 6 and "11" with no dot gives 11. An empty or non-numeric string gives 0,
// and a leading space is skipped, so " 7.0" gives 7.
TEST(BrowserVersion, TheMajorNumberDecides) {
  struct Case {
    std::string version;
    int major;
  };
  for (const auto& c : std::vector<Case>{
           {"6.0.2900.2180", 6}, {"10.0.9200", 10}, {"11", 11}, {"5.5", 5}, {"", 0}, {"abc", 0}, {" 7.0", 7}, {"9", 9}})
    EXPECT_EQ(basMain::BrowserMajorVersion(c.version), c.major) << c.version;
}

// After a start with version "11.0.9600" in the registry, the state keeps the whole string and
// ie6OrLater is set. Every document named in kDocumentNames exists as a file, and the start has
// finished with the event timer running.
TEST_F(ProgramTest, StartReadsTheBrowserVersionAndCreatesTheDocuments) {
  setBrowserVersion(desk, "11.0.9600");
  Program& p = start();
  EXPECT_EQ(p.state().browserVersion, "11.0.9600");
  EXPECT_TRUE(p.state().ie6OrLater) << "11 is later than 6";
  for (const char* d : store::kDocumentNames) EXPECT_TRUE(desk.files().exists(dataFile(d))) << d;
  // The settings are applied during start-up, and the logged arguments must match this text
  // exactly.
  EXPECT_TRUE(logged("ApplyAll false '' false"));
  EXPECT_TRUE(p.state().firstRun);
  EXPECT_FALSE(p.state().starting);
  EXPECT_TRUE(p.frm().tmrEvent().enabled());
  // The event timer's interval of 100 is the step the other tests pass to advance, so that one
  // tick fires.
  EXPECT_EQ(p.frm().tmrEvent().interval(), 100);
  EXPECT_EQ(p.state().annoyances[k3rdAct].key, "3rdAct");
  ASSERT_NE(p.main.rsAdControl(), nullptr);
  EXPECT_EQ(p.main.rsAdControl()->Source(), "adcontrol");
  EXPECT_NE(p.main.rsCookieControl(), nullptr);
  // "X" differs from "1", so this check passes only if the start really stored "1" under
  // RunInstall.
  EXPECT_EQ(p.main.Registry().ReadSetting("Ad Vornex", "Settings", "RunInstall", "X", true), "1");
  EXPECT_EQ(p.state().vendorWebSite, "www.advornex.example");
}

// The first start leaves RunInstall behind. After unloading it, a second start must read that
// value and clear firstRun.
TEST_F(ProgramTest, SecondStartFindsRunInstallAndIsNoFirstRun) {
  start();
  programs.back()->frm().Unload();
  Program& again = start();
  EXPECT_FALSE(again.state().firstRun);
}

// The Program is built by hand rather than through start(), so that onApply is set before Main
// runs. The hook is the only place where tempFolderCleaning turns on.
TEST_F(ProgramTest, TempCleaningTimerRunsWhenItsSwitchIsOn) {
  // The settings application sets the switch while the documents are applied.
  programs.push_back(std::make_unique<Program>(desk, log, ""));
  Program& p = *programs.back();
  p.settings.onApply = [&](bool) { p.state().tempFolderCleaning = true; };
  p.main.Main();
  EXPECT_TRUE(p.frm().tmrTempClean().enabled());
  // The temp-cleaning timer's tag starts as the string "0".
  EXPECT_EQ(p.frm().tmrTempCleanTag, "0");
}

// With enabled set, VornMode applies the mode. The label becomes "Disable" and a tracker exists,
// initialized before it is started.
TEST_F(ProgramTest, VornModeStartsAndDropsTheTracker) {
  Program& p = start();
  p.state().enabled = true;
  p.main.VornMode();
  EXPECT_EQ(p.state().appliedModeLabel, "Disable");
  ASSERT_NE(p.main.Tracker(), nullptr);
  // indexOf gives positions in the log, so initialize must be logged earlier than Start.
  EXPECT_LT(indexOf("tracker initialize"), indexOf("tracker Start"));
  log.clear();
  // The applied label already matches enabled, so a second call must create no further tracker.
  p.main.VornMode();  // nothing new to apply
  EXPECT_FALSE(logged("tracker created"));
  p.state().enabled = false;
  // With showNotifier set, turning the protection off logs the notifier being hidden. It then
  // drops the tracker and sets the label back to "Enable".
  p.state().showNotifier = true;
  p.main.VornMode();
  EXPECT_TRUE(logged("IsVisisble false"));
  EXPECT_TRUE(logged("tracker dropped"));
  EXPECT_EQ(p.main.Tracker(), nullptr);
  EXPECT_EQ(p.state().appliedModeLabel, "Enable");
}

// When the tracker fails to initialize, VornMode undoes the switch. enabled falls back to false,
// no tracker is kept, the label stays empty and the tray shows the disabled icon.
TEST_F(ProgramTest, ATrackerThatCannotStartLeavesTheProtectionOff) {
  Program& p = start();
  p.trackers.initOk = false;
  p.state().enabled = true;
  p.main.VornMode();
  EXPECT_FALSE(p.state().enabled);
  EXPECT_EQ(p.main.Tracker(), nullptr);
  EXPECT_EQ(p.state().appliedModeLabel, "");
  EXPECT_EQ(desk.tray().currentIcon()->icon, kTrayDisabled);
}

// Even OpenConfiguration with an empty page blocks VornMode. While the configuration is open,
// turning enabled on creates no tracker.
TEST_F(ProgramTest, VornModeChangesNothingWhileTheConfigurationIsOpen) {
  Program& p = start();
  p.frm().OpenConfiguration("");
  log.clear();
  p.state().enabled = true;
  p.main.VornMode();
  EXPECT_FALSE(logged("tracker created"));
}

// Save_Counters(false) copies the annoyance counters and the cookie and content counts into the
// stats document in memory. Each goes to its own tag, for example kPopUp to stop_popup_ads. The
// file receives them only when Unload saves.
TEST_F(ProgramTest, CountersGoToStatsAndToTheFileAtExit) {
  Program& p = startEnabled();
  p.state().annoyances[kPopUp].counter = 7;
  p.state().annoyances[kWebBug].counter = 2;
  p.state().crunchedCookies = 3;
  p.state().blockedOffendingContent = 1;
  p.main.Save_Counters(false);
  auto* stats = p.main.Documents().GetXMLDoc("stats");
  EXPECT_EQ(stats->value("stop_popup_ads"), "7");
  EXPECT_EQ(stats->value("remove_web_bugs"), "2");
  EXPECT_EQ(stats->value("crunch_cookies"), "3");
  EXPECT_EQ(stats->value("block_offending_content"), "1");
  // The file must not hold the 7 yet; only the unload below writes it.
  EXPECT_EQ(fileText(dataFile("stats")).find("<stop_popup_ads>7"), std::string::npos) << "in memory only";
  p.frm().Unload();
  EXPECT_NE(fileText(dataFile("stats")).find("<stop_popup_ads>7</stop_popup_ads>"), std::string::npos);
  EXPECT_NE(fileText(dataFile("stats")).find("<crunch_cookies>3</crunch_cookies>"), std::string::npos);
}

// With zeroCounters set, the exit writes 0 for every annoyance and for crunch_cookies, whatever
// the counters held.
TEST_F(ProgramTest, ZeroCountersLeaveOnlyZerosAfterExit) {
  Program& p = startEnabled();
  p.state().zeroCounters = true;
  for (auto& a : p.state().annoyances) a.counter = 5;
  p.state().crunchedCookies = 4;
  p.frm().Unload();
  std::string stats = fileText(dataFile("stats"));
  for (const auto& a : p.state().annoyances)
    EXPECT_NE(stats.find("<" + basMain::CounterTag(a.label) + ">0<"), std::string::npos) << a.label;
  EXPECT_NE(stats.find("<crunch_cookies>0<"), std::string::npos);
}

// A loaded notifier and a configuration open on a page make every shut-down step happen. The log
// is cleared so that indexOf sees only the unload's entries.
TEST_F(ProgramTest, ShutDownRunsInItsOrder) {
  Program& p = startEnabled();
  p.notifier.loaded = true;
  p.frm().OpenConfiguration("cmdadcontrol");
  log.clear();
  p.frm().Unload();
  std::vector<std::string> order = {"CloseNotifier",   "tracker dropped", "about unload",
                                    "password unload", "config unload",   "config released"};
  // Comparing each adjacent pair pins the whole chain. The notifier is closed first and the
  // tracker dropped next. Then the about, password and configuration windows unload, and the
  // configuration is released last.
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(indexOf(order[i - 1]), indexOf(order[i])) << order[i - 1] << " before " << order[i];
  // After the unload the program is disabled, the tray icon and the ad recordset are gone, and the
  // process has ended with 0. Its window no longer exists on the desktop.
  EXPECT_FALSE(p.state().enabled);
  EXPECT_EQ(desk.tray().currentIcon(), nullptr);
  EXPECT_EQ(p.main.rsAdControl(), nullptr);
  EXPECT_TRUE(p.main.Ended());
  EXPECT_TRUE(p.process.ended());
  EXPECT_EQ(p.process.exitCode(), 0);
  EXPECT_FALSE(desk.windows().find(p.frm().hWnd()));
}

// firstRun is cleared first, so a "config show " cannot come from the first-run path. The second
// instance ends at once with 0. The first instance shows its configuration on its next tick and
// keeps running.
TEST_F(ProgramTest, SecondStartActivatesTheFirstAndEnds) {
  Program& first = startEnabled();
  first.state().firstRun = false;
  Program& second = start();
  EXPECT_TRUE(second.process.ended());
  EXPECT_EQ(second.process.exitCode(), 0);
  advance(100);
  EXPECT_TRUE(logged("config show ")) << "the first instance opens its configuration window";
  EXPECT_FALSE(first.main.Ended());
}

TEST_F(ProgramTest, QuitClosesTheRunningInstanceAndEndsWithZero) {
  Program& first = startEnabled();
  // A start with "quit" ends the running instance, and the quitting process itself ends with 0.
  Program& quit = start("quit");
  EXPECT_TRUE(first.main.Ended());
  EXPECT_TRUE(quit.process.ended());
  EXPECT_EQ(quit.process.exitCode(), 0);
}

TEST_F(ProgramTest, QuitAloneEndsAtOnce) {
  // "QUIT" in capitals is accepted as well. With no instance running, the process ends at once
  // without loading settings, so no options file is written.
  Program& quit = start("QUIT");
  EXPECT_TRUE(quit.process.ended());
  EXPECT_EQ(quit.process.exitCode(), 0);
  EXPECT_FALSE(desk.files().exists(dataFile("options"))) << "a quit start loads no settings";
}

// Setting pcenable to -1 in the stored password document makes a quit start ask for the Exit
// password.
TEST_F(ProgramTest, QuitHonoursTheStoredExitProtection) {
  Program& first = startEnabled();
  std::string path = dataFile("passwordcontrol");
  std::string text = fileText(path);
  text = text::replaceAll(text, "<pcenable>0</pcenable>", "<pcenable>-1</pcenable>");
  desk.files().writeFileAtomically(path, text, false);

  // Built by hand so that passwordAnswer can be set before Main runs. Refused, the first instance
  // keeps running and this process ends with 52.
  programs.push_back(std::make_unique<Program>(desk, log, "quit"));
  Program& refused = *programs.back();
  refused.settings.passwordAnswer = false;
  refused.main.Main();
  EXPECT_TRUE(logged("AskPassword access Exit"));
  EXPECT_FALSE(first.main.Ended());
  EXPECT_EQ(refused.process.exitCode(), 52);

  // Granted, the first instance ends and the quitting process exits with 0.
  programs.push_back(std::make_unique<Program>(desk, log, "quit"));
  Program& granted = *programs.back();
  granted.settings.passwordAnswer = true;
  granted.main.Main();
  EXPECT_TRUE(first.main.Ended());
  EXPECT_EQ(granted.process.exitCode(), 0);
}

// The first start changes stop_flash_ads, and the unload saves it. The ASSERT checks that the file
// holds -1 before the reset.
TEST_F(ProgramTest, ResetAtStartAsksTwiceAndReplacesTheDocuments) {
  Program& first = start();
  auto* configure = first.main.Documents().GetXMLDoc("configure");
  configure->value("stop_flash_ads", "-1");
  first.frm().Unload();
  ASSERT_NE(fileText(dataFile("configure")).find("<stop_flash_ads>-1"), std::string::npos);

  // Holding Ctrl and Shift at start asks for a reset. The two "Yes" answers confirm both prompts,
  // and "OK" closes the completion message. afterwards no answer may be left in the queue, which
  // proves that no prompt was skipped.
  desk.input().setCtrl(true);
  desk.input().setShift(true);
  desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, "Yes"});
  desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, "Yes"});
  desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, "OK"});
  Program& p = start();
  EXPECT_TRUE(said("Reset Vornex control files to installation defaults?"));
  EXPECT_TRUE(said("RESET ALL settings and rules"));
  EXPECT_TRUE(said("Reset to installation defaults completed..."));
  // The reset put stop_flash_ads back to 0 and opened the configuration. The settings were still
  // loaded afterwards.
  EXPECT_NE(fileText(dataFile("configure")).find("<stop_flash_ads>0"), std::string::npos);
  EXPECT_TRUE(logged("config show "));
  EXPECT_EQ(desk.dialogs().queued(), 0u);
  EXPECT_NE(p.main.rsAdControl(), nullptr);
}

TEST_F(ProgramTest, ResetAtStartHonoursTheStoredPasswordProtection) {
  start().frm().Unload();
  std::string path = dataFile("passwordcontrol");
  // pcenable set to -1 on disk turns the password protection on for the next start.
  desk.files().writeFileAtomically(
      path, text::replaceAll(fileText(path), "<pcenable>0</pcenable>", "<pcenable>-1</pcenable>"), false);
  auto* configureBefore = "<stop_flash_ads>0";
  desk.input().setCtrl(true);
  desk.input().setShift(true);
  // Only one answer is queued. After it, the password is checked and asked for, and the second
  // confirmation never appears. So the configure file keeps its value, and start-up loads the
  // settings as usual.
  desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, "Yes"});
  Program& p = start();
  EXPECT_TRUE(logged("CheckPassword"));
  EXPECT_TRUE(logged("AskPassword "));
  EXPECT_FALSE(said("RESET ALL settings and rules")) << "refused before the confirmation";
  EXPECT_NE(fileText(dataFile("configure")).find(configureBefore), std::string::npos);
  EXPECT_NE(p.main.rsAdControl(), nullptr) << "the settings were loaded as usual";
}

// With updateRequested set, StartEvent and one tick try to start the updater and end the program.
// When the updater file is missing, a message names its expected path and the program still ends.
TEST_F(ProgramTest, UpdaterStartsWithItsCommandLineOrShowsItIsMissing) {
  Program& p = startEnabled();
  p.frm().updateRequested = true;
  p.frm().StartEvent();
  advance(100);
  EXPECT_TRUE(p.main.Ended());
  // The real folder is used only to write the file. The transcript shows it as $PROGRAM.
  std::string folder = desk.folders().programFolder();
  // The transcript shows the program folder by its variable.
  std::string shown = "$PROGRAM/";
  EXPECT_TRUE(said("msgbox: [Ad Vornex] " + shown + "Updater.exe" +
                   " missing.\\n\\nPlease re-start Ad Vornex and visit www.advornex.example."))
      << desk.transcript().text();

  // Once a file named "updater" exists in the program folder, the next start launches it. Its
  // command line carries the program folder, "1.0.0" and "False".
  desk.files().writeFileAtomically(folder + "updater", "#!/bin/sh\n", false);
  Program& q = startEnabled();
  q.frm().updateRequested = true;
  q.frm().StartEvent();
  advance(100);
  EXPECT_TRUE(said("started \"" + shown + "updater Vornex," + shown + ",1.0.0,False\"")) << desk.transcript().text();
}

// playSound is switched on through onApply before Main. Without a wav file, soundPath stays empty
// and nothing is played.
TEST_F(ProgramTest, SoundPlaysOnlyWhenTheFileExists) {
  programs.push_back(std::make_unique<Program>(desk, log, ""));
  Program& p = *programs.back();
  p.settings.onApply = [&](bool) { p.state().playSound = true; };
  p.main.Main();
  EXPECT_TRUE(p.state().soundPath.empty());
  EXPECT_FALSE(said("sound:"));
  p.frm().Unload();

  // After the wav is written into the program's Sound folder, the next start keeps its path and
  // plays it asynchronously.
  std::string wav = desk.folders().programFolder() + "Sound/Ad Vornex.wav";
  desk.files().createFolder(desk.folders().programFolder() + "Sound", false);
  desk.files().writeFileAtomically(wav, "RIFF", false);
  programs.push_back(std::make_unique<Program>(desk, log, ""));
  Program& q = *programs.back();
  q.settings.onApply = [&](bool) { q.state().playSound = true; };
  q.main.Main();
  EXPECT_EQ(q.state().soundPath, wav);
  EXPECT_TRUE(said("sound: play $PROGRAM/Sound/Ad Vornex.wav (asynchronous)"));
}

// An empty login name makes the user "anyuser". Password protection is forced off even though the
// settings turn it on, and the options document is stored under the "anyuser_" prefix.
TEST_F(ProgramTest, AnUnreadableUserNameRunsAsAnyuserWithoutProtection) {
  desk.loginName.clear();
  programs.push_back(std::make_unique<Program>(desk, log, ""));
  Program& p = *programs.back();
  p.settings.onApply = [&](bool) { p.state().passwordProtection = true; };
  p.main.Main();
  EXPECT_EQ(p.state().userName, "anyuser");
  EXPECT_FALSE(p.state().passwordProtection);
  EXPECT_TRUE(desk.files().exists(desk.sandbox().userData() + "/Ad Vornex/anyuser_options.xml"));
}

}  // namespace
}  // namespace vornex::shell::testing
