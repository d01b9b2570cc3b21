#include "platform/sim/SimLoop.h"

#include <utility>

namespace vornex::sim {
namespace {

class SimTimer : public platform::ITimer {
 public:
  SimTimer(SimLoop& loop, std::shared_ptr<SimLoop::TimerRec> rec) : loop_(loop), rec_(std::move(rec)) {}
  ~SimTimer() override {
    rec_->alive = false;
    rec_->enabled = false;
    loop_.forget(rec_->id);
  }
  void setInterval(int ms) override {
    rec_->interval = ms;
    if (rec_->enabled) loop_.arm(*rec_);
  }
  int interval() const override { return rec_->interval; }
  void setEnabled(bool on) override {
    if (on && loop_.ended(rec_->pid)) return;
    rec_->enabled = on;
    if (on) loop_.arm(*rec_);
  }
  bool enabled() const override { return rec_->enabled; }

 private:
  SimLoop& loop_;
  std::shared_ptr<SimLoop::TimerRec> rec_;
};

}  // namespace

std::unique_ptr<platform::ITimer> SimLoop::createTimer(platform::ProcessId pid, std::string name,
                                                       std::function<void()> onTick, bool oneShot) {
  auto rec = std::make_shared<TimerRec>();
  rec->id = nextId_++;
  rec->pid = pid;
  rec->name = std::move(name);
  rec->oneShot = oneShot;
  rec->onTick = std::move(onTick);
  timers_[rec->id] = rec;
  return std::make_unique<SimTimer>(*this, rec);
}

void SimLoop::arm(TimerRec& t) {
  t.dueMs = clock_.tickMs() + t.interval;
  t.armSeq = ++armCounter_;
}

void SimLoop::post(platform::ProcessId pid, std::function<void()> work) {
  if (ended(pid)) return;
  queue_.push_back({pid, std::move(work)});
}

bool SimLoop::runOneQueued() {
  if (queue_.empty()) return false;
  Event e = std::move(queue_.front());
  queue_.pop_front();
  if (e.work) e.work();
  return true;
}

std::shared_ptr<SimLoop::TimerRec> SimLoop::nextDue(std::int64_t limitMs) const {
  std::shared_ptr<TimerRec> best;
  for (const auto& [id, t] : timers_) {
    if (!t->alive || !t->enabled || t->running || t->interval <= 0 || t->dueMs > limitMs) continue;
    if (!best || t->dueMs < best->dueMs || (t->dueMs == best->dueMs && t->armSeq < best->armSeq)) best = t;
  }
  return best;
}

void SimLoop::fire(const std::shared_ptr<TimerRec>& t) {
  // The next tick counts from this one (missed ticks are not made up, as on a real desktop);
  // a one-shot timer is off before its handler runs.
  t->dueMs = clock_.tickMs() + t->interval;
  t->armSeq = ++armCounter_;
  if (t->oneShot) t->enabled = false;
  if (traceTimers_) transcript_.line("timer", t->name + " fired (process " + std::to_string(t->pid) + ")");
  auto keep = t;  // the handler may destroy its own timer
  auto work = keep->onTick;
  struct Running {
    TimerRec& t;
    explicit Running(TimerRec& r) : t(r) { t.running = true; }
    ~Running() { t.running = false; }
  } running(*keep);
  if (work) work();
}

void SimLoop::pumpPending() {
  for (;;) {
    if (runOneQueued()) continue;
    auto t = nextDue(clock_.tickMs());
    if (!t) break;
    fire(t);
  }
}

void SimLoop::advance(std::int64_t ms) {
  if (ms < 0) ms = 0;
  const std::int64_t target = clock_.tickMs() + ms;
  for (;;) {
    while (runOneQueued()) {
    }
    auto t = nextDue(target);
    if (!t) break;
    clock_.advanceBy(t->dueMs - clock_.tickMs());
    fire(t);
  }
  clock_.advanceBy(target - clock_.tickMs());
  while (runOneQueued()) {
  }
}

void SimLoop::dropProcess(platform::ProcessId pid) {
  ended_.insert(pid);
  for (auto& [id, t] : timers_)
    if (t->pid == pid) t->enabled = false;
  std::deque<Event> keep;
  for (auto& e : queue_)
    if (e.pid != pid) keep.push_back(std::move(e));
  queue_ = std::move(keep);
}

}  // namespace vornex::sim
