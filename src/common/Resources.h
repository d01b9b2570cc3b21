#pragma once
// Files of the resources folder, compiled into the program (see cmake/EmbedResources.cmake).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vornex::resources {

// Relative path (with "/") -> content.
const std::map<std::string, std::string_view>& table();

// Exact relative path first, then a case-insensitive match of the whole path.
std::optional<std::string_view> find(std::string_view path);

}  // namespace vornex::resources
