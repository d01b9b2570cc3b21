#pragma once
// The variables a page's script declares plainly, as "var name = number;". Nothing is run:
// anything written another way is simply not known.
#include <map>
#include <string>
#include <string_view>

namespace vornex::dom {

// Adds the plain declarations of one script to vars; a later declaration replaces an earlier one.
void readScriptVariables(std::string_view script, std::map<std::string, double>& vars);

}  // namespace vornex::dom
