#pragma once
// The operating system on Linux: platform class 2 (every feature on), with the kernel's release
// numbers as they are; the login name from the user database.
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
