/*
 * Reads the machine's time: local civil time and the zone's current bias from the C library, and a
 * steady tick count for timers.
 */
#include "platform/posix/PosixClock.h"

#include <chrono>
#include <ctime>

namespace vornex::posix {

DateTime PosixClock::now() const {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  time_t secs = ts.tv_sec;
  // If conversion to local time fails, the answer is the zero instant.
  if (::localtime_r(&secs, &local) == nullptr) return DateTime::fromMs(0);
  // tm counts years from 1900 and months from 0, and nanoseconds become milliseconds. For example,
  // 123456789 ns gives 123.
  return DateTime::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

int PosixClock::timeZoneBiasMinutes() const {
  time_t secs = ::time(nullptr);
  std::tm local{};
  if (::localtime_r(&secs, &local) == nullptr) return 0;
  // tm_gmtoff is seconds east of Greenwich; the bias counts minutes west.
  return static_cast<int>(-local.tm_gmtoff / 60);
}

std::int64_t PosixClock::tickMs() const {
  using namespace std::chrono;
  // The steady clock does not jump when the wall clock is changed, so intervals measured with it
  // stay correct.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vornex::posix
