// The event timer's one request per tick, in its order, and the cleaning timer's countdown and
// temp-folder schedule.
#include "ShellDoubles.h"

namespace vornex::shell::testing {
namespace {

TEST_F(ProgramTest, OneRequestPerTickInTheirOrder) {
  Program& p = startEnabled();
  p.state().firstRun = false;
  frmMM& f = p.frm();
  // Five requests are pending at once. Each tick serves only one, in this order: configuration
  // show, tray change, close active form, kill all, tray click.
  f.m_sDisplayForm = "cmdadcontrol";
  f.m_bChangeTray = true;
  f.m_bCloseActiveForm = true;
  f.killAll = true;
  f.trayClick = true;
  f.StartEvent();

  advance(100);
  EXPECT_TRUE(logged("config show cmdadcontrol"));
  EXPECT_FALSE(f.tmrEvent().enabled()) << "the timer stops itself; the next request restarts it";
  EXPECT_TRUE(f.m_bChangeTray);

  // Each tick needs a restart, because the timer stops itself after serving a request.
  auto tick = [&] {
    f.StartEvent();
    advance(100);
  };
  tick();
  EXPECT_FALSE(f.m_bChangeTray);
  EXPECT_TRUE(f.m_bCloseActiveForm);
  tick();
  EXPECT_FALSE(f.m_bCloseActiveForm);
  EXPECT_TRUE(logged("config released"));
  // The close-active-form tick releases the configuration but does not start kill all; that waits
  // for the next tick.
  EXPECT_FALSE(logged("BeginProgress Closing Browsers, Please wait..."));
  tick();
  EXPECT_TRUE(logged("BeginProgress Closing Browsers, Please wait..."));
  EXPECT_TRUE(f.trayClick);
  tick();
  EXPECT_FALSE(f.trayClick);
  EXPECT_TRUE(desk.tray().menuOpen());
  // Nothing pending: the tick applies the mode.
  log.clear();
  // With no request pending and protection off, the tick drops the tracker and sets the applied
  // mode label to "Enable".
  p.state().enabled = false;
  tick();
  EXPECT_TRUE(logged("tracker dropped"));
  EXPECT_EQ(p.state().appliedModeLabel, "Enable");
}

TEST_F(ProgramTest, ClosingIntervalAndExitRequestUnload) {
  for (int variant = 0; variant < 2; ++variant) {
    Program& p = startEnabled();
    // Variant 0 sets the timer interval to 50 and variant 1 requests exit; either way the tick
    // unloads the window and ends the program instead of serving the click.
    if (variant == 0) p.frm().tmrEvent().setInterval(50);
    else p.state().exitRequested = true;
    p.frm().trayClick = true;  // not served: the window unloads instead
    p.frm().StartEvent();
    advance(100);
    EXPECT_TRUE(p.frm().Unloaded()) << variant;
    EXPECT_TRUE(p.main.Ended());
    EXPECT_FALSE(desk.tray().menuOpen());
  }
}

// A close request that arrives while the tracker lets messages run waits for the next tick: the
// tracker is not dropped under the call.
TEST_F(ProgramTest, ACloseRequestWhileTheTrackerPumpsIsServedByTheNextTick) {
  struct Case {
    const char* name;
    bool killAll;
  };
  // The tracker lets messages run either when it starts or when it closes a browser during kill
  // all; each case posts the close request from inside that pump.
  for (const Case c : {Case{"starting the tracker", false}, Case{"closing a browser", true}}) {
    Program& p = start();
    p.state().firstRun = false;
    bool closeSeen = false;
    // The hook runs only once. It posts a close to the main window and pumps, which sets
    // exitRequested but leaves the window loaded because the tracker call is still running.
    auto closeAndPump = [&] {
      if (closeSeen) return;
      closeSeen = true;
      desk.windows().postClose(p.frm().hWnd());
      desk.loop().pumpPending();
      EXPECT_FALSE(p.frm().Unloaded()) << c.name;
      EXPECT_TRUE(p.state().exitRequested) << c.name;
    };
    p.state().enabled = true;
    p.state().annoyances[kPopUp].enabled = true;
    if (c.killAll) {
      // In the kill-all case the first tick starts the tracker, and the tracker is given a browser
      // window of another process to close.
      advance(100);  // the tracker starts
      platform::WindowSpec browser;
      browser.className = "IEFrame";
      browser.caption = "page";
      p.trackers.windows = std::to_string(desk.createProcess("browser").platform().windows.createWindow(browser));
      p.frm().RefreshMenu();
      p.trackers.onCloseBrowser = [&](const std::string&) { closeAndPump(); };
      p.frm().killAll = true;
      p.frm().StartEvent();
    } else {
      p.trackers.onStart = closeAndPump;
    }
    // This tick receives the close but keeps the window and leaves the timer running; the
    // following tick unloads, ends the program and drops the tracker.
    advance(100);
    EXPECT_TRUE(closeSeen) << c.name;
    EXPECT_FALSE(p.frm().Unloaded()) << c.name;
    EXPECT_TRUE(p.frm().tmrEvent().enabled()) << c.name;
    advance(100);
    EXPECT_TRUE(p.frm().Unloaded()) << c.name;
    EXPECT_TRUE(p.main.Ended()) << c.name;
    EXPECT_TRUE(logged("tracker dropped")) << c.name;
    p.trackers.onStart = nullptr;
    p.trackers.onCloseBrowser = nullptr;
  }
}

// The configuration window is asked to close while another request is pending: the wait keeps the
// timer going, so the window goes at the tick after that request, not after the long fallback.
TEST_F(ProgramTest, ReloadingWaitsForTheConfigurationOnlyAsLongAsTheTicksTake) {
  Program& p = startEnabled();
  p.state().firstRun = false;
  p.frm().OpenConfiguration("");
  ASSERT_TRUE(p.frm().isVisible());
  p.frm().m_bChangeTray = true;
  std::int64_t before = desk.clock().tickMs();
  // Reloading must close the open configuration while a tray change is pending. Both flags end up
  // cleared in under 1000 simulated ms, which is only a few 100 ms ticks.
  p.main.LoadSettings(false);
  EXPECT_FALSE(p.frm().isVisible());
  EXPECT_FALSE(p.frm().m_bChangeTray);
  EXPECT_FALSE(p.frm().m_bCloseActiveForm);
  EXPECT_LT(desk.clock().tickMs() - before, 1000);
}

TEST_F(ProgramTest, APendingCommandLineOpensTheConfigurationOnceAndLeavesBusyAlone) {
  // Starts with a pending "install" command line. One tick consumes it, shows the configuration
  // with an empty argument, and stamps the click time.
  Program& p = start("install");
  p.state().enabled = false;  // VornMode then leaves the busy flag it was given
  advance(100);
  EXPECT_TRUE(p.state().pendingCommandLine.empty());
  EXPECT_TRUE(logged("config show "));
  EXPECT_FALSE(p.state().busy);
  EXPECT_EQ(p.state().lastClickTime, desk.clock().now());
}

TEST_F(ProgramTest, ActivationAsksForTheConfigurationUnlessAClickIsPending) {
  Program& p = startEnabled();
  // With a tray click pending, activation does not request the configuration; once the click is
  // gone it does, and the timer is started.
  p.frm().trayClick = true;
  p.frm().Form_Activate();
  EXPECT_FALSE(p.frm().configureRequested);
  p.frm().trayClick = false;
  p.frm().Form_Activate();
  EXPECT_TRUE(p.frm().configureRequested);
  EXPECT_TRUE(p.frm().tmrEvent().enabled());
}

TEST_F(ProgramTest, ShowingTheMenuDoesNotOpenTheConfiguration) {
  Program& p = startEnabled();
  p.state().firstRun = false;
  // A right button down opens the tray menu. The activation the menu causes comes while the click
  // is pending, so no configuration is created even a second later.
  p.frm().Form_MouseMove(platform::kRightButtonDown);
  advance(100);
  EXPECT_TRUE(desk.tray().menuOpen());
  advance(1000);
  EXPECT_FALSE(logged("config created")) << "the activation the menu caused came while the click was pending";
}

// Temp-folder cleaning is on, the interval is one day (24 * 60 = 1440 minutes), and the cleaning
// timer, which ticks once per 60000 ms, is running.
class TempCleanTest : public ProgramTest {
 protected:
  Program& p = startEnabled();
  void SetUp() override {
    p.state().tempFolderCleaning = true;
    p.state().tempFolderIntervalMinutes = 24 * 60;
    p.frm().tmrTempClean().setEnabled(true);
  }
  // Writes the last cleaning time into the options document; empty means never cleaned.
  void lastClean(const std::string& when) { p.main.Documents().GetXMLDoc("options")->value("lastcleantemp", when); }
  // Counts every CleanTempFolder call, whatever its arguments.
  int cleanings() const {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [](const std::string& e) { return text::startsWith(e, "CleanTempFolder"); }));
  }
};

