#pragma once
// The timers of one message loop, shared by the real loop and the simulated one: timer controls
// that fire every interval while enabled, earliest first (ties in the order they were armed), never
// re-entering their own handler, counting the loop's clock ticks. The loop decides when to look for
// due timers and how to wait; this table decides which one is due and fires it. Armed timers wait
// in a queue ordered by due moment and arming order, so finding the next one costs the log of
// their number, however many there are.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "platform/IMessageLoop.h"

namespace vornex::posix {

class TimerTable {
 public:
  // now: the loop's clock ticks in ms. mayArm: whether a timer of this owner may still be enabled
  // (an ended process's timers may not); absent, every timer may.
  explicit TimerTable(std::function<std::int64_t()> now, std::function<bool(std::int64_t owner)> mayArm = {})
      : now_(std::move(now)), mayArm_(std::move(mayArm)) {}

  struct Timer : std::enable_shared_from_this<Timer> {
    std::int64_t owner = 0;
    std::string name;
    int interval = 0;
    bool enabled = false;
    bool oneShot = false;
    bool running = false;  // a timer never re-enters its own handler
    std::int64_t dueMs = 0;
    std::uint64_t armSeq = 0;
    std::function<void()> onTick;
    // Where it waits in the queue (while enabled with an interval).
    bool queued = false;
    std::int64_t queuedDue = 0;
    std::uint64_t queuedSeq = 0;
  };

  std::unique_ptr<platform::ITimer> create(std::int64_t owner, std::string name, std::function<void()> onTick,
                                           bool oneShot);
  // The due timer that comes first, at or before limitMs; null when none is.
  std::shared_ptr<Timer> nextDue(std::int64_t limitMs) const;
  // The moment the earliest enabled timer falls due; -1 when none is armed.
  std::int64_t earliestDue() const;
  // Runs a timer's handler. The next tick counts from now: missed ticks are not made up, and a
  // one-shot timer is off before its handler runs.
  void fire(const std::shared_ptr<Timer>& t);
  // Every timer of that owner stops.
  void disableOwner(std::int64_t owner);

  // For the timers' own use.
  void arm(Timer& t);
  // Puts a timer where its state says: in the queue at its due moment, or out of it.
  void requeue(Timer& t);
  bool mayArm(std::int64_t owner) const { return !mayArm_ || mayArm_(owner); }
  void forget(int id);

 private:
  std::function<std::int64_t()> now_;
  std::function<bool(std::int64_t)> mayArm_;
  std::map<int, std::shared_ptr<Timer>> timers_;
  std::set<std::tuple<std::int64_t, std::uint64_t, Timer*>> queue_;
  int nextId_ = 1;
  std::uint64_t armCounter_ = 0;
};

}  // namespace vornex::posix
