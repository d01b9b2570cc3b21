// The pieces of a process that runs on this machine without a desktop session: the real clock and
// message loop, and the windows, dialogs, sound and processes of such a process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/posix/HeadlessDialogs.h"
#include "platform/posix/HeadlessSound.h"
#include "platform/posix/HeadlessWindows.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PosixProcesses.h"

namespace vornex {
namespace {
using platform::WindowHandle;
using platform::WindowSpec;
using namespace posix;

// Each test gets its own clock and a loop built from it; `clock` must stay declared before `loop`,
// because members are built in declaration order and `loop` is built from `clock`.
class PosixLoopTest : public ::testing::Test {
 protected:
  PosixClock clock;
  PosixLoop loop{clock};
  // Sleeps pumping until done() holds, five seconds at most (a busy machine may be slow).
  template <class F>
  void pumpUntil(F done) {
    // The deadline is fixed once, before the first check, so a condition that never holds ends the
    // wait after the limit instead of pumping forever.
    auto until = clock.tickMs() + 5000;
    while (!done() && clock.tickMs() < until) loop.sleepPumping(5);
  }
};

TEST_F(PosixLoopTest, TimersFireWhileTheThreadSleepsPumping) {
  int periodic = 0, once = 0;
  auto every = loop.createTimer("every", [&] { ++periodic; });
  // The trailing `true` makes this timer fire once: the checks below expect exactly one call and
  // the timer left disabled afterwards.
  auto single = loop.createTimer(
      "once", [&] { ++once; }, true);
  every->setInterval(10);
  every->setEnabled(true);
  single->setInterval(30);
  single->setEnabled(true);
  auto t0 = clock.tickMs();
  // The 10 ms timer falls due inside this sleep, yet the call must still last the full 20 ms
  // rather than return after running it.
  loop.sleepPumping(20);
  EXPECT_GE(clock.tickMs() - t0, 20);
  // Three 10 ms ticks take at least 30 ms, by which point the 30 ms single timer is due as well.
  pumpUntil([&] { return periodic >= 3 && once > 0; });
  // A further 40 ms gives the single timer every chance to fire again, so `once` staying at 1
  // shows it really stopped.
  loop.sleepPumping(40);
  EXPECT_GE(periodic, 3);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(single->enabled());
  every->setEnabled(false);
  int before = periodic;
  // Thirty milliseconds cover three of the disabled timer's intervals; the count must not move.
  loop.sleepPumping(30);
  EXPECT_EQ(periodic, before);
}

TEST_F(PosixLoopTest, ATimerNeverReentersItsOwnHandlerAndMayDestroyItself) {
  int ticks = 0, depth = 0, deepest = 0;
  // `t` is declared before the handler so the handler can capture it by reference and destroy its
  // own timer.
  std::unique_ptr<platform::ITimer> t;
  t = loop.createTimer("self", [&] {
    ++ticks;
    // `depth` counts how many calls of the handler are active at once. The 25 ms pump inside it
    // outlasts the 5 ms interval, so the timer is due again while its handler runs, and `deepest`
    // staying 1 shows it was not re-entered.
    deepest = std::max(deepest, ++depth);
    loop.sleepPumping(25);  // pumps while the handler runs
    --depth;
    // The second tick destroys the timer from inside its own handler; no third tick may follow.
    if (ticks == 2) t.reset();
  });
  t->setInterval(5);
  t->setEnabled(true);
  pumpUntil([&] { return t == nullptr; });
  // Extra pumping after destruction would expose a late tick on a freed timer.
  loop.sleepPumping(20);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(t, nullptr);
}

TEST_F(PosixLoopTest, PumpingRunsQueuedWorkInOrderWithoutWaiting) {
  std::vector<int> ran;
  loop.post([&] {
    ran.push_back(1);
    // Work posted from inside running work still runs in the same `pumpPending` call, but behind
    // the 2 already queued, giving 1, 2, 3.
    loop.post([&] { ran.push_back(3); });
  });
  loop.post([&] { ran.push_back(2); });
  // A 60-second timer is not due, so `pumpPending` must return without waiting for it and 99 never
  // appears.
  auto later = loop.createTimer("later", [&] { ran.push_back(99); });
  later->setInterval(60000);
  later->setEnabled(true);
  loop.pumpPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(PosixLoopTest, WorkPostedFromAnotherThreadWakesTheLoop) {
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The value passed to `quit` becomes `run`'s return value.
    loop.post([&] { loop.quit(7); });
  });
  // With no timer armed the loop waits for nothing but posted work.
  EXPECT_EQ(loop.run(), 7);
  // Joined only after `run` returns, since the other thread's post is what ends it.
  other.join();
}

TEST_F(PosixLoopTest, RunEndsWhenATimerQuits) {
  // A one-shot timer that calls `quit` ends `run` on its first firing.
  auto t = loop.createTimer(
      "end", [&] { loop.quit(0); }, true);
  t->setInterval(15);
  t->setEnabled(true);
  auto t0 = clock.tickMs();
  EXPECT_EQ(loop.run(), 0);
  // `run` cannot end before the 15 ms interval has passed.
  EXPECT_GE(clock.tickMs() - t0, 15);
}

TEST(PosixClockTest, TheBiasFollowsTheTimeZone) {
  std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  // An unset TZ and an empty one are kept apart, so restoring puts back exactly the original
  // state.
  bool had = std::getenv("TZ") != nullptr;
  PosixClock clock;
  struct Case {
    const char* tz;
    int bias;
  };
  // POSIX TZ offsets count hours west of UTC, so ABC5 gives +300 minutes and IST-5:30 gives
  // -(5·60+30) = -330; the bias has the same sign.
  for (const auto& c : std::vector<Case>{{"UTC0", 0}, {"XYZ-3", -180}, {"ABC5", 300}, {"IST-5:30", -330}}) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // `tzset` above is what makes the new TZ take effect before the bias is read.
    EXPECT_EQ(clock.timeZoneBiasMinutes(), c.bias) << c.tz;
    // Local time less the bias is UTC.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    DateTime local = clock.now();
    DateTime expectedUtc =
        DateTime::fromCivil(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // Example: under ABC5 local 07:00 plus 300 minutes is 12:00 UTC. Two seconds of slack allow
    // for the clock crossing a second boundary between `time` and `now`.
    EXPECT_LE(std::llabs(local.addMinutes(c.bias).wholeSeconds() - expectedUtc.wholeSeconds()), 2) << c.tz;
  }
  // The process-wide TZ is restored so later tests see the original zone.
  if (had) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
  auto a = clock.tickMs();
  // Successive ticks must never go backwards.
  EXPECT_GE(clock.tickMs(), a);
}

class HeadlessWindowsTest : public ::testing::Test {
 protected:
  PosixClock clock;
  PosixLoop loop{clock};
  // 42 is the process id these windows report; see `processOf` below.
  HeadlessWindows windows{loop, 42};
  WindowHandle make(const std::string& caption, bool visible, WindowHandle owner = 0) {
    WindowSpec spec;
    spec.className = "Form";
    spec.caption = caption;
    spec.visible = visible;
    spec.owner = owner;
    return windows.createWindow(spec);
  }
};

TEST_F(HeadlessWindowsTest, OnlyAShownWindowCanBeActivated) {
  int activated = 0;
  WindowSpec spec;
  spec.caption = "Main";
  spec.onActivate = [&] { ++activated; };
  WindowHandle main = windows.createWindow(spec);
  // A window created without being shown is refused the foreground, and pumping shows no
  // activation was queued for it.
  EXPECT_FALSE(windows.setForeground(main));
  loop.pumpPending();
  EXPECT_EQ(activated, 0);
  EXPECT_EQ(windows.foreground(), 0);
  windows.show(main, platform::ShowCommand::ShowNormal);
  EXPECT_TRUE(windows.setForeground(main));
  EXPECT_EQ(activated, 0);  // the activation arrives as a message
  loop.pumpPending();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(windows.foreground(), main);
  // Hiding the foreground window leaves no foreground window at all.
  windows.show(main, platform::ShowCommand::Hide);
  EXPECT_EQ(windows.foreground(), 0);
}

TEST_F(HeadlessWindowsTest, CloseRequestsArriveAsMessages) {
  int asked = 0;
  WindowSpec spec;
  spec.caption = "Main";
  spec.onCloseRequest = [&] { ++asked; };
  WindowHandle main = windows.createWindow(spec);
  WindowHandle plain = make("Plain", true);
  WindowHandle owned = make("Owned", true, plain);
  // `postClose` only queues the request; nothing happens until the loop is pumped.
  EXPECT_TRUE(windows.postClose(main));
  EXPECT_TRUE(windows.postClose(plain));
  EXPECT_EQ(asked, 0);
  loop.pumpPending();
  EXPECT_EQ(asked, 1);
  // A window with a close handler is only asked to close, so it stays.
  EXPECT_TRUE(windows.exists(main));
  // A window without a close handler simply goes, and its owned windows with it.
  EXPECT_FALSE(windows.exists(plain));
  EXPECT_FALSE(windows.exists(owned));
  EXPECT_FALSE(windows.postClose(plain));
  EXPECT_EQ(windows.processOf(main), 42);
  // A window that no longer exists reports process 0.
  EXPECT_EQ(windows.processOf(plain), 0);
}

TEST_F(HeadlessWindowsTest, TheListingIsThisProcesssWindowsInZOrder) {
  WindowHandle a = make("A", true), b = make("B", true), c = make("C", false);
  // The listing is newest first and includes hidden windows such as `c`.
  EXPECT_EQ(windows.topLevelWindows(), (std::vector<WindowHandle>{c, b, a}));
  // Order -1 makes `a` topmost and puts it in front; `d`, created later, still lands behind it.
  EXPECT_TRUE(windows.setZOrder(a, -1));
  EXPECT_TRUE(windows.isTopmost(a));
  WindowHandle d = make("D", true);
  EXPECT_EQ(windows.topLevelWindows(), (std::vector<WindowHandle>{a, d, c, b}));
  // Order -2 clears topmost without moving `a`; passing a window handle places the window right
  // after it, so `d` goes behind `b`.
  EXPECT_TRUE(windows.setZOrder(a, -2));
  EXPECT_FALSE(windows.isTopmost(a));
  EXPECT_TRUE(windows.setZOrder(d, b));
  EXPECT_EQ(windows.topLevelWindows(), (std::vector<WindowHandle>{a, c, b, d}));
  EXPECT_TRUE(windows.setCaption(b, "B2"));
  EXPECT_EQ(windows.caption(b), "B2");
  std::string got;
  WindowSpec spec;
  spec.onSetText = [&](const std::string& t) { got = t; };
  WindowHandle e = windows.createWindow(spec);
  // The text reaches `onSetText` unchanged, control byte included.
  EXPECT_TRUE(windows.sendText(e, "12345\x01open"));
  EXPECT_EQ(got, "12345\x01open");
  // With no desktop, the screen is an empty rectangle.
  EXPECT_EQ(windows.screenRect(), platform::Rect{});
}

TEST(HeadlessDialogsTest, NoOneToAskSoTheDefaultIsTakenAndLogged) {
  std::vector<std::string> log;
  HeadlessDialogs dialogs([&](const std::string& l) { log.push_back(l); });
  using platform::MsgAnswer;
  using platform::MsgButtons;
  // The last field is the index of the default button: 0 picks Yes here, while 2 in Yes/No/Cancel
  // picks Cancel.
  EXPECT_EQ(dialogs.messageBox({"Ad Vornex", "Apply changes?", MsgButtons::YesNo, platform::MsgIcon::Question, 0}),
            MsgAnswer::Yes);
  EXPECT_EQ(dialogs.messageBox({"Ad Vornex", "Really?", MsgButtons::YesNoCancel, platform::MsgIcon::Question, 2}),
            MsgAnswer::Cancel);
  // An input box has no default to take, so it counts as cancelled.
  EXPECT_EQ(dialogs.inputBox({"Ad Vornex", "Password", "", true}), std::nullopt);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "msgbox: [Ad Vornex] Apply changes? {Yes/No} -> Yes (default, no desktop)",
                     "msgbox: [Ad Vornex] Really? {Yes/No/Cancel} -> Cancel (default, no desktop)",
                     "input: [Ad Vornex] Password -> cancelled (no desktop)",
                 }));
}

