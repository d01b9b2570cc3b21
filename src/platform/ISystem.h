#pragma once
#include <string>

namespace vornex::platform {

// The operating-system version record the platform class is derived from.
struct OsVersion {
  bool ok = false;
  int platformId = 0;  // 2 = NT line, 1 = 9x line
  int major = 0;
  int minor = 0;
  int build = 0;
  // -1: the class follows from the record above. A system not numbered like those states its
  // class here, and the numbers above stay its own.
  int platformClass = -1;
};

class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual OsVersion osVersion() const = 0;
  // The login name; empty when it can't be read.
  virtual std::string loginName() const = 0;
  // Hands the heap memory the process no longer uses back to the system.
  virtual void trimMemory() = 0;
};

}  // namespace vornex::platform
