#pragma once
// The operating system on Linux: the NT line at version 5 or later in the system's terms (every
// feature on), with the kernel's release numbers; the login name from the user database.
#include "platform/ISystem.h"

namespace vornex::posix {

class PosixSystem : public platform::ISystem {
 public:
  platform::OsVersion osVersion() const override;
  std::string loginName() const override;
  void trimMemory() override;
  // "6.1.0-18-amd64" -> 6, 1, 0.
  static void releaseNumbers(const std::string& release, int& major, int& minor, int& build);
};

}  // namespace vornex::posix
