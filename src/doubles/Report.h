#pragma once
// Where a test double tells what was asked of it: every call as one entry of a call log (for a
// unit test to read), and what a person would see as a line of a transcript (source, text).
// Either may be left out.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vornex::doubles {

using CallLog = std::vector<std::string>;
using Say = std::function<void(const std::string& source, const std::string& text)>;

struct Report {
  CallLog* log = nullptr;
  Say say;

  void call(const std::string& entry) const {
    if (log) log->push_back(entry);
  }
  void show(const std::string& source, const std::string& text) const {
    if (say) say(source, text);
  }
};

// "true" / "false".
inline std::string yes(bool b) { return b ? "true" : "false"; }

// In double quotes, with a quote or backslash inside written \" and \\, as transcripts quote.
inline std::string quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

}  // namespace vornex::doubles
