/*
 * Reads a numbered text from the bundled string table, whose lines are the number, a tab, then the
 * text.
 */
#include "common/basStrings.h"

#include "common/Resources.h"
#include "common/Text.h"

namespace vornex {

std::string loadResString(int id) {
  auto table = resources::find("strings/stringtable.txt");
  if (!table) return {};
  // The tab keeps id 10 from matching a line of id 106.
  const std::string key = std::to_string(id) + "\t";
  for (const std::string& line : text::split(*table, "\n")) {
    if (!text::startsWith(line, key)) continue;
    std::string value = line.substr(key.size());
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
  }
  return {};
}

}  // namespace vornex
