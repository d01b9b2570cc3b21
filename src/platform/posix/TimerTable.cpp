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
  }
  int interval() const override { return t_->interval; }
  void setEnabled(bool on) override {
    if (on && !table_.mayArm(t_->owner)) return;
    t_->enabled = on;
    if (on) table_.arm(*t_);
  }
  bool enabled() const override { return t_->enabled; }

 private:
  TimerTable& table_;
  int id_;
  std::shared_ptr<TimerTable::Timer> t_;
};

}  // namespace

std::unique_ptr<platform::ITimer> TimerTable::create(std::int64_t owner, std::string name,
                                                     std::function<void()> onTick, bool oneShot) {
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
}

std::shared_ptr<TimerTable::Timer> TimerTable::nextDue(std::int64_t limitMs) const {
  std::shared_ptr<Timer> best;
  for (const auto& [id, t] : timers_) {
    if (!t->enabled || t->running || t->interval <= 0 || t->dueMs > limitMs) continue;
    if (!best || t->dueMs < best->dueMs || (t->dueMs == best->dueMs && t->armSeq < best->armSeq)) best = t;
  }
  return best;
}

std::int64_t TimerTable::earliestDue() const {
  std::int64_t due = -1;
  for (const auto& [id, t] : timers_) {
    if (!t->enabled || t->running || t->interval <= 0) continue;
    if (due < 0 || t->dueMs < due) due = t->dueMs;
  }
  return due;
}

void TimerTable::fire(const std::shared_ptr<Timer>& t) {
  t->dueMs = now_() + t->interval;
  t->armSeq = ++armCounter_;
  if (t->oneShot) t->enabled = false;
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
  for (auto& [id, t] : timers_)
    if (t->owner == owner) t->enabled = false;
}

}  // namespace vornex::posix
