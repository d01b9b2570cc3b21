#pragma once
// The small formatters every command file shares, so that one kind of value always reads the same
// in a transcript.
#include <cstddef>
#include <string>

#include "platform/Types.h"

namespace vornex::scenario {

class Runner;

// "true" / "false", as the program's own Boolean answers read.
std::string yes(bool b);
// "on" / "off".
std::string onOff(bool b);
// "1 record", "2 records": a count with its noun, plural by adding "s" unless told otherwise.
std::string counted(std::size_t n, const std::string& one, const std::string& many = "");
// "X,Y size WxH".
std::string rectText(const platform::Rect& r);
// A sandbox path by its folder variable ($APPDATA/...).
std::string shownPath(Runner& r, const std::string& path);
// Each line of a text as a "|" continuation line. A line break at the very end ends the last line;
// it does not start an empty one unless keepLastEmpty is set.
void sayLines(Runner& r, const std::string& text, bool keepLastEmpty = false);

}  // namespace vornex::scenario
