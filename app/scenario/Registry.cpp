#include "scenario/Registry.h"

#include <stdexcept>

namespace vornex::scenario {

void Registry::add(std::string name, std::string usage, std::string help, Handler run) {
  if (find(name)) throw std::logic_error("scenario command registered twice: " + name);
  commands_.push_back({std::move(name), std::move(usage), std::move(help), std::move(run)});
}

const CommandInfo* Registry::find(const std::string& name) const {
  for (const auto& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace vornex::scenario
