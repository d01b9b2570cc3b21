/*
 * Answers system queries for the simulated desktop from its SimDesktop: a fixed version tuple
 * chosen by platformClass, and the configured login name.
 */
#include "platform/sim/SimSystem.h"

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

platform::OsVersion SimSystem::osVersion() const {
  switch (desk_.platformClass) {
    case 0: return {true, 2, 4, 0, 1381};
    case 1: return {true, 1, 4, 10, 2222};
    default: return {true, 2, 5, 1, 2600};
  }
}

std::string SimSystem::loginName() const { return desk_.loginName; }

}  // namespace vornex::sim
