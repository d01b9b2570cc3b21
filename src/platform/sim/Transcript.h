#pragma once
// The simulated desktop's record of everything a person would have seen, one line per effect,
// printed at the moment it happens: "HH:MM:SS.mmm source: text".
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vornex::sim {

class Transcript {
 public:
  explicit Transcript(std::function<std::string()> timestamp) : timestamp_(std::move(timestamp)) {}

  void setSink(std::ostream* sink) { sink_ = sink; }
  void line(std::string_view source, std::string_view text);

  // Everything recorded so far (the lines, each ending with '\n').
  const std::string& text() const { return all_; }

  // Control characters are shown escaped (\n, \r, \t, \xNN) so that a record stays on one line.
  static std::string escape(std::string_view s);
  // Quoted and escaped: "..." with \" for a quote.
  static std::string quote(std::string_view s);

 private:
  std::function<std::string()> timestamp_;
  std::ostream* sink_ = nullptr;
  std::string all_;
};

}  // namespace vornex::sim