TEST(HeadlessSoundTest, ThereIsNoSoundOutput) {
  std::vector<std::string> log;
  HeadlessSound sound([&](const std::string& l) { log.push_back(l); });
  sound.beep(500, 150);
  // The `true` argument shows up as "(asynchronous)" in the log line.
  EXPECT_FALSE(sound.playFile("/opt/vornex/Sound/Ad Vornex.wav", true));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "sound: beep 500 Hz 150 ms (no sound output)",
                     "sound: not played (no sound output): /opt/vornex/Sound/Ad Vornex.wav (asynchronous)",
                 }));
}

TEST(PosixProcessesTest, ProgramsStartWithTheirArgumentsAsGiven) {
  // Quoted parts keep their spaces, adjacent quoted parts join ("a b""c" gives "a bc"), a double
  // space separates only once, and "" yields an empty argument.
  EXPECT_EQ(PosixProcesses::splitCommandLine("\"/opt/Ad Vornex/vornex\" quit  \"a b\"\"c\" \"\""),
            (std::vector<std::string>{"/opt/Ad Vornex/vornex", "quit", "a bc", ""}));
  PosixProcesses processes;
  EXPECT_EQ(processes.currentProcessId(), ::getpid());
  // Arguments a shell would expand or split on are passed, and the only requirement is that a
  // process id above zero comes back.
  EXPECT_GT(processes.startProgram("true", {"$HOME", ";", "ignored"}), 0);
  // Failure to start is reported as process id 0, and as false for `openWithAssociated`.
  EXPECT_EQ(processes.startProgram("/nonexistent/program", {}), 0);
  EXPECT_EQ(processes.startProcess(""), 0);
  EXPECT_FALSE(processes.openWithAssociated("neither a path nor an address"));
}

TEST(PosixProcessesTest, WithAnExitHandlerTheCallerUnwinds) {
  PosixProcesses processes;
  int code = -1;
  processes.setExitHandler([&](int c) { code = c; });
  // With a handler set, `exitProcess` hands it the code and returns, so the test keeps running.
  processes.exitProcess(52);
  EXPECT_EQ(code, 52);
}

}  // namespace
}  // namespace vornex
