#include "platform/posix/PosixLoop.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vornex::posix {
namespace {

class PosixTimer : public platform::ITimer {
 public:
  PosixTimer(PosixLoop& loop, int id, std::shared_ptr<PosixLoop::TimerRec> rec)
      : loop_(loop), id_(id), rec_(std::move(rec)) {}
  ~PosixTimer() override {
    rec_->enabled = false;
    loop_.forget(id_);
  }
  void setInterval(int ms) override {
    rec_->interval = ms;
    if (rec_->enabled) loop_.arm(*rec_);
  }
  int interval() const override { return rec_->interval; }
  void setEnabled(bool on) override {
    rec_->enabled = on;
    if (on) loop_.arm(*rec_);
  }
  bool enabled() const override { return rec_->enabled; }

 private:
  PosixLoop& loop_;
  int id_;
  std::shared_ptr<PosixLoop::TimerRec> rec_;
};

}  // namespace

PosixLoop::PosixLoop(const platform::IClock& clock)
    : clock_(clock), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PosixLoop::~PosixLoop() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::unique_ptr<platform::ITimer> PosixLoop::createTimer(std::string name, std::function<void()> onTick, bool oneShot) {
  auto rec = std::make_shared<TimerRec>();
  rec->name = std::move(name);
  rec->oneShot = oneShot;
  rec->onTick = std::move(onTick);
  int id = nextId_++;
  timers_[id] = rec;
  return std::make_unique<PosixTimer>(*this, id, rec);
}

void PosixLoop::arm(TimerRec& t) {
  t.dueMs = clock_.tickMs() + t.interval;
  t.armSeq = ++armCounter_;
}

void PosixLoop::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(work));
  }
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
}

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

std::shared_ptr<PosixLoop::TimerRec> PosixLoop::nextDue(std::int64_t limitMs) const {
  std::shared_ptr<TimerRec> best;
  for (const auto& [id, t] : timers_) {
    if (!t->enabled || t->running || t->interval <= 0 || t->dueMs > limitMs) continue;
    if (!best || t->dueMs < best->dueMs || (t->dueMs == best->dueMs && t->armSeq < best->armSeq)) best = t;
  }
  return best;
}

std::int64_t PosixLoop::earliestDue() const {
  std::int64_t due = -1;
  for (const auto& [id, t] : timers_) {
    if (!t->enabled || t->running || t->interval <= 0) continue;
    if (due < 0 || t->dueMs < due) due = t->dueMs;
  }
  return due;
}

void PosixLoop::fire(const std::shared_ptr<TimerRec>& t) {
  // The next tick counts from this one: ticks missed while the thread was busy are not made up.
  t->dueMs = clock_.tickMs() + t->interval;
  t->armSeq = ++armCounter_;
  if (t->oneShot) t->enabled = false;
  auto keep = t;  // the handler may destroy its own timer
  auto work = keep->onTick;
  struct Running {
    TimerRec& t;
    explicit Running(TimerRec& r) : t(r) { t.running = true; }
    ~Running() { t.running = false; }
  } running(*keep);
  if (work) work();
}

void PosixLoop::pumpPending() {
  // A timer fires at most once per pump: firing moves its due time past now.
  for (;;) {
    if (runOneQueued()) continue;
    auto t = nextDue(clock_.tickMs());
    if (!t) break;
    fire(t);
  }
}

void PosixLoop::wait(std::int64_t untilMs) {
  int timeout = -1;
  if (untilMs >= 0) {
    std::int64_t left = untilMs - clock_.tickMs();
    timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!queue_.empty()) return;
  }
  pollfd fd{wakeFd_, POLLIN, 0};
  int n = ::poll(&fd, wakeFd_ >= 0 ? 1 : 0, timeout);
  if (n > 0 && (fd.revents & POLLIN)) {
    std::uint64_t count = 0;
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
}

void PosixLoop::sleepPumping(int ms) {
  const std::int64_t until = clock_.tickMs() + std::max(ms, 0);
  for (;;) {
    pumpPending();
    if (clock_.tickMs() >= until) return;
    std::int64_t due = earliestDue();
    wait(due >= 0 ? std::min(due, until) : until);
  }
}

int PosixLoop::run() {
  while (!quit_) {
    pumpPending();
    if (quit_) break;
    wait(earliestDue());
  }
  return exitCode_;
}

void PosixLoop::quit(int code) {
  quit_ = true;
  exitCode_ = code;
}

}  // namespace vornex::posix
