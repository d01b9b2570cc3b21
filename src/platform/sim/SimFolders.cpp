/*
 * Maps folder queries onto sandbox folders. Startup folders come back empty when the script says
 * the machine has none, and unknown ids are empty.
 */
#include "platform/sim/SimFolders.h"

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

std::string SimFolders::specialFolder(int id) const {
  const Sandbox& b = desk_.sandbox();
  switch (id) {
    case platform::kStartup: return desk_.hasStartupFolders ? b.userStartup() : std::string();
    case platform::kCommonStartup: return desk_.hasStartupFolders ? b.machineStartup() : std::string();
    case platform::kLocalAppData: return b.userData();
    case platform::kCommonAppData: return b.machineData();
    default: return {};
  }
}
// Temp and program folders get a trailing slash; the config folders come back exactly as the
// sandbox gives them.
std::string SimFolders::tempFolder() const { return desk_.sandbox().temp() + "/"; }
std::string SimFolders::programFolder() const { return desk_.sandbox().program() + "/"; }
std::string SimFolders::userConfigFolder() const { return desk_.sandbox().userConfig(); }
std::string SimFolders::machineConfigFolder() const { return desk_.sandbox().machineConfig(); }

}  // namespace vornex::sim
