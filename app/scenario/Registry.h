#pragma once
// The scenario language's commands: each subsystem adds its own.
#include <functional>
#include <string>
#include <vector>

#include "scenario/Script.h"

namespace vornex::scenario {

class Runner;
using Handler = std::function<void(Runner&, const Statement&)>;

struct CommandInfo {
  std::string name;
  std::string usage;  // the arguments, as the help shows them
  std::string help;   // one or two sentences
  Handler run;
};

class Registry {
 public:
  void add(std::string name, std::string usage, std::string help, Handler run);
  const CommandInfo* find(const std::string& name) const;
  const std::vector<CommandInfo>& all() const { return commands_; }

 private:
  std::vector<CommandInfo> commands_;
};

// Every command of the vocabulary (the core and each subsystem's).
void registerAllCommands(Registry& registry);
void registerCoreCommands(Registry& registry);
void registerBrowserCommands(Registry& registry);
void registerStoreCommands(Registry& registry);
void registerAdControlCommands(Registry& registry);
void registerSettingsCommands(Registry& registry);
void registerShellCommands(Registry& registry);
void registerPopupCommands(Registry& registry);

}  // namespace vornex::scenario
