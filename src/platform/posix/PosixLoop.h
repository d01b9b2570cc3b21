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
#include <memory>
#include <mutex>
#include <string>

#include "platform/IClock.h"
#include "platform/IMessageLoop.h"
#include "platform/posix/TimerTable.h"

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

 private:
  bool runOneQueued();
  // Sleeps until untilMs (-1: until work is posted) or until work is posted.
  void wait(std::int64_t untilMs);

  const platform::IClock& clock_;
  int wakeFd_ = -1;
  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
  TimerTable timers_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace vornex::posix
