#pragma once
// The user-interface thread's message loop of a process on this machine: one thread runs every
// queued event and timer; waiting is a poll() that wakes for the next due timer or for work posted
// from anywhere. post() is the one call other threads may make (a listener hands its requests to
// the user-interface thread through it); everything else belongs to the loop's own thread.
//
// A desktop front end replaces this with its toolkit's main loop (which also carries the window
// system's events), keeping the same contract: timers, post, pumping and sleeping while pumping.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/IClock.h"
#include "platform/IMessageLoop.h"

namespace vornex::posix {

class PosixLoop : public platform::IMessageLoop {
 public:
  // Timers count the clock's ticks.
  explicit PosixLoop(const platform::IClock& clock);
  ~PosixLoop() override;
  PosixLoop(const PosixLoop&) = delete;
  PosixLoop& operator=(const PosixLoop&) = delete;

  std::unique_ptr<platform::ITimer> createTimer(std::string name, std::function<void()> onTick,
                                                bool oneShot = false) override;
  // Safe from any thread.
  void post(std::function<void()> work) override;
  void pumpPending() override;
  void sleepPumping(int ms) override;

  // Runs events and timers until quit() is called from one of them; answers quit's code.
  int run();
  void quit(int code);
  bool quitting() const { return quit_; }

  struct TimerRec {
    std::string name;
    int interval = 0;
    bool enabled = false;
    bool oneShot = false;
    bool running = false;  // a timer never re-enters its own handler
    std::int64_t dueMs = 0;
    std::uint64_t armSeq = 0;
    std::function<void()> onTick;
  };
  void arm(TimerRec& t);
  void forget(int id) { timers_.erase(id); }

 private:
  bool runOneQueued();
  std::shared_ptr<TimerRec> nextDue(std::int64_t limitMs) const;
  // The moment the earliest enabled timer falls due; -1 when none is armed.
  std::int64_t earliestDue() const;
  void fire(const std::shared_ptr<TimerRec>& t);
  // Sleeps until untilMs (-1: until work is posted) or until work is posted.
  void wait(std::int64_t untilMs);

  const platform::IClock& clock_;
  int wakeFd_ = -1;
  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
  std::map<int, std::shared_ptr<TimerRec>> timers_;
  int nextId_ = 1;
  std::uint64_t armCounter_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace vornex::posix
