#pragma once
#include "common/DateTime.h"
#include "platform/IClock.h"

namespace vornex::sim {

// Virtual time: it moves only when the simulated desktop moves it.
class SimClock : public platform::IClock {
 public:
  // The fixed moment every run starts at unless a script sets another.
  static DateTime defaultStart() { return DateTime::fromCivil(2026, 1, 15, 9, 0, 0); }

  DateTime now() const override { return now_; }
  int timeZoneBiasMinutes() const override { return bias_; }
  std::int64_t tickMs() const override { return elapsed_; }

  // Setting the date and time does not move elapsed time: timers keep their remaining time.
  void set(DateTime t) { now_ = t; }
  void setBias(int minutes) { bias_ = minutes; }
  // Time passing: both the date and time and the elapsed count move forward.
  void advanceBy(std::int64_t ms) {
    if (ms <= 0) return;
    elapsed_ += ms;
    now_ = now_.addMs(ms);
  }

 private:
  DateTime now_ = defaultStart();
  int bias_ = 0;
  std::int64_t elapsed_ = 0;
};

}  // namespace vornex::sim
