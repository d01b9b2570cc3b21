/*
 * These tests drive one process's message loop on the desktop's virtual clock, where timers fire
 * at exact millisecond ticks during advance. Posted events run only on pumpPending, in the order
 * they were posted. sleepPumping lets other work run while a handler waits, and an ended process
 * loses its timers and events. Changing the wall-clock date never moves timers, and the transcript
 * notes each new date.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {
namespace {

// Every test gets a fresh desktop with one process. The log records each firing as "name@tick", so
// the tests compare exact timelines.
class SimLoopTest : public ::testing::Test {
 protected:
  SimDesktop desk;
  SimProcess& proc = desk.createProcess("test");
  platform::IMessageLoop& loop = proc.platform().loop;
  std::vector<std::string> log;

  std::string at() { return std::to_string(desk.clock().tickMs()); }
  // The interval is set before the timer is enabled. Callers hold the returned pointer for the
  // length of the test.
  std::unique_ptr<platform::ITimer> timer(const std::string& name, int ms, bool oneShot = false) {
    auto t = loop.createTimer(
        name, [this, name] { log.push_back(name + "@" + at()); }, oneShot);
    t->setInterval(ms);
    t->setEnabled(true);
    return t;
  }
};

TEST_F(SimLoopTest, TimersFireInTimeOrderEachAtItsOwnMoment) {
  auto a = timer("A", 100);
  auto b = timer("B", 250);
  desk.loop().advance(500);
  // At 500 both are due: B was re-armed at 250, before A was at 400, so B goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"A@100", "A@200", "B@250", "A@300", "A@400", "B@500", "A@500"}));
  // advance leaves the clock exactly at its target when no handler sleeps past it.
  EXPECT_EQ(desk.clock().tickMs(), 500);
}

// Both timers are due at 100; B was armed first, so it fires first.
TEST_F(SimLoopTest, TiesGoInTheOrderTheTimersWereArmed) {
  auto b = timer("B", 100);
  auto a = timer("A", 100);
  desk.loop().advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"B@100", "A@100"}));
}

// After firing, a one-shot timer disables itself. Enabling it again arms it from the current tick:
// 1000 + 100 = 1100.
TEST_F(SimLoopTest, OneShotTimerFiresOnceUntilReenabled) {
  auto t = timer("T", 100, true);
  desk.loop().advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"T@100"}));
  EXPECT_FALSE(t->enabled());
  t->setEnabled(true);
  desk.loop().advance(1000);
  EXPECT_EQ(log.back(), "T@1100");
}

// Setting the interval at tick 50 restarts the count, so the timer fires at 150 rather than 100.
TEST_F(SimLoopTest, ChangingTheIntervalRestartsTheCount) {
  auto t = timer("T", 100);
  desk.loop().advance(50);
  t->setInterval(100);
  desk.loop().advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"T@150"}));
}

// An interval of 0 never fires, even while the timer is enabled.
TEST_F(SimLoopTest, DisabledOrZeroIntervalTimersNeverFire) {
  auto t = timer("T", 0);
  auto u = timer("U", 100);
  u->setEnabled(false);
  desk.loop().advance(1000);
  EXPECT_TRUE(log.empty());
}

// While slow sleeps from 100 to 400, fast fires at 150 and 300 but slow is never re-entered. Its
// missed ticks at 200 and 300 collapse into a single firing at 400. That second sleep carries the
// clock past the advance target, to 700.
TEST_F(SimLoopTest, HandlerThatSleepsLetsOtherTimersRunButNotItself) {
  std::unique_ptr<platform::ITimer> slow;
  int depth = 0, maxDepth = 0;
  slow = loop.createTimer("slow", [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    log.push_back("slow-begin@" + at());
    loop.sleepPumping(300);
    log.push_back("slow-end@" + at());
    --depth;
  });
  slow->setInterval(100);
  slow->setEnabled(true);
  auto fast = timer("fast", 150);
  desk.loop().advance(400);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"slow-begin@100", "fast@150", "fast@300", "slow-end@400", "slow-begin@400",
                                           "fast@450", "fast@600", "slow-end@700"}));
}

// An event posted during the pump runs in that same pump, after the events already queued.
TEST_F(SimLoopTest, PumpRunsQueuedEventsInOrderIncludingOnesPostedMeanwhile) {
  loop.post([&] {
    log.push_back("first");
    loop.post([&] { log.push_back("third"); });
  });
  loop.post([&] { log.push_back("second"); });
  EXPECT_TRUE(log.empty());
  loop.pumpPending();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
}

// The handler resets its own timer, and the timer never fires again.
TEST_F(SimLoopTest, TimerMayDestroyItselfInItsHandler) {
  std::unique_ptr<platform::ITimer> t;
  t = loop.createTimer("self", [&] {
    log.push_back("fired");
    t.reset();
  });
  t->setInterval(10);
  t->setEnabled(true);
  desk.loop().advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"fired"}));
}

TEST_F(SimLoopTest, EndedProcessLosesItsTimersAndEvents) {
  auto t = timer("T", 100);
  loop.post([&] { log.push_back("event"); });
  proc.exitProcess(52);
  desk.loop().advance(1000);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(proc.ended());
  EXPECT_EQ(proc.exitCode(), 52);
  // The first process created is numbered 1 in the transcript.
  EXPECT_NE(desk.transcript().text().find("process: 1 exited with code 52"), std::string::npos);
}

// Timers follow the tick count, not the date: moving the date forward or back neither fires the
// timer nor delays it.
TEST_F(SimLoopTest, SettingTheDateAndTimeDoesNotMoveTimers) {
  auto t = timer("T", 1000);
  desk.clock().set(desk.clock().now().addDays(8));
  loop.pumpPending();
  EXPECT_TRUE(log.empty());
  desk.clock().set(desk.clock().now().addHours(-200));
  desk.loop().advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"T@1000"}));
}

// After exit, post is ignored and setEnabled leaves the timer disabled.
TEST_F(SimLoopTest, EndedProcessCannotPostOrArm) {
  auto t = timer("T", 100);
  proc.exitProcess(0);
  loop.post([&] { log.push_back("late event"); });
  t->setEnabled(true);
  desk.loop().advance(1000);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(t->enabled());
}

// messageBox runs queued events before it answers from its default.
TEST_F(SimLoopTest, DialogLetsQueuedEventsRunFirst) {
  loop.post([&] { log.push_back("queued"); });
  desk.dialogs().messageBox({"T", "x", platform::MsgButtons::OK, platform::MsgIcon::None, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"queued"}));
}

// With a 12-hour interval over 48 hours, the ticks cross midnight twice. Each crossing adds a date
// line stamped with the time of day.
TEST_F(SimLoopTest, TranscriptMarksEachNewDate) {
  auto t = loop.createTimer("T", [&] { desk.transcript().line("t", "tick"); });
  t->setInterval(12 * 3600 * 1000);
  t->setEnabled(true);
  desk.transcript().line("x", "start");
  desk.loop().advance(48LL * 3600 * 1000);
  const std::string& out = desk.transcript().text();
  EXPECT_NE(out.find("09:00:00.000 clock: the date is now 1/16/2026"), std::string::npos) << out;
  EXPECT_NE(out.find("09:00:00.000 clock: the date is now 1/17/2026"), std::string::npos) << out;
}

}  // namespace
}  // namespace vornex::sim
