/*
 * Drives the simulated message loop. post() queues work per process, pumpPending() drains the
 * queue and fires timers already due, and advance() moves the virtual clock forward one due timer
 * at a time. Queued work is always drained before the next timer fires. dropProcess() cuts an
 * ended process out of both the queue and the timer table.
 */
#include "platform/sim/SimLoop.h"

#include <utility>

namespace vornex::sim {
SimLoop::SimLoop(SimClock& clock, Transcript& transcript)
    : clock_(clock),
      transcript_(transcript),
      timers_([this] { return clock_.tickMs(); }, [this](std::int64_t pid) { return !ended(pid); }) {}

std::unique_ptr<platform::ITimer> SimLoop::createTimer(platform::ProcessId pid, std::string name,
                                                       std::function<void()> onTick, bool oneShot) {
  return timers_.create(pid, std::move(name), std::move(onTick), oneShot);
}

void SimLoop::post(platform::ProcessId pid, std::function<void()> work) {
  // A dropped process can queue nothing more, even from a handler still running for it.
  if (ended(pid)) return;
  queue_.push_back({pid, std::move(work)});
}

bool SimLoop::runOneQueued() {
  if (queue_.empty()) return false;
  Event e = std::move(queue_.front());
  queue_.pop_front();
  if (e.work) e.work();
  return true;
}

void SimLoop::fire(const std::shared_ptr<posix::TimerTable::Timer>& t) {
  if (traceTimers_) transcript_.line("timer", t->name + " fired (process " + std::to_string(t->owner) + ")");
  timers_.fire(t);
}

void SimLoop::pumpPending() {
  for (;;) {
    if (runOneQueued()) continue;
    auto t = timers_.nextDue(clock_.tickMs());
    if (!t) break;
    fire(t);
  }
}

// The target is fixed before any handler runs. For example, at tick 1000, advance(250) aims at
// 1250. A timer due at 1100 moves the clock by 100 and fires, then the clock moves the last 150.
void SimLoop::advance(std::int64_t ms) {
  if (ms < 0) ms = 0;
  const std::int64_t target = clock_.tickMs() + ms;
  for (;;) {
    while (runOneQueued()) {
    }
    auto t = timers_.nextDue(target);
    if (!t) break;
    // The clock jumps exactly to the timer's due time, so its handler sees its own moment.
    clock_.advanceBy(t->dueMs - clock_.tickMs());
    fire(t);
  }
  clock_.advanceBy(target - clock_.tickMs());
  while (runOneQueued()) {
  }
}

void SimLoop::dropProcess(platform::ProcessId pid) {
  // The process is marked ended first, so post() and its timers refuse it from here on.
  ended_.insert(pid);
  timers_.disableOwner(pid);
  // The queue is rebuilt with the other processes' events in their original order.
  std::deque<Event> keep;
  for (auto& e : queue_)
    if (e.pid != pid) keep.push_back(std::move(e));
  queue_ = std::move(keep);
}

}  // namespace vornex::sim
