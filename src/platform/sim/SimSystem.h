#pragma once
#include <string>
#include "platform/ISystem.h"

namespace vornex::sim {

class SimDesktop;

class SimSystem : public platform::ISystem {
 public:
  explicit SimSystem(const SimDesktop& d) : desk_(d) {}
  platform::OsVersion osVersion() const override;
  std::string loginName() const override;

 private:
  const SimDesktop& desk_;
};

}  // namespace vornex::sim
