// The timer table's queue against the plain rule it implements: the next timer is the enabled one
// with an interval that falls due first, ties in the order they were armed, never one whose handler
// is running. Random timers are armed, re-armed, disabled, destroyed and fired (some from inside
// another timer's handler) while the sequence of firings is compared with a scan of every timer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/TimerTable.h"

namespace vornex::posix {
namespace {

struct Model {
  bool alive = true, enabled = false, running = false, oneShot = false;
  int interval = 0;
  std::int64_t due = 0;
  std::uint64_t seq = 0;
};

TEST(TimerTableTest, TheQueueFiresWhatAScanOfEveryTimerWouldFire) {
  std::int64_t now = 0;
  TimerTable table([&now] { return now; });
  std::mt19937 gen(7);
  auto below = [&gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };

  const int count = 60;
  std::vector<Model> model(static_cast<std::size_t>(count));
  std::vector<std::unique_ptr<platform::ITimer>> timers(static_cast<std::size_t>(count));
  std::uint64_t seq = 0;
  std::vector<int> fired;
  std::shared_ptr<TimerTable::Timer> last;
  int depth = 0;

  // The plain rule: scan every timer.
  auto expected = [&](std::int64_t limit) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
      const Model& m = model[static_cast<std::size_t>(i)];
      if (!m.alive || !m.enabled || m.running || m.interval <= 0 || m.due > limit) continue;
      const Model* b = best < 0 ? nullptr : &model[static_cast<std::size_t>(best)];
      if (b == nullptr || m.due < b->due || (m.due == b->due && m.seq < b->seq)) best = i;
    }
    return best;
  };
  auto arm = [&](int i) {
    Model& m = model[static_cast<std::size_t>(i)];
    m.due = now + m.interval;
    m.seq = ++seq;
  };
  std::function<void(std::int64_t)> runDue;
  auto create = [&](int i) {
    const bool oneShot = below(4) == 0;
    timers[static_cast<std::size_t>(i)] = table.create(
        1, "t" + std::to_string(i),
        [&, i] {
          fired.push_back(i);
          // Now and then a handler lets due timers run inside it.
          if (depth < 2 && below(10) == 0) {
            ++depth;
            runDue(now);
            --depth;
          }
        },
        oneShot);
    model[static_cast<std::size_t>(i)] = Model{};
    model[static_cast<std::size_t>(i)].oneShot = oneShot;
  };
  runDue = [&](std::int64_t limit) {
    for (;;) {
      int want = expected(limit);
      auto t = table.nextDue(limit);
      ASSERT_EQ(t ? std::stoi(t->name.substr(1)) : -1, want) << "at " << now;
      if (!t) return;
      Model& m = model[static_cast<std::size_t>(want)];
      if (m.due > now) now = m.due;
      m.due = now + m.interval;
      m.seq = ++seq;
      if (m.oneShot) m.enabled = false;
      m.running = true;
      table.fire(t);
      model[static_cast<std::size_t>(want)].running = false;
    }
  };

  for (int i = 0; i < count; ++i) create(i);
  for (int step = 0; step < 4000; ++step) {
    int i = below(count);
    Model& m = model[static_cast<std::size_t>(i)];
    switch (below(6)) {
      case 0:
        timers[static_cast<std::size_t>(i)]->setInterval(below(5) == 0 ? 0 : 1 + below(50));
        m.interval = timers[static_cast<std::size_t>(i)]->interval();
        if (m.enabled) arm(i);
        break;
      case 1:
        timers[static_cast<std::size_t>(i)]->setEnabled(true);
        m.enabled = true;
        arm(i);
        break;
      case 2:
        timers[static_cast<std::size_t>(i)]->setEnabled(false);
        m.enabled = false;
        break;
      case 3:
        timers[static_cast<std::size_t>(i)].reset();
        create(i);
        break;
      default: {
        std::int64_t target = now + below(30);
        runDue(target);
        if (now < target) now = target;
        ASSERT_EQ(table.earliestDue(),
                  [&] {
                    std::int64_t e = -1;
                    for (const Model& x : model)
                      if (x.alive && x.enabled && !x.running && x.interval > 0 && (e < 0 || x.due < e)) e = x.due;
                    return e;
                  }())
            << "at " << now;
      }
    }
  }
  EXPECT_GT(fired.size(), 1000u);
}

}  // namespace
}  // namespace vornex::posix
