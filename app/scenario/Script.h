#pragma once
// Reading scenario scripts: one command per line, blanks between arguments, double quotes around
// an argument that holds blanks, '#' for a comment, and "<<TAG" at the end of a line for a body of
// the following lines up to a line that is exactly TAG.
#include <stdexcept>
#include <string>
#include <vector>

namespace vornex::scenario {

struct ScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Statement {
  int line = 0;                    // 1-based line of the command
  std::vector<std::string> words;  // command name first
  std::string rest;                // the line after the command word, blanks trimmed, taken literally
  bool hasBody = false;
  std::string body;  // heredoc lines, each ending with '\n'
};

// Splits one line into words. Inside quotes: \" \\ \n \t \r and \xNN are escapes.
std::vector<std::string> splitWords(const std::string& line);
// Commands whose argument is the rest of the line taken literally (no quotes, escapes or comments):
// expect and expect-not, so that a transcript line can be copied into a script as it stands.
bool takesLiteralRest(const std::string& command);
std::vector<Statement> parseScript(const std::string& text);

// "100ms", "60s", "5m", "2h", "8d", or several joined ("1h30m"), in milliseconds.
long long parseDuration(const std::string& text);

}  // namespace vornex::scenario