TEST_F(TempCleanTest, NeverCleanedMeansCleanAtTheNextTick) {
  lastClean("");
  advance(60000);
  EXPECT_EQ(cleanings(), 1);
  EXPECT_TRUE(logged("CleanTempFolder options false"));
}

TEST_F(TempCleanTest, WaitsForTheIntervalSinceTheLastCleaning) {
  p.cleaning.onTempFolder = [&] { lastClean(desk.clock().now().toGeneralText()); };
  // The last cleaning was 1 hour ago, so after 22 more hours (23 in all) nothing runs, and after 2
  // more (25) one cleaning runs. The hook then stamps the time, so the next hour adds nothing.
  lastClean(desk.clock().now().addHours(-1).toGeneralText());
  advance(60000LL * 60 * 22);
  EXPECT_EQ(cleanings(), 0);
  advance(60000LL * 60 * 2);
  EXPECT_EQ(cleanings(), 1);
  advance(60000LL * 60);
  EXPECT_EQ(cleanings(), 1);
}

TEST_F(TempCleanTest, NothingWhileTheProtectionIsOff) {
  lastClean("");
  // While protection is off the tag keeps its value and the timer stays enabled, but nothing is
  // cleaned.
  p.frm().tmrTempCleanTag = "3";
  p.state().enabled = false;
  advance(60000 * 10);
  EXPECT_EQ(cleanings(), 0);
  EXPECT_EQ(p.frm().tmrTempCleanTag, "3");
  EXPECT_TRUE(p.frm().tmrTempClean().enabled());
}

