#pragma once
// The simulated desktop's record of everything a person would have seen, one line per effect,
// printed at the moment it happens: "HH:MM:SS.mmm source: text". When the date differs from the
// date of the previous line, a line "clock: the date is now M/D/YYYY" comes first.
#include <functional>
#include <optional>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "common/DateTime.h"

namespace vornex::sim {

class Transcript {
 public:
  explicit Transcript(std::function<DateTime()> now) : now_(std::move(now)) {}

  void setSink(std::ostream* sink) { sink_ = sink; }
  // Folders shown by a name in every line (e.g. the sandbox's "$PROGRAM" for its real path), so
  // that two runs of one script print the same lines wherever their folders are. Tried in order:
  // a folder inside another comes first.
  void showFoldersAs(std::vector<std::pair<std::string, std::string>> namesAndFolders) {
    folders_ = std::move(namesAndFolders);
  }
  void line(std::string_view source, std::string_view text);
  // The clock was set: the next line's date is taken as known, without a date line.
  void dateSet() { lastDay_.reset(); }

  // Everything recorded so far (the lines, each ending with '\n').
  const std::string& text() const { return all_; }

  // Control characters are shown escaped (\n, \r, \t, \xNN) so that a record stays on one line.
  static std::string escape(std::string_view s);
  // Quoted and escaped: "..." with \" for a quote.
  static std::string quote(std::string_view s);

 private:
  void emit(const DateTime& at, std::string_view source, std::string_view text);
  std::function<DateTime()> now_;
  std::optional<int> lastDay_;  // days since the epoch of the previous line
  std::ostream* sink_ = nullptr;
  std::string all_;
  std::vector<std::pair<std::string, std::string>> folders_;
};

}  // namespace vornex::sim
