#pragma once
// The user-interface thread's message loop on the desktop: the toolkit's own event loop, which
// also carries the window system's events. Timers are toolkit timers on real time; pumping runs
// the toolkit's pending events; waiting runs a nested event loop for that long.
#include <functional>
#include <memory>
#include <string>

#include "platform/IMessageLoop.h"

class QObject;

namespace vornex::qt {

class QtLoop : public platform::IMessageLoop {
 public:
  // Needs the application object to exist already.
  QtLoop();
  ~QtLoop() override;
  QtLoop(const QtLoop&) = delete;
  QtLoop& operator=(const QtLoop&) = delete;

  std::unique_ptr<platform::ITimer> createTimer(std::string name, std::function<void()> onTick,
                                                bool oneShot = false) override;
  // Safe from any thread: the work runs on the user-interface thread.
  void post(std::function<void()> work) override;
  void pumpPending() override;
  void sleepPumping(int ms) override;

  // Runs the application until quit(); answers quit's code.
  int run();
  void quit(int code);

 private:
  std::unique_ptr<QObject> receiver_;
};

}  // namespace vornex::qt