TEST_F(TempCleanTest, APausedRunResumesOnTheSixthTickByItsText) {
  struct Case {
    std::string resumeText;
    std::string call;
  };
  const std::vector<Case> cases = {
      {"Cleaning cookies...", "CleanCookies false"},
      {"Cleaning Internet activity from system...", "CleanCheckedOptions options"},
      {"", "CleanCheckedOptions options"},
      {"Cleaning Temp Folder, please wait...", "CleanTempFolder options true"},
  };
  p.cleaning.onTempFolder = [&] { lastClean(desk.clock().now().toGeneralText()); };
  for (const auto& c : cases) {
    // The last cleaning is set to now so the temp folder is not due, except in the temp-folder
    // case, which sets it two days back so that it is due and runs with true.
    lastClean(desk.clock().now().toGeneralText());
    if (c.call == "CleanTempFolder options true") lastClean(desk.clock().now().addDays(-2).toGeneralText());
    log.clear();
    p.state().resumeItemText = c.resumeText;
    p.state().pauseRequest = true;
    // The tag counts the paused ticks: from "1", five ticks reach "6", and the sixth tick resumes
    // the run by its text and resets the tag to "0".
    p.frm().tmrTempCleanTag = "1";
    p.frm().tmrTempClean().setEnabled(true);
    advance(60000 * 5);
    EXPECT_EQ(p.frm().tmrTempCleanTag, "6") << c.resumeText;
    EXPECT_FALSE(logged(c.call)) << c.resumeText;
    advance(60000);
    EXPECT_TRUE(logged(c.call)) << c.resumeText;
    EXPECT_TRUE(logged("ShowStatus " + c.resumeText));
    EXPECT_EQ(p.frm().tmrTempCleanTag, "0");
    EXPECT_FALSE(p.state().pauseRequest);
    EXPECT_TRUE(p.state().resumeItemText.empty());
  }
}

TEST_F(TempCleanTest, ResumedCookieCleaningRunsWithCrunchingOnAndNoQuestion) {
  p.state().crunchCookies = false;
  p.state().askWhatToDo = true;
  // During a resumed cookie run, crunching must be on, asking off and busy set. Afterwards
  // crunching stays on, asking is restored and busy is cleared.
  bool crunchDuring = false, askDuring = true, busyDuring = false;
  p.cleaning.onCleanCookies = [&] {
    crunchDuring = p.state().crunchCookies;
    askDuring = p.state().askWhatToDo;
    busyDuring = p.state().busy;
  };
  lastClean(desk.clock().now().toGeneralText());
  p.state().resumeItemText = "Cleaning cookies...";
  p.frm().tmrTempCleanTag = "6";
  advance(60000);
  EXPECT_TRUE(crunchDuring);
  EXPECT_FALSE(askDuring);
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(p.state().crunchCookies) << "crunching stays on after a run that was not paused again";
  EXPECT_TRUE(p.state().askWhatToDo);
  EXPECT_FALSE(p.state().busy);
}

TEST_F(TempCleanTest, TimerStopsWhenNothingIsLeftToDo) {
  // With temp-folder cleaning off and nothing paused, the tick disables its own timer.
  p.state().tempFolderCleaning = false;
  advance(60000);
  EXPECT_FALSE(p.frm().tmrTempClean().enabled());
}

}  // namespace
}  // namespace vornex::shell::testing
