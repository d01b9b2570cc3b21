#pragma once
#include <cstdint>

#include "common/DateTime.h"

namespace vornex::platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Local date and time.
  virtual DateTime now() const = 0;
  // Minutes to add to local time to get UTC (positive west of Greenwich).
  virtual int timeZoneBiasMinutes() const = 0;
  // Milliseconds since an arbitrary start, never going back.
  virtual std::int64_t tickMs() const = 0;
};

}  // namespace vornex::platform
