#pragma once
// The simulated desktop's message loop. Queued events and timers run for real on the caller's
// stack when something pumps, so handlers re-enter one another exactly as pumped code would.
// Time moves only in advance()/sleep: every timer that falls due on the way fires at its own
// virtual moment, earliest first (ties in the order the timers were armed). Timers count elapsed
// time, so setting the clock's date and time does not make them fire or stall.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/IMessageLoop.h"
#include "platform/Types.h"
#include "platform/posix/TimerTable.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimLoop {
 public:
  SimLoop(SimClock& clock, Transcript& transcript);

  std::unique_ptr<platform::ITimer> createTimer(platform::ProcessId pid, std::string name, std::function<void()> onTick,
                                                bool oneShot);
  void post(platform::ProcessId pid, std::function<void()> work);
  void pumpPending();
  void advance(std::int64_t ms);
  // A process ended: its timers stop, its queued events are dropped, and it can add no more.
  void dropProcess(platform::ProcessId pid);

  void setTraceTimers(bool on) { traceTimers_ = on; }
  bool ended(platform::ProcessId pid) const { return ended_.count(pid) != 0; }
  std::size_t queuedEvents() const { return queue_.size(); }

 private:
  struct Event {
    platform::ProcessId pid;
    std::function<void()> work;
  };
  bool runOneQueued();
  void fire(const std::shared_ptr<posix::TimerTable::Timer>& t);

  SimClock& clock_;
  Transcript& transcript_;
  posix::TimerTable timers_;
  std::deque<Event> queue_;
  std::set<platform::ProcessId> ended_;
  bool traceTimers_ = false;
};

}  // namespace vornex::sim
