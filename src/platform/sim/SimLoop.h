#pragma once
// The simulated desktop's message loop. Queued events and timers run for real on the caller's
// stack when something pumps, so handlers re-enter one another exactly as pumped code would.
// Time moves only in advance()/sleep: every timer that falls due on the way fires at its own
// virtual moment, earliest first (ties in the order the timers were armed).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/IMessageLoop.h"
#include "platform/Types.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimLoop {
 public:
  SimLoop(SimClock& clock, Transcript& transcript) : clock_(clock), transcript_(transcript) {}

  std::unique_ptr<platform::ITimer> createTimer(platform::ProcessId pid, std::string name,
                                                std::function<void()> onTick, bool oneShot);
  void post(platform::ProcessId pid, std::function<void()> work);
  void pumpPending();
  void advance(std::int64_t ms);
  void advanceTo(DateTime target);
  // A process ended: its timers stop and its queued events are dropped.
  void dropProcess(platform::ProcessId pid);

  void setTraceTimers(bool on) { traceTimers_ = on; }
  std::size_t queuedEvents() const { return queue_.size(); }

  struct TimerRec {
    int id = 0;
    platform::ProcessId pid = 0;
    std::string name;
    int interval = 0;
    bool enabled = false;
    bool oneShot = false;
    bool alive = true;
    bool running = false;  // a timer never re-enters its own handler
    std::int64_t dueMs = 0;
    std::uint64_t armSeq = 0;
    std::function<void()> onTick;
  };
  void arm(TimerRec& t);
  void forget(int id) { timers_.erase(id); }

 private:
  struct Event {
    platform::ProcessId pid;
    std::function<void()> work;
  };
  bool runOneQueued();
  std::shared_ptr<TimerRec> nextDue(std::int64_t limitMs) const;
  void fire(const std::shared_ptr<TimerRec>& t);

  SimClock& clock_;
  Transcript& transcript_;
  std::map<int, std::shared_ptr<TimerRec>> timers_;
  std::deque<Event> queue_;
  int nextId_ = 1;
  std::uint64_t armCounter_ = 0;
  bool traceTimers_ = false;
};

// One process's view of the loop: timers and events it creates belong to it.
class SimProcessLoop : public platform::IMessageLoop {
 public:
  SimProcessLoop(SimLoop& loop, platform::ProcessId pid) : loop_(loop), pid_(pid) {}
  std::unique_ptr<platform::ITimer> createTimer(std::string name, std::function<void()> onTick, bool oneShot) override {
    return loop_.createTimer(pid_, std::move(name), std::move(onTick), oneShot);
  }
  void post(std::function<void()> work) override { loop_.post(pid_, std::move(work)); }
  void pumpPending() override { loop_.pumpPending(); }
  void sleepPumping(int ms) override { loop_.advance(ms); }

 private:
  SimLoop& loop_;
  platform::ProcessId pid_;
};

}  // namespace vornex::sim
