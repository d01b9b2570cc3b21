#pragma once
// The machine's clock: local civil time from the system's time-zone rules, the bias of the zone
// in force now, and a monotonic tick count for timers.
#include "platform/IClock.h"

namespace vornex::posix {

class PosixClock : public platform::IClock {
 public:
  DateTime now() const override;
  // From the zone's offset at this moment, so summer time is counted when it is in force.
  int timeZoneBiasMinutes() const override;
  std::int64_t tickMs() const override;
};

}  // namespace vornex::posix
