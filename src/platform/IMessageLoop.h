#pragma once
#include <functional>
#include <memory>
#include <string>

namespace vornex::platform {

// A timer like a form's timer control: created disabled with interval 0; while enabled with a
// positive interval it fires every interval ms. Setting the interval or enabling it restarts the
// count from now. A one-shot timer disables itself as it fires.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void setInterval(int ms) = 0;
  virtual int interval() const = 0;
  virtual void setEnabled(bool on) = 0;
  virtual bool enabled() const = 0;
};

// The user-interface thread's message loop. Everything runs on it; "pumping" lets queued
// events and due timers run inside the caller, so handlers can re-enter each other.
class IMessageLoop {
 public:
  virtual ~IMessageLoop() = default;
  // name is for diagnostics only.
  virtual std::unique_ptr<ITimer> createTimer(std::string name, std::function<void()> onTick, bool oneShot = false) = 0;
  // Queue work to run on a later pump, after what is queued already.
  virtual void post(std::function<void()> work) = 0;
  // Run every queued event and every timer that is due now, then return.
  virtual void pumpPending() = 0;
  // Wait ms milliseconds while letting events and timers run.
  virtual void sleepPumping(int ms) = 0;
};

}  // namespace vornex::platform
