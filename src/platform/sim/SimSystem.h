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
  // The simulated desktop shares the runner's heap: nothing is handed back, the calls are counted.
  void trimMemory() override { ++trims_; }
  int trims() const { return trims_; }

 private:
  const SimDesktop& desk_;
  int trims_ = 0;
};

}  // namespace vornex::sim
