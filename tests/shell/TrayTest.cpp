// The tray icon's states, the menu, the icon's callback and the re-adding of a lost icon.
#include "ShellDoubles.h"

namespace vornex::shell::testing {
namespace {

using platform::MenuItem;

// Searches the menu tree depth-first. A child is checked before the items inside it, and the first
// item with a matching name is returned, or nullptr. The tests dereference the result, so every
// name they ask for must exist.
const MenuItem* find(const MenuItem& m, const std::string& name) {
  for (const auto& c : m.items) {
    if (c.name == name) return &c;
    if (const MenuItem* in = find(c, name)) return in;
  }
  return nullptr;
}

TEST_F(ProgramTest, TrayStateFollowsTheFlagsInTheirOrder) {
  struct Case {
    bool enabled, popUp, adActive, browsers, powerBlock;
    int state;
  };
  // Traced from the table: enabled false gives kTrayDisabled whatever else is set. With pop-ups
  // off or ad control inactive, the state is kTrayPowerBlock. With both on: browsers present and
  // powerBlock false give kTrayActive. No browsers with powerBlock gives kTrayEnabled, and no
  // browsers without it gives kTrayPowerBlock.
  const std::vector<Case> cases = {
      {false, true, true, true, true, kTrayDisabled},   {true, false, true, true, true, kTrayPowerBlock},
      {true, true, false, true, true, kTrayPowerBlock}, {true, true, true, true, false, kTrayActive},
      {true, true, true, false, true, kTrayEnabled},    {true, true, true, false, false, kTrayPowerBlock},
  };
  Program& p = start();
  for (const auto& c : cases) {
    p.state().enabled = c.enabled;
    p.state().annoyances[kPopUp].enabled = c.popUp;
    p.state().adControlActive = c.adActive;
    p.state().powerBlock = c.powerBlock;
    // trackers.windows is a ";"-separated list of window handles; one entry counts as one open
    // browser, and an empty string as none.
    p.trackers.windows = c.browsers ? ";1234;" : "";
    // Clearing the applied label makes VornMode apply again even when enabled did not change from
    // the previous case.
    p.state().appliedModeLabel.clear();
    p.main.VornMode();
    EXPECT_EQ(p.main.TrayState(), c.state) << c.enabled << c.popUp << c.adActive << c.browsers << c.powerBlock;
    ASSERT_NE(desk.tray().currentIcon(), nullptr);
    EXPECT_EQ(desk.tray().currentIcon()->icon, c.state);
    EXPECT_EQ(desk.tray().currentIcon()->tip, basMain::TrayTip(c.state));
  }
}

// Every tray state's tip must fit within kMaxTip characters, and the power-block tip is pinned
// word for word.
TEST_F(ProgramTest, TipFitsTheNotificationArea) {
  for (int s : {kTrayEnabled, kTrayDisabled, kTrayActive, kTrayPowerBlock})
    EXPECT_LE(basMain::TrayTip(s).size(), clsSystemTray::kMaxTip) << s;
  EXPECT_EQ(basMain::TrayTip(kTrayPowerBlock), "AD Vornex - Internet Privacy / Protection - Power Block Enabled");
}

// AddTrayIcon(true) follows showInTray. Off removes the icon; on adds it back showing the current
// TrayState.
TEST_F(ProgramTest, TraySwitchRemovesAndAddsTheIcon) {
  Program& p = startEnabled();
  ASSERT_NE(desk.tray().currentIcon(), nullptr);
  p.state().showInTray = false;
  p.main.AddTrayIcon(true);
  EXPECT_EQ(desk.tray().currentIcon(), nullptr);
  p.state().showInTray = true;
  p.main.AddTrayIcon(true);
  ASSERT_NE(desk.tray().currentIcon(), nullptr);
  EXPECT_EQ(desk.tray().currentIcon()->icon, p.main.TrayState());
}

// After restartArea, the simulated tray holds no icon. AddTrayIcon(false) must notice that and add
// the icon again with the current state.
TEST_F(ProgramTest, ALostIconIsAddedAgainOnce) {
  Program& p = startEnabled();
  desk.tray().restartArea();
  p.state().powerBlock = !p.state().powerBlock;  // a new state to show
  p.main.AddTrayIcon(false);
  ASSERT_NE(desk.tray().currentIcon(), nullptr);
  EXPECT_EQ(desk.tray().currentIcon()->icon, p.main.TrayState());
}

// Form_MouseMove receives the tray icon's callback message. Moves, button-ups and double clicks
// leave trayClick false. Only a left or right button-down sets it and starts the event timer, so
// the menu comes on the next tick.
TEST_F(ProgramTest, OnlyButtonDownMessagesAskForTheMenu) {
  Program& p = startEnabled();
  for (int message :
       {platform::kMouseMove, platform::kLeftButtonUp, platform::kLeftButtonDoubleClick, platform::kRightButtonUp}) {
    p.frm().Form_MouseMove(message);
    EXPECT_FALSE(p.frm().trayClick) << message;
  }
  for (int message : {platform::kLeftButtonDown, platform::kRightButtonDown}) {
    p.frm().trayClick = false;
    p.frm().Form_MouseMove(message);
    EXPECT_TRUE(p.frm().trayClick) << message;
    EXPECT_TRUE(p.frm().tmrEvent().enabled());
  }
}

// The helper resets trayClick and sends a right button-down. Each of busy, an open login dialog
// and a shown password dialog must refuse the click. In the last case the password dialog is
// brought to the front instead.
TEST_F(ProgramTest, ClickIsRefusedWhileBusyOrAPasswordIsAsked) {
  Program& p = startEnabled();
  auto refused = [&](const char* why) {
    p.frm().trayClick = false;
    p.frm().Form_MouseMove(platform::kRightButtonDown);
    EXPECT_FALSE(p.frm().trayClick) << why;
  };
  p.state().busy = true;
  refused("busy");
  p.state().busy = false;
  p.state().loginDialogOpen = true;
  refused("login dialog");
  p.state().loginDialogOpen = false;
  p.password.loaded = p.password.shown = true;
  refused("password dialog shown");
  EXPECT_TRUE(logged("password to front"));
}

// A visible configuration window is brought forward, and the click stops there.
TEST_F(ProgramTest, ClickBringsAVisibleConfigurationWindowForward) {
  Program& p = startEnabled();
  p.frm().OpenConfiguration("cmdadcontrol");
  p.frm().Form_MouseMove(platform::kLeftButtonDown);
  EXPECT_TRUE(logged("config to front"));
  EXPECT_FALSE(p.frm().trayClick);
  // A hidden one is released and the click goes on.
  p.configs.last->visible = false;
  // Once that window is hidden, the same click releases it and goes on to set trayClick.
  p.frm().Form_MouseMove(platform::kLeftButtonDown);
  EXPECT_TRUE(logged("config released"));
  EXPECT_TRUE(p.frm().trayClick);
}

// While starting is set, a button-down is ignored.
TEST_F(ProgramTest, ClicksDuringStartAreIgnored) {
  Program& p = start();
  p.state().starting = true;
  p.frm().Form_MouseMove(platform::kRightButtonDown);
  EXPECT_FALSE(p.frm().trayClick);
}

TEST_F(ProgramTest, MenuCaptionsAndRules) {
  Program& p = startEnabled();
  // firstRun is cleared so that RefreshMenu does not open the configuration in the middle of the
  // cases.
  p.state().firstRun = false;
  struct Case {
    std::string user;
    int platformClass;
    bool enabled, protection;
    bool passwordEnabled;
  };
  const std::vector<Case> cases = {
      {"jo", 2, true, false, true},  {"anyuser", 2, true, false, false}, {"jo", 0, true, true, false},
      {"jo", 2, false, true, false}, {"jo", 1, true, true, true},
  };
  // Traced from the table: mnuRequirePassword is enabled for "jo" on platform classes 2 and 1
  // while the program is enabled. It is disabled for "anyuser", for class 0, and while the program
  // is disabled. Its check mark always follows passwordProtection, and the content viewer stays
  // hidden in every case.
  for (const auto& c : cases) {
    p.state().userName = c.user;
    p.state().platformClass = c.platformClass;
    p.state().enabled = c.enabled;
    p.state().passwordProtection = c.protection;
    p.frm().RefreshMenu();
    const MenuItem& m = p.frm().Menu();
    EXPECT_EQ(find(m, "mnuEnabled")->caption, c.enabled ? "&Disable" : "&Enable");
    EXPECT_EQ(find(m, "mnuRequirePassword")->enabled, c.passwordEnabled) << c.user << c.platformClass;
    EXPECT_EQ(find(m, "mnuRequirePassword")->checked, c.protection);
    EXPECT_FALSE(find(m, "mnuContentViewer")->visible);
  }
}

// An unwritable settings root hides the password and restore items. The listed items stay visible
// even with kMnuConfigure protected, and showContentControl makes the content viewer visible.
TEST_F(ProgramTest, AnUnwritableRootRestrictsTheMenu) {
  Program& p = startEnabled();
  p.state().firstRun = false;
  p.state().settingsRoot.rootWritable = false;
  p.state().protectedCommands[kMnuConfigure] = true;
  p.state().showContentControl = true;
  p.frm().RefreshMenu();
  const MenuItem& m = p.frm().Menu();
  EXPECT_FALSE(find(m, "mnuRequirePassword")->visible);
  EXPECT_FALSE(find(m, "mnuRestore")->visible);
  EXPECT_TRUE(find(m, "mnuContentViewer")->visible);
  for (const char* n : {"mnuPopupControl", "mnuCookieViewer", "mnuTrayExit", "mnuEnabled", "mnuUpdateCheck"})
    EXPECT_TRUE(find(m, n)->visible) << n;
}

// With no tracked windows, the submenu reads "0 Active Browser(s)" and the three bulk commands are
// disabled.
TEST_F(ProgramTest, ActiveBrowsersSubmenu) {
  Program& p = startEnabled();
  p.state().firstRun = false;
  p.frm().RefreshMenu();
  const MenuItem* sub = find(p.frm().Menu(), "mnuActiveBrowsers");
  EXPECT_EQ(sub->caption, "0 Active Browser(s)");
  for (const char* n : {"mnuHideAll", "mnuShowAll", "mnuKillAll"}) EXPECT_FALSE(find(*sub, n)->enabled) << n;

  // Two browser windows are made in another process, one visible and one hidden, and handle 99999
  // names no window. The count becomes 2, with one item per live window captioned "Showing" or
  // "Hidden" before the window caption. The dead handle gets no item, and the bulk commands are
  // enabled.
  auto& other = desk.createProcess("browser");
  platform::WindowSpec spec;
  spec.className = "IEFrame";
  spec.caption = "News - Browser";
  spec.visible = true;
  auto shown = other.platform().windows.createWindow(spec);
  spec.caption = "Hidden page";
  spec.visible = false;
  auto hidden = other.platform().windows.createWindow(spec);
  p.trackers.windows = ";" + std::to_string(shown) + ";" + std::to_string(hidden) + ";99999;";
  p.frm().RefreshMenu();
  sub = find(p.frm().Menu(), "mnuActiveBrowsers");
  EXPECT_EQ(sub->caption, "2 Active Browser(s)");
  EXPECT_EQ(find(*sub, "mnuConnections(1)")->caption, "Showing | News - Browser");
  EXPECT_EQ(find(*sub, "mnuConnections(2)")->caption, "Hidden | Hidden page");
  EXPECT_EQ(find(*sub, "mnuConnections(3)"), nullptr);  // the window that is gone
  for (const char* n : {"mnuHideAll", "mnuShowAll", "mnuKillAll"}) EXPECT_TRUE(find(*sub, n)->enabled) << n;

  // HideAll hides the visible window and ShowAll shows the hidden one.
  p.frm().MenuClick("mnuHideAll");
  EXPECT_FALSE(desk.windows().find(shown)->visible);
  p.frm().MenuClick("mnuShowAll");
  EXPECT_TRUE(desk.windows().find(hidden)->visible);

  // KillAll does its work on the next tick. It shows progress, turns the counter refresh off
  // before the first CloseBrowser, and then closes both windows.
  p.frm().MenuClick("mnuKillAll");
  advance(100);
  EXPECT_TRUE(logged("BeginProgress Closing Browsers, Please wait..."));
  EXPECT_LT(indexOf("counter refresh off"), indexOf("CloseBrowser " + std::to_string(shown)));
  EXPECT_TRUE(logged("CloseBrowser " + std::to_string(hidden)));
}

// On a first run, the first RefreshMenu opens the configuration and clears firstRun, so a second
// refresh opens nothing.
TEST_F(ProgramTest, FirstRunOpensTheConfigurationOnceAtTheMenuRefresh) {
  Program& p = startEnabled();
  ASSERT_TRUE(p.state().firstRun);
  p.frm().RefreshMenu();
  EXPECT_TRUE(logged("config show "));
  EXPECT_FALSE(p.state().firstRun);
  log.clear();
  p.frm().RefreshMenu();
  EXPECT_FALSE(logged("config show "));
}

// With protection on and kMnuExit protected, a refused password leaves exitRequested false. A
// granted one sets it and starts the event timer, so the exit happens on a tick.
TEST_F(ProgramTest, GuardedMenuItems) {
  Program& p = startEnabled();
  p.state().passwordProtection = true;
  p.state().protectedCommands[kMnuExit] = true;
  p.settings.passwordAnswer = false;
  p.frm().MenuClick("mnuTrayExit");
  EXPECT_TRUE(logged("AskPassword access Exit"));
  EXPECT_FALSE(p.state().exitRequested);
  p.settings.passwordAnswer = true;
  p.frm().MenuClick("mnuTrayExit");
  EXPECT_TRUE(p.state().exitRequested);
  EXPECT_TRUE(p.frm().tmrEvent().enabled());

  // Without protection, the cookie viewer still passes through CheckAccess, then records its page
  // for the next tick; mnuEnabled toggles the protection.
  log.clear();
  p.state().passwordProtection = false;
  p.frm().MenuClick("mnuCookieViewer");
  EXPECT_TRUE(logged("CheckAccess 2 Cookie Control"));
  EXPECT_EQ(p.frm().m_sDisplayForm, "cmdcookiecontrol");
  p.frm().MenuClick("mnuEnabled");
  EXPECT_TRUE(logged("toggleEnabled"));
}

TEST_F(ProgramTest, PageItemsOpenTheirPageOnTheNextTick) {
  struct Case {
    const char* item;
    const char* page;
  };
  const Case cases[] = {{"mnuRequirePassword", "cmdpasswordcontrol"},
                        {"mnuPopupControl", "cmdadcontrol"},
                        {"mnuCookieViewer", "cmdcookiecontrol"},
                        {"mnuContentViewer", "cmdoffendingwords"}};
  Program& p = startEnabled();
  p.state().firstRun = false;
  // ReleaseConfigWindow gives each case a fresh start. The click only records the page in
  // m_sDisplayForm and starts the timer; the page is shown on the next tick, which also empties
  // m_sDisplayForm.
  for (const Case& c : cases) {
    p.frm().ReleaseConfigWindow();
    log.clear();
    p.frm().MenuClick(c.item);
    EXPECT_FALSE(logged(std::string("config show ") + c.page)) << c.item << ": not inside the menu's click";
    EXPECT_EQ(p.frm().m_sDisplayForm, c.page) << c.item;
    EXPECT_TRUE(p.frm().tmrEvent().enabled()) << c.item;
    advance(100);
    EXPECT_TRUE(logged(std::string("config show ") + c.page)) << c.item;
    EXPECT_TRUE(p.frm().m_sDisplayForm.empty()) << c.item;
  }
}

}  // namespace
}  // namespace vornex::shell::testing
