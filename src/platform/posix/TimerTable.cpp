#include "platform/posix/TimerTable.h"

namespace vornex::posix {
namespace {

class TableTimer : public platform::ITimer {
 public:
  TableTimer(TimerTable& table, int id, std::shared_ptr<TimerTable::Timer> t)
      : table_(table), id_(id), t_(std::move(t)) {}
  ~TableTimer() override {
    t_->enabled = false;
    table_.forget(id_);
  }
  void setInterval(int ms) override {
    t_->interval = ms;
    if (t_->enabled) table_.arm(*t_);
    table_.requeue(*t_);
  }
  int interval() const override { return t_->interval; }
  void setEnabled(bool on) override {
    if (on && !table_.mayArm(t_->owner)) return;
    t_->enabled = on;
    if (on) table_.arm(*t_);
    table_.requeue(*t_);
  }
  bool enabled() const override { return t_->enabled; }

 private:
  TimerTable& table_;
  int id_;
  std::shared_ptr<TimerTable::Timer> t_;
};

}  // namespace

std::unique_ptr<platform::ITimer> TimerTable::create(std::int64_t owner, std::string name, std::function<void()> onTick,
                                                     bool oneShot) {
  auto t = std::make_shared<Timer>();
  t->owner = owner;
  t->name = std::move(name);
  t->oneShot = oneShot;
  t->onTick = std::move(onTick);
  int id = nextId_++;
  timers_[id] = t;
  return std::make_unique<TableTimer>(*this, id, t);
}

void TimerTable::arm(Timer& t) {
  t.dueMs = now_() + t.interval;
  t.armSeq = ++armCounter_;
  requeue(t);
}

void TimerTable::requeue(Timer& t) {
  const bool armed = t.enabled && t.interval > 0;
  if (t.queued && armed && (t.queuedDue != t.dueMs || t.queuedSeq != t.armSeq)) {
    // Re-armed: the same queue entry moves to its new place (nothing allocated).
    auto entry = queue_.extract({t.queuedDue, t.queuedSeq, &t});
    if (!entry.empty()) {
      entry.value() = {t.dueMs, t.armSeq, &t};
      queue_.insert(std::move(entry));
      t.queuedDue = t.dueMs;
      t.queuedSeq = t.armSeq;
      return;
    }
    t.queued = false;
  }
  if (t.queued && !armed) {
    queue_.erase({t.queuedDue, t.queuedSeq, &t});
    t.queued = false;
  }
  if (armed && !t.queued) {
    queue_.insert({t.dueMs, t.armSeq, &t});
    t.queued = true;
    t.queuedDue = t.dueMs;
    t.queuedSeq = t.armSeq;
  }
}

void TimerTable::forget(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& t = *it->second;
  t.enabled = false;
  requeue(t);
  timers_.erase(it);
}

std::shared_ptr<TimerTable::Timer> TimerTable::nextDue(std::int64_t limitMs) const {
  // Timers whose handler is running wait where they are; only a few can be running at once.
  for (const auto& [due, seq, t] : queue_) {
    if (due > limitMs) break;
    if (!t->running) return t->shared_from_this();
  }
  return nullptr;
}

std::int64_t TimerTable::earliestDue() const {
  for (const auto& [due, seq, t] : queue_)
    if (!t->running) return due;
  return -1;
}

void TimerTable::fire(const std::shared_ptr<Timer>& t) {
  t->dueMs = now_() + t->interval;
  t->armSeq = ++armCounter_;
  if (t->oneShot) t->enabled = false;
  requeue(*t);
  auto keep = t;  // the handler may destroy its own timer
  auto work = keep->onTick;
  struct Running {
    Timer& t;
    explicit Running(Timer& r) : t(r) { t.running = true; }
    ~Running() { t.running = false; }
  } running(*keep);
  if (work) work();
}

void TimerTable::disableOwner(std::int64_t owner) {
  for (auto& [id, t] : timers_) {
    if (t->owner != owner) continue;
    t->enabled = false;
    requeue(*t);
  }
}

}  // namespace vornex::posix
