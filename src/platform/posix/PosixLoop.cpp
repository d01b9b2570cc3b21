/*
 * Runs one thread's queue of posted work and its timers. post() pushes work under a mutex and
 * bumps an eventfd. wait() polls that eventfd until the next timer is due. pumpPending()
 * alternates between draining the queue and firing due timers. run() and sleepPumping() repeat
 * pump-then-wait, until quit() is called or a deadline passes.
 */
#include "platform/posix/PosixLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace vornex::posix {
// The eventfd is non-blocking; if it cannot be made, wakeFd_ is -1 and wait() sleeps only for its
// timeout. Timers read the same clock through the lambda.
PosixLoop::PosixLoop(const platform::IClock& clock)
    : clock_(clock), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), timers_([this] { return clock_.tickMs(); }) {}

PosixLoop::~PosixLoop() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::unique_ptr<platform::ITimer> PosixLoop::createTimer(std::string name, std::function<void()> onTick, bool oneShot) {
  return timers_.create(0, std::move(name), std::move(onTick), oneShot);
}

void PosixLoop::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(work));
  }
  // Adding to the eventfd counter makes it readable, which wakes a poll() in wait(); only an EINTR
  // is retried.
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
}

// The work is moved out under the lock and run after the lock is released, so work can call post()
// without deadlocking.
bool PosixLoop::runOneQueued() {
  std::function<void()> work;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (queue_.empty()) return false;
    work = std::move(queue_.front());
    queue_.pop_front();
  }
  if (work) work();
  return true;
}

void PosixLoop::pumpPending() {
  // A timer fires at most once per pump: firing moves its due time past now.
  for (;;) {
    // All queued work runs before each timer check, so work that a timer posts runs before the
    // next timer fires.
    if (runOneQueued()) continue;
    auto t = timers_.nextDue(clock_.tickMs());
    if (!t) break;
    timers_.fire(t);
  }
}

// -1 waits with no timeout. A past deadline clamps to 0: untilMs 1000 at tick 950 waits 50 ms, and
// at tick 1200 it waits 0.
void PosixLoop::wait(std::int64_t untilMs) {
  int timeout = -1;
  if (untilMs >= 0) {
    std::int64_t left = untilMs - clock_.tickMs();
    timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Work that is already queued returns at once rather than sleeping.
    if (!queue_.empty()) return;
  }
  pollfd fd{wakeFd_, POLLIN, 0};
  int n = ::poll(&fd, wakeFd_ >= 0 ? 1 : 0, timeout);
  if (n > 0 && (fd.revents & POLLIN)) {
    std::uint64_t count = 0;
    // Reading resets the eventfd counter to zero, so later polls block again until the next
    // post().
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
}

void PosixLoop::sleepPumping(int ms) {
  // A negative ms counts as 0, but one pump still runs.
  const std::int64_t until = clock_.tickMs() + std::max(ms, 0);
  for (;;) {
    pumpPending();
    if (clock_.tickMs() >= until) return;
    std::int64_t due = timers_.earliestDue();
    // earliestDue() is negative when no timer is pending; otherwise the loop wakes at whichever
    // comes first, the timer or the end.
    wait(due >= 0 ? std::min(due, until) : until);
  }
}

int PosixLoop::run() {
  while (!quit_) {
    pumpPending();
    // A quit() called by work or a timer during the pump ends the loop before it sleeps.
    if (quit_) break;
    wait(timers_.earliestDue());
  }
  return exitCode_;
}

void PosixLoop::quit(int code) {
  quit_ = true;
  exitCode_ = code;
}

}  // namespace vornex::posix
