#include "scenario/Runner.h"

namespace vornex::scenario {

// Each subsystem's commands are added here, once that subsystem exists.
void registerAllCommands(Registry& registry) {
  registerCoreCommands(registry);
  registerBrowserCommands(registry);
  registerStoreCommands(registry);
  registerAdControlCommands(registry);
  registerSettingsCommands(registry);
  registerSystemCommands(registry);
  registerShellCommands(registry);
  registerTrackerCommands(registry);
  registerPopupCommands(registry);
}

}  // namespace vornex::scenario
