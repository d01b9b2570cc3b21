/*
 * Looks a path up exactly, then by a case-insensitive scan where the first match in map order
 * wins.
 */
#include "common/Resources.h"

#include "common/Text.h"

namespace vornex::resources {

std::optional<std::string_view> find(std::string_view path) {
  const auto& t = table();
  if (auto it = t.find(std::string(path)); it != t.end()) return it->second;
  for (const auto& [name, content] : t)
    if (text::iequals(name, path)) return content;
  return std::nullopt;
}

}  // namespace vornex::resources
