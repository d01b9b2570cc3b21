#pragma once
#include "platform/IMessageLoop.h"
#include "platform/sim/SimLoop.h"

namespace vornex::sim {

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
