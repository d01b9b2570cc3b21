// The system services on the simulated desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/SimDesktop.h"
#include "shell/basSystem.h"

namespace vornex::shell {
namespace {
using platform::RegRoot;
using platform::WindowHandle;
using platform::WindowSpec;

// Each test gets a fresh simulated desktop, the program's own process "vornex", its state and
// settings store, and the basSystem under test. Members are built in declaration order, so desk
// must come before proc, state before reg (which reads state.settingsRoot), and all three before
// sys.
class basSystemTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  // proc is a reference into desk, so it is only valid while desk lives.
  sim::SimProcess& proc = desk.createProcess("vornex");
  AppState state;
  store::MRegistry reg{desk.registry(), state.settingsRoot};
  // Tests change fields of state after this point and expect sys to act on the new values.
  basSystem sys{proc.platform(), state, reg};

  // A window of another program, in a process of its own unless one is given.
  WindowHandle other(const std::string& caption, bool visible = true, sim::SimProcess* in = nullptr,
                     WindowHandle owner = 0) {
    // Without a given process each call makes a new one, so two calls give windows of two
    // different processes.
    sim::SimProcess& p = in ? *in : desk.createProcess("other");
    WindowSpec spec;
    spec.className = "Other";
    spec.caption = caption;
    spec.visible = visible;
    spec.owner = owner;
    return p.platform().windows.createWindow(spec);
  }
  // A window of the program's own process, hidden unless asked otherwise.
  WindowHandle mine(const std::string& caption, bool visible = false) {
    WindowSpec spec;
    spec.className = "ThunderRT6Main";
    spec.caption = caption;
    spec.visible = visible;
    return proc.platform().windows.createWindow(spec);
  }
  // Searches the whole transcript since the desktop was made, so text logged once stays found for
  // the rest of the test; to check that something is not said again, compare only the text after a
  // marker.
  bool said(const std::string& text) { return desk.transcript().text().find(text) != std::string::npos; }
  // Null once the window is destroyed; tests use that as "closed".
  const sim::SimWindows::Window* win(WindowHandle h) { return desk.windows().find(h); }
};

// The table expects: a first field of false gives 0 whatever follows; platformId 1 gives 1;
// platformId 0 gives 0; platformId 2 gives 2 from major 5 up (10 included) and 0 at major 4,
// unless a sixth field states the class.
TEST_F(basSystemTest, PlatformClassFromTheVersionRecord) {
  struct Case {
    platform::OsVersion v;
    int expected;
  };
  const std::vector<Case> cases = {
      {{true, 2, 5, 0, 2195}, 2},
      {{true, 2, 10, 0, 19045}, 2},
      {{true, 2, 4, 0, 1381}, 0},
      {{true, 1, 4, 10, 2222}, 1},
      {{true, 0, 3, 1, 0}, 0},
      {{false, 2, 5, 1, 0}, 0},
      // A system that states its class keeps its own numbers: a kernel 4.19 is still class 2.
      {{true, 2, 4, 19, 0, 2}, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(basSystem::PlatformClassOf(c.v), c.expected) << c.v.platformId << "." << c.v.major;

  // ReadPlatform takes the class from the simulated desktop and stores both the class and the
  // version text reported for it, e.g. class 0 reads as "2.4.0".
  for (auto [cls, text] : std::vector<std::pair<int, std::string>>{{2, "2.5.1"}, {1, "1.4.10"}, {0, "2.4.0"}}) {
    desk.platformClass = cls;
    sys.ReadPlatform();
    EXPECT_EQ(state.platformClass, cls);
    EXPECT_EQ(state.versionText, text);
  }
}

// The simulated desktop's default login name is "jo".
TEST_F(basSystemTest, LoginNameIsCutAtTheFirstNul) {
  EXPECT_EQ(sys.GetWIndowsLoginUserID(), "jo");
  // The length 11 makes the string keep the NUL and the bytes after it instead of stopping there.
  desk.loginName = std::string("ann\0garbage", 11);
  EXPECT_EQ(sys.GetWIndowsLoginUserID(), "ann");
  desk.loginName.clear();
  EXPECT_EQ(sys.GetWIndowsLoginUserID(), "");
}

// With class 2 the entry follows settingsRoot.chosen (current user to the user folder, local
// machine to the machine folder); with class 1 it goes to the user folder even when the local
// machine was chosen.
TEST_F(basSystemTest, TheStartAtLoginEntryGoesWhereTheInstallationSays) {
  struct Case {
    int platformClass;
    RegRoot chosen;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {2, RegRoot::CurrentUser, desk.sandbox().userStartup()},
      {2, RegRoot::LocalMachine, desk.sandbox().machineStartup()},
      {1, RegRoot::LocalMachine, desk.sandbox().userStartup()},
  };
  std::string program = desk.sandbox().program();
  for (const auto& c : cases) {
    state.platformClass = c.platformClass;
    state.settingsRoot.chosen = c.chosen;
    // Writes "<name>.desktop" into the chosen startup folder and reports success.
    ASSERT_TRUE(sys.CreateStartShortcut(program, "Ad Vornex"));
    std::string path = c.folder + "/Ad Vornex.desktop";
    auto text = desk.files().readFile(path);
    ASSERT_TRUE(text) << path;
    EXPECT_NE(text->find("Exec=\"" + program + "/vornex\"\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("Name=Ad Vornex\n"), std::string::npos) << *text;
    // The folder id is given directly to StartShortcutPath and DeleteStartShortcut, so these two
    // do not read the state.
    int id = c.folder == desk.sandbox().userStartup() ? platform::kStartup : platform::kCommonStartup;
    EXPECT_EQ(sys.StartShortcutPath("Ad Vornex", id), path);
    // The first delete removes the file and the second finds nothing, so no entry is left for the
    // next case.
    EXPECT_TRUE(sys.DeleteStartShortcut("Ad Vornex", id));
    EXPECT_FALSE(sys.DeleteStartShortcut("Ad Vornex", id));
  }
  EXPECT_FALSE(sys.DeleteStartShortcut("Ad Vornex", 8));
}

// DesktopEntry returns the whole file text; the Exec path is always in double quotes, so the space
// in "Ad Vornex" stays part of one argument.
TEST_F(basSystemTest, TheEntryQuotesAProgramPathTheLauncherWouldReadOtherwise) {
  EXPECT_EQ(basSystem::DesktopEntry("Ad Vornex", "/opt/Ad Vornex/bin/vornex"),
            "[Desktop Entry]\nType=Application\nName=Ad Vornex\nExec=\"/opt/Ad Vornex/bin/vornex\"\nTerminal=false\n");
  // $ and " are escaped once for the command line; the backslash of that escape is escaped again
  // for the file; % is doubled so it is not a field code.
  EXPECT_NE(
      basSystem::DesktopEntry("A", "/opt/$HOME \"x\" 100%/v").find("Exec=\"/opt/\\\\$HOME \\\\\"x\\\\\" 100%%/v\"\n"),
      std::string::npos);
}

TEST_F(basSystemTest, TheQuickDisableKey) {
  // Ctrl held, or Shift held with Ctrl untouched, lets everything through; else the protection
  // decides. Each case starts with nothing pressed since the last test.
  struct Case {
    const char* what;
    bool holdCtrl, tapCtrl, shift, enabled, expected;
  };
  const std::vector<Case> cases = {
      {"no key, protection on", false, false, false, true, false},
      {"no key, protection off", false, false, false, false, true},
      {"ctrl held", true, false, false, true, true},
      {"shift held", false, false, true, true, true},
      {"ctrl and shift held", true, false, true, true, true},
      {"shift held, ctrl tapped", false, true, true, true, false},
      {"shift held, ctrl tapped, protection off", false, true, true, false, true},
      {"ctrl tapped alone", false, true, false, true, false},
  };
  // Both keys are released and the pending Ctrl press is consumed, so the only Ctrl activity a
  // case sees is its own.
  for (const auto& c : cases) {
    desk.input().setCtrl(false);
    desk.input().setShift(false);
    desk.input().ctrlPressedSinceLastCall();
    // holdCtrl leaves Ctrl down; tapCtrl presses and releases it, so Ctrl is up but counts as
    // touched.
    if (c.holdCtrl) desk.input().setCtrl(true);
    if (c.tapCtrl) desk.input().tapCtrl();
    desk.input().setShift(c.shift);
    state.enabled = c.enabled;
    // false is the running check (true is start-up); e.g. "shift held, ctrl tapped" gives false
    // because the tap cancels Shift, and with protection off gives true from the protection state
    // alone.
    EXPECT_EQ(sys.Disable_keydown(false), c.expected) << c.what;
  }
}

// Setting Ctrl down and then up acts as a tap, just as tapCtrl does in the table above.
TEST_F(basSystemTest, ShiftCountsAgainOnceTheCtrlTapWasSeen) {
  state.enabled = true;
  desk.input().setShift(true);
  desk.input().setCtrl(true);
  desk.input().setCtrl(false);
  // Ctrl was touched since the last test: Shift does not count this time...
  EXPECT_FALSE(sys.Disable_keydown(false));
  // ...and the tap was used up by that test.
  EXPECT_TRUE(sys.Disable_keydown(false));
}

// At start-up no single key and no key at all leads anywhere: each returns false and no question
// is asked.
TEST_F(basSystemTest, AtStartOnlyCtrlAndShiftTogetherAskWhetherToReset) {
  struct Case {
    bool ctrl, shift;
  };
  for (const auto& c : std::vector<Case>{{false, false}, {true, false}, {false, true}}) {
    desk.input().setCtrl(c.ctrl);
    desk.input().setShift(c.shift);
    EXPECT_FALSE(sys.Disable_keydown(true)) << c.ctrl << c.shift;
  }
  EXPECT_FALSE(said("Reset Vornex"));
}

// With both keys held the reset question is shown; the transcript records caption, text, buttons
// and the answer given.
TEST_F(basSystemTest, AtStartTheAnswerToTheResetQuestionDecides) {
  desk.input().setCtrl(true);
  desk.input().setShift(true);
  for (auto [answer, expected] : std::vector<std::pair<std::string, bool>>{{"No", false}, {"Yes", true}}) {
    // The simulated dialog takes its answer from this queue, so the answer must be queued before
    // the call.
    desk.dialogs().queue({sim::QueuedAnswer::Kind::Button, answer});
    EXPECT_EQ(sys.Disable_keydown(true), expected) << answer;
    EXPECT_TRUE(
        said("msgbox: [Ad Vornex] Reset Vornex control files to installation defaults? {Yes/No} -> " + answer + "\n"))
        << desk.transcript().text();
  }
}

// A press counts for one MouseClick call only, and a key pressed before the check turns that click
// into false.
TEST_F(basSystemTest, AClickCountsOnceAndNotWhenAKeyWasPressed) {
  EXPECT_FALSE(sys.MouseClick());
  desk.input().pressPrimaryButton();
  EXPECT_TRUE(sys.MouseClick());
  EXPECT_FALSE(sys.MouseClick());
  desk.input().pressPrimaryButton();
  desk.input().pressKey(true, false);
  EXPECT_FALSE(sys.MouseClick());
  // The key press was used up with the click.
  desk.input().pressPrimaryButton();
  EXPECT_TRUE(sys.MouseClick());
}

// The cursor position at start-up is the baseline, so no movement gives false; each move or key
// press (of either kind tested) gives true for one call only.
TEST_F(basSystemTest, ActivityStartsFromTheCursorAtStartUp) {
  EXPECT_FALSE(sys.ActivityTest());
  desk.input().moveCursor({10, 20});
  EXPECT_TRUE(sys.ActivityTest());
  EXPECT_FALSE(sys.ActivityTest());
  desk.input().pressKey(false, true);
  EXPECT_TRUE(sys.ActivityTest());
  EXPECT_FALSE(sys.ActivityTest());
  desk.input().pressKey(true, false);
  EXPECT_TRUE(sys.ActivityTest());
}

// main (hidden) and help (visible) belong to other processes; self is the program's own hidden
// window with the same caption as main.
TEST_F(basSystemTest, FindingAWindowByItsCaption) {
  WindowHandle main = other("Ad Vornex - Internet Protection Program", false);
  WindowHandle help = other("Help - Ad Vornex");
  WindowHandle self = mine("Ad Vornex - Internet Protection Program");
  struct Case {
    std::string text;
    int mode;
    bool caseSensitive, visibleOnly;
    WindowHandle excluded, expected;
  };
  // Traced: case-insensitive searches find main while self is excluded; case-sensitive "ad vornex"
  // finds nothing; visibleOnly skips the hidden main; excluding main instead finds self, so the
  // program's own windows are searched too; excluded 0 excludes nothing.
  const std::vector<Case> cases = {
      {"ad vornex - internet protection program", 3, false, false, self, main},
      {"AD VORNEX", 3, false, false, self, main},
      {"ad vornex", 3, true, false, self, 0},
      {"Ad Vornex", 3, true, false, self, main},
      {"Ad Vornex", 3, true, true, self, 0},
      {"Ad Vornex", 2, false, true, self, help},
      {"help - ad vornex", 1, false, false, 0, help},
      {"Help - Ad", 1, false, false, 0, 0},
      {"Ad Vornex - Internet Protection Program", 1, true, false, main, self},
      {"Nothing like it", 2, false, false, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sys.FindWindowByCaption(c.text, c.mode, c.caseSensitive, c.visibleOnly, c.excluded), c.expected)
        << c.text << " mode " << c.mode;
}

// The handle given is the owned window, yet its process's top-level window is closed; the owned
// one also goes only when not starting and on class 2, and another process's window always stays.
TEST_F(basSystemTest, ClosingAProcesssWindows) {
  struct Case {
    bool starting;
    int platformClass;
    bool ownedToo;
  };
  const std::vector<Case> cases = {{false, 2, true}, {true, 2, false}, {false, 1, false}, {false, 0, false}};
  for (const auto& c : cases) {
    // A new process per case, so windows left over by earlier cases do not count.
    sim::SimProcess& p = desk.createProcess("other");
    WindowHandle top = other("Main", true, &p);
    WindowHandle owned = other("Owned", true, &p, top);
    WindowHandle elsewhere = other("Elsewhere");
    state.starting = c.starting;
    state.platformClass = c.platformClass;
    sys.CloseProcessWindows(owned);
    // Closing is posted to the message loop; before the pump all the windows still exist.
    desk.loop().pumpPending();
    EXPECT_EQ(win(top), nullptr);
    EXPECT_EQ(win(owned) == nullptr, c.ownedToo) << c.starting << " " << c.platformClass;
    EXPECT_NE(win(elsewhere), nullptr);
  }
}

TEST_F(basSystemTest, ClassAndTitleOfAWindow) {
  // The length 16 keeps the NUL and the bytes after it; the title is cut at the NUL and trimmed on
  // both sides to "My Title".
  WindowHandle w = other(std::string("  My Title \0rest", 16));
  EXPECT_EQ(sys.WindowTitle(w), "My Title");
  EXPECT_EQ(sys.WindowClass(w), "Other");
  desk.windows().destroy(w);
  // Both lookups on a destroyed window give an empty string.
  EXPECT_EQ(sys.WindowClass(w), "");
  EXPECT_EQ(sys.WindowTitle(w), "");
}

TEST_F(basSystemTest, PlacingAWindowByCode) {
  struct Case {
    std::string code;
    bool startTopmost, startVisible, startMinimized;
    bool topmost, visible, minimized;
  };
  // Traced from the table: "", "-1" and "x" show the window topmost; "-2" and "s-2" clear topmost;
  // "h" hides but keeps topmost; "s" shows and restores a minimized window without making it
  // topmost; "junk" changes nothing on a visible window.
  const std::vector<Case> cases = {
      {"s-2", true, false, true, false, true, false}, {"", false, true, false, true, true, false},
      {"-1", false, true, false, true, true, false},  {"-2", true, true, false, false, true, false},
      {"x", false, false, false, true, true, false},  {"h", true, true, false, true, false, false},
      {"s", false, false, true, false, true, false},  {"junk", false, true, false, false, true, false},
  };
  for (const auto& c : cases) {
    WindowHandle w = mine("Notifier", c.startVisible);
    // A Z-order of -1 is how the case starts with a topmost window.
    if (c.startTopmost) desk.windows().setZOrder(w, -1);
    if (c.startMinimized) desk.windows().show(w, platform::ShowCommand::Minimize);
    // Hidden after the minimize, so a case can start both minimized and hidden.
    if (!c.startVisible) desk.windows().show(w, platform::ShowCommand::Hide);
    sys.FromFront(w, c.code);
    EXPECT_EQ(win(w)->topmost, c.topmost) << "code " << c.code;
    EXPECT_EQ(win(w)->visible, c.visible) << "code " << c.code;
    EXPECT_EQ(win(w)->minimized, c.minimized) << "code " << c.code;
  }
  WindowHandle a = mine("A", true), b = mine("B", true);
  // A numeric code is read as a window handle: a is placed directly after b in the top-level
  // order.
  sys.FromFront(a, std::to_string(b));
  auto order = desk.windows().topLevel();
  EXPECT_EQ(std::find(order.begin(), order.end(), a) - std::find(order.begin(), order.end(), b), 1);
}

TEST_F(basSystemTest, TransparencyOnlyOnTheNewestPlatformClass) {
  WindowHandle w = mine("Notifier", true);
  struct Case {
    int platformClass, level, expected;
  };
  // On class 2 the level is clamped to 0..255 (300 gives 255, -5 gives 0); classes 1 and 0 leave
  // the opacity as the last class-2 case set it, which is why they expect 0 after the -5 case.
  const std::vector<Case> cases = {{2, 128, 128}, {2, 300, 255}, {2, 0, 0},  {2, 200, 200},
                                   {2, -5, 0},    {1, 100, 0},   {0, 100, 0}};
  for (const auto& c : cases) {
    state.platformClass = c.platformClass;
    sys.SetTransparency(w, c.level);
    EXPECT_EQ(win(w)->opacity, c.expected) << c.platformClass << " " << c.level;
  }
}

TEST_F(basSystemTest, SoundsAndTheBeepForNoFile) {
  // An empty file name beeps and counts as played.
  EXPECT_TRUE(sys.PlayWavFile("", true));
  EXPECT_TRUE(said("sound: beep 500 Hz 150 ms"));
  std::string wav = desk.sandbox().program() + "/Sound/Ad Vornex.wav";
  EXPECT_FALSE(sys.PlayWavFile(wav, true));
  // The transcript shows the program folder as $PROGRAM; true means an asynchronous play.
  EXPECT_TRUE(said("sound: cannot play $PROGRAM/Sound/Ad Vornex.wav (asynchronous)"));
  std::filesystem::create_directories(desk.sandbox().program() + "/Sound");
  // Once the file exists, here holding only four bytes, it is played.
  std::ofstream(wav) << "RIFF";
  EXPECT_TRUE(sys.PlayWavFile(wav, false));
  EXPECT_TRUE(said("sound: play $PROGRAM/Sound/Ad Vornex.wav\n"));
}

TEST_F(basSystemTest, TheMessengerSwitchActsOnlyWhereTheServiceExists) {
  // No such service on this machine: nothing to read, nothing written, no notice.
  EXPECT_FALSE(sys.MessengerEnabled());
  sys.MessengerSet(true);
  EXPECT_FALSE(desk.registry().keyExists(RegRoot::LocalMachine, basSystem::kMessengerKey));
  EXPECT_FALSE(said("Messenger Service"));

  // Creating the key makes the service exist; its Start value "4" reads as disabled.
  ASSERT_TRUE(reg.WriteRegValue(RegRoot::LocalMachine, basSystem::kMessengerKey, "Start", "4", true));
  EXPECT_FALSE(sys.MessengerEnabled());
  sys.MessengerSet(true);
  EXPECT_TRUE(sys.MessengerEnabled());
  EXPECT_TRUE(said("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Messenger \"Start\" = dword:00000002"));
  EXPECT_TRUE(said("Changing 'Messenger Service' requires restarting your computer"));

  // Older systems have no such switch.
  state.platformClass = 1;
  sys.MessengerSet(false);
  EXPECT_FALSE(sys.MessengerEnabled());
  state.platformClass = 2;
  EXPECT_TRUE(sys.MessengerEnabled());

  // Not written (only the administrator may): no notice that asks for a pointless restart.
  desk.registry().setMachineRootWritable(false);
  // The restart notice from earlier is still in the transcript, so only the text after this point
  // is checked.
  std::size_t before = desk.transcript().text().size();
  sys.MessengerSet(false);
  std::string after = desk.transcript().text().substr(before);
  EXPECT_EQ(after.find("requires restarting"), std::string::npos) << after;
  EXPECT_TRUE(sys.MessengerEnabled());
}

// The numbers fit a work area 1024 wide that ends at the taskbar top 738: (1024 - 400) / 2 = 312
// and (738 - 300) / 2 = 219.
TEST_F(basSystemTest, CentreCursorAndTaskbar) {
  WindowHandle w = mine("Config", true);
  desk.windows().move(w, {0, 0, 400, 300});
  sys.Centre(w);
  EXPECT_EQ(desk.windows().find(w)->spec.rect, (platform::Rect{312, 219, 400, 300}));
  desk.input().moveCursor({322, 239});
  // The cursor is (10, 20) from the window's corner, and each offset comes back multiplied by 15.
  EXPECT_EQ(sys.CursorIn(w), (platform::Point{150, 300}));
  auto tb = sys.TaskbarRect();
  EXPECT_EQ(tb.top, 738);
  EXPECT_EQ(tb.height, 30);
  EXPECT_EQ(tb.edge, 3);
}

// --- Single instance on the shared window table ------------------------------------------------

class PrevInstanceTest : public basSystemTest {
 protected:
  // self is a member initializer, so it exists before SetUp marks the state as starting.
  void SetUp() override { state.starting = true; }
  WindowHandle self = mine(kMainCaption);
};

// With no other instance only "quit", trimmed and in any case, tells this process to end.
TEST_F(PrevInstanceTest, AloneOnlyQuitEnds) {
  EXPECT_FALSE(sys.PrevInstance(self, ""));
  EXPECT_FALSE(sys.PrevInstance(self, "somefile.txt"));
  EXPECT_TRUE(sys.PrevInstance(self, "quit"));
  EXPECT_TRUE(sys.PrevInstance(self, " QUIT "));
}

// The first instance's caption differs only in letter case and is still found.
TEST_F(PrevInstanceTest, ASecondStartActivatesTheFirst) {
  sim::SimProcess& first = desk.createProcess("vornex (first)");
  int activated = 0;
  WindowSpec spec;
  spec.className = "ThunderRT6Main";
  spec.caption = "AD VORNEX - Internet Protection Program";
  spec.onActivate = [&] { ++activated; };
  WindowHandle theirs = first.platform().windows.createWindow(spec);

  EXPECT_TRUE(sys.PrevInstance(self, ""));
  desk.loop().pumpPending();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(desk.windows().foreground(), theirs);
  // The transcript shows self was given the caption "#$#" on the way, and it ends with
  // kMainCaption again.
  EXPECT_EQ(desk.windows().find(self)->spec.caption, kMainCaption);
  EXPECT_TRUE(said("window: " + std::to_string(self) + " caption \"#$#\"")) << desk.transcript().text();
}

TEST_F(PrevInstanceTest, QuitClosesTheFirstsWindowsAndWaitsAboutASecond) {
  sim::SimProcess& first = desk.createProcess("vornex (first)");
  WindowHandle theirs = other(kMainCaption, false, &first);
  WindowHandle notifier = other("Notifier", true, &first, theirs);
  WindowHandle unrelated = other("Unrelated");
  auto t0 = desk.clock().tickMs();

  EXPECT_TRUE(sys.PrevInstance(self, "quit"));
  EXPECT_EQ(win(theirs), nullptr);
  EXPECT_NE(win(notifier), nullptr);  // owned windows go with their owner's own shut-down
  EXPECT_NE(win(unrelated), nullptr);
  EXPECT_EQ(desk.windows().find(self)->spec.caption, "#$#");
  // The simulated clock advanced by exactly 1000 ms during the call.
  EXPECT_EQ(desk.clock().tickMs() - t0, 1000);
}

// allowExit returning false: nothing is closed, refused is set, the call returns false and self
// gets its caption back.
TEST_F(PrevInstanceTest, ARefusedExitLeavesTheFirstRunning) {
  sim::SimProcess& first = desk.createProcess("vornex (first)");
  WindowHandle theirs = other(kMainCaption, false, &first);
  bool refused = false;
  EXPECT_FALSE(sys.PrevInstance(
      self, "quit", [] { return false; }, &refused));
  EXPECT_TRUE(refused);
  desk.loop().pumpPending();
  EXPECT_NE(win(theirs), nullptr);
  EXPECT_EQ(desk.windows().find(self)->spec.caption, kMainCaption);
}

// --- Single instance through the platform's channel ----------------------------------------------

// Answers claims in the order given (the last one again and again), and takes or refuses sends.
struct FakeChannel : platform::ISingleInstance {
  // Must not be empty: the index below is answers.size() - 1 at most.
  std::vector<Claim> answers = {Claim::First};
  std::size_t claims = 0;
  bool takes = true;
  std::vector<std::string> sent;
  std::function<void(const std::string&)> handler;
  Claim claim(std::function<void(const std::string&)> onRequest) override {
    handler = std::move(onRequest);
    // claims counts every call; once it passes the last answer that answer repeats, e.g. {Running,
    // First} gives Running, then First, First...
    return answers[std::min(claims++, answers.size() - 1)];
  }
  bool send(const std::string& request) override {
    sent.push_back(request);
    return takes;
  }
};

// withChannel is a copy of the process's platform with its single-instance service pointed at
// channel; it is declared after channel so the pointer is valid, and real uses it while the
// inherited sys keeps the platform without one.
class ChannelTest : public PrevInstanceTest {
 protected:
  FakeChannel channel;
  platform::Platform withChannel = [this] {
    platform::Platform p = proc.platform();
    p.singleInstance = &channel;
    return p;
  }();
  basSystem real{withChannel, state, reg};
};

TEST_F(ChannelTest, TheRunningInstanceIsReachedThroughTheChannel) {
  using C = platform::ISingleInstance::Claim;
  struct Case {
    std::vector<C> claims;
    bool takes;
    std::string commandLine;
    bool allowExit;
    bool result, refused;
    std::vector<std::string> sent;
    std::size_t claimsMade;
  };
  // Traced: First ends only for "quit", with nothing sent; Running sends "activate" for an empty
  // line or a file name and "quit" for quit; a refused exit sends nothing; a refused send claims
  // again and ends unless the second claim is First.
  const std::vector<Case> cases = {
      {{C::First}, true, "", true, false, false, {}, 1},
      {{C::First}, true, "quit", true, true, false, {}, 1},
      {{C::Unavailable}, true, "", true, false, false, {}, 1},
      {{C::Running}, true, "", true, true, false, {"activate"}, 1},
      {{C::Running}, true, "page.html", true, true, false, {"activate"}, 1},
      {{C::Running}, true, "quit", true, true, false, {"quit"}, 1},
      {{C::Running}, true, "quit", false, false, true, {}, 1},
      // The running instance ended just as this one started: this one takes over...
      {{C::Running, C::First}, false, "", true, false, false, {"activate"}, 2},
      // ...and with "quit" there is nothing left to close.
      {{C::Running, C::First}, false, "quit", true, true, false, {"quit"}, 2},
      // Another start took over first, or the channel broke: this one ends as it would have.
      {{C::Running, C::Running}, false, "", true, true, false, {"activate"}, 2},
      {{C::Running, C::Unavailable}, false, "", true, true, false, {"activate"}, 2},
  };
  // The one channel serves every case, so its answers, counters and record are reset each time.
  for (const auto& c : cases) {
    channel.answers = c.claims;
    channel.claims = 0;
    channel.takes = c.takes;
    channel.sent.clear();
    bool refused = false;
    bool r = real.PrevInstance(
        self, c.commandLine, [&] { return c.allowExit; }, &refused);
    std::string what = "\"" + c.commandLine + "\" with " + std::to_string(c.claims.size()) + " claims, send " +
                       (c.takes ? "taken" : "refused");
    EXPECT_EQ(r, c.result) << what;
    EXPECT_EQ(refused, c.refused) << what;
    EXPECT_EQ(channel.sent, c.sent) << what;
    EXPECT_EQ(channel.claims, c.claimsMade) << what;
  }
}

TEST_F(ChannelTest, TheFirstInstanceActsOnWhatLaterStartsAsk) {
  int activated = 0;
  WindowHandle main = mine(kMainCaption);
  WindowHandle notifier = mine("Notifier", true);
  // The fifth argument is called for each request a later start sends.
  EXPECT_FALSE(real.PrevInstance(main, "", {}, nullptr, [&] { ++activated; }));
  ASSERT_TRUE(channel.handler);

  // The main window is hidden, so its own activation handler is what activates it.
  channel.handler("activate");
  desk.loop().pumpPending();
  EXPECT_EQ(activated, 1);
  // Any request other than "activate" or "quit", such as a file name, also activates.
  channel.handler("page.html");
  EXPECT_EQ(activated, 2);

  // "quit" destroys every window of this process, the visible notifier included, without calling
  // the activation handler.
  channel.handler("quit");
  desk.loop().pumpPending();
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(win(main), nullptr);
  EXPECT_EQ(win(notifier), nullptr);
}

TEST_F(ChannelTest, WithoutAnActivationHandlerTheMainWindowIsBroughtForward) {
  int activated = 0;
  WindowSpec spec;
  spec.className = "ThunderRT6Main";
  spec.caption = kMainCaption;
  spec.onActivate = [&] { ++activated; };
  WindowHandle main = proc.platform().windows.createWindow(spec);
  // Without a fifth argument an "activate" request calls the window's own onActivate and makes it
  // the foreground window.
  EXPECT_FALSE(real.PrevInstance(main, ""));
  channel.handler("activate");
  desk.loop().pumpPending();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(desk.windows().foreground(), main);
}

}  // namespace
}  // namespace vornex::shell
