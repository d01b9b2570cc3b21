#pragma once
// Browser windows as scripts name them, for the commands of other files.
#include <memory>
#include <string>

#include "platform/sim/SimBrowser.h"

namespace vornex::scenario {

class Runner;

// The window a script named at "browser open" (or by its handle); a scenario error when there is
// no such open window.
std::shared_ptr<sim::SimBrowser> needBrowser(Runner& r, const std::string& ref);
// Gives a window opened by another file's command a name that later commands take.
void nameBrowser(Runner& r, const std::string& name, platform::WindowHandle handle);

}  // namespace vornex::scenario
