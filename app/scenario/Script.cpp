/*
 * Turns script text into Statements. Each line is split into words, with quoted words and escapes,
 * except expect and expect-not, which keep the rest of their line as a single word. A last word
 * "<<TAG" makes the following lines, up to one that is exactly TAG, the statement's body. A parse
 * error carries the 1-based line number. Durations such as "1h30m" are read separately into
 * milliseconds.
 */
#include "scenario/Script.h"

#include <cctype>
#include <limits>
#include <sstream>

namespace vornex::scenario {

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A '#' ends the line only where a word would start; a '#' inside a word, as in "a#b", stays
    // part of it.
    if (i >= n || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash that is the line's last character is kept as it stands.
        if (c != '\\' || i >= n) {
          w += c;
          continue;
        }
        char e = line[i++];
        switch (e) {
          case 'n': w += '\n'; break;
          case 't': w += '\t'; break;
          case 'r': w += '\r'; break;
          case 'x': {
            if (i + 2 > n || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                !std::isxdigit(static_cast<unsigned char>(line[i + 1])))
              throw ScenarioError("\\x needs two hex digits");
            // Exactly two hex digits make one byte; fewer than two left on the line is an error.
            w += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            i += 2;
            break;
          }
          default: w += e;
        }
      }
      if (!closed) throw ScenarioError("unclosed quote");
      // A closing quote followed directly by more text, as in "a"b, is rejected rather than
      // joined.
      if (i < n && line[i] != ' ' && line[i] != '\t') throw ScenarioError("a quoted argument must end at a blank");
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

bool takesLiteralRest(const std::string& command) { return command == "expect" || command == "expect-not"; }

namespace {
// The line with its first word and all surrounding blanks removed: "  expect  a  b  " gives "a
// b", keeping the inner blanks.
std::string restAfterFirstWord(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  std::size_t b = line.find_first_not_of(" \t", i);
  if (b == std::string::npos) return {};
  std::size_t e = line.find_last_not_of(" \t");
  return line.substr(b, e - b + 1);
}
}  // namespace

std::vector<Statement> parseScript(const std::string& text) {
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
      // Strips a trailing CR so CRLF scripts split the same way and a body's closing tag still
      // matches.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  std::vector<Statement> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Statement s;
    s.line = static_cast<int>(i + 1);
    try {
      const std::string& l = lines[i];
      std::size_t b = l.find_first_not_of(" \t");
      // On a blank line firstWord is empty; when the first word runs to the end of the line,
      // find_first_of gives npos and substr takes the rest.
      std::string firstWord = b == std::string::npos ? std::string() : l.substr(b, l.find_first_of(" \t", b) - b);
      // These lines skip splitWords and the body check, so their quotes, backslashes, '#' and "<<"
      // stay literal text.
      if (takesLiteralRest(firstWord)) {
        s.words = {firstWord};
        s.rest = restAfterFirstWord(l);
        // The whole rest is the command's one word.
        if (!s.rest.empty()) s.words.push_back(s.rest);
        out.push_back(std::move(s));
        continue;
      }
      s.words = splitWords(lines[i]);
      s.rest = restAfterFirstWord(lines[i]);
    } catch (const ScenarioError& e) {
      throw ScenarioError("line " + std::to_string(s.line) + ": " + e.what());
    }
    // Blank and comment-only lines make no statement, but later statements keep their own line
    // numbers.
    if (s.words.empty()) continue;
    const std::string& last = s.words.back();
    // Needs more than two characters, so a bare "<<" stays an ordinary word. The closing line must
    // equal the tag exactly, blanks included.
    if (last.size() > 2 && last.compare(0, 2, "<<") == 0) {
      std::string tag = last.substr(2);
      s.words.pop_back();
      s.hasBody = true;
      std::size_t j = i + 1;
      for (; j < lines.size() && lines[j] != tag; ++j) s.body += lines[j] + "\n";
      if (j >= lines.size()) throw ScenarioError("line " + std::to_string(s.line) + ": no closing " + tag);
      // Continues after the closing line, so body lines are never read as commands.
      i = j;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Sums number-unit pairs: "1h30m" is 1 × 3600000 + 30 × 60000 = 5400000. A number without a unit
// gives an empty unit and fails.
long long parseDuration(const std::string& t) {
  long long total = 0;
  std::size_t i = 0;
  if (t.empty()) throw ScenarioError("empty duration");
  while (i < t.size()) {
    std::size_t start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == start) throw ScenarioError("bad duration " + t);
    if (i - start > 12) throw ScenarioError("duration too long: " + t);
    long long v = std::stoll(t.substr(start, i - start));
    std::size_t u = i;
    while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
    std::string unit = t.substr(u, i - u);
    long long mul = unit == "ms"  ? 1
                    : unit == "s" ? 1000
                    : unit == "m" ? 60000
                    : unit == "h" ? 3600000
                    : unit == "d" ? 86400000
                                  : 0;
    if (mul == 0) throw ScenarioError("bad duration unit in " + t + " (use ms, s, m, h or d)");
    if (v > (std::numeric_limits<long long>::max() - total) / mul) throw ScenarioError("duration too long: " + t);
    total += v * mul;
  }
  return total;
}

}  // namespace vornex::scenario
