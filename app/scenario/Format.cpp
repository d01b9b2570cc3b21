/*
 * Implements the shared transcript formatters: most turn one value into fixed text, while
 * shownPath asks the runner's sandbox to display a path and sayLines hands each line of a text to
 * the runner tagged "|".
 */
#include "scenario/Format.h"

#include "common/Text.h"
#include "scenario/Runner.h"

namespace vornex::scenario {

std::string yes(bool b) { return b ? "true" : "false"; }

std::string onOff(bool b) { return b ? "on" : "off"; }

std::string counted(std::size_t n, const std::string& one, const std::string& many) {
  // The singular is used only when n is 1, so 0 reads "0 records". With no plural given, "s" is
  // appended, e.g. counted(3, "record") gives "3 records".
  return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

std::string rectText(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " size " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

std::string shownPath(Runner& r, const std::string& path) { return r.desk().sandbox().display(path); }

void sayLines(Runner& r, const std::string& content, bool keepLastEmpty) {
  auto lines = text::split(content, "\n");
  // A text ending in a line break splits with an empty last piece, which is dropped here unless
  // keepLastEmpty is set.
  if (!keepLastEmpty && !lines.empty() && lines.back().empty()) lines.pop_back();
  for (const auto& l : lines) r.say("|", l);
}

}  // namespace vornex::scenario
