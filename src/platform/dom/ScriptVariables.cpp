/*
 * Finds the plain numeric declarations in a script's text, "var name = number", without running
 * the script or tokenising it. readScriptVariables looks for each "var" keyword, reads a name, an
 * "=", and a number through readNumber. It records the value only when the statement ends right
 * after the number. Strings and comments are not recognised, so a matching declaration inside
 * either is recorded too.
 */
#include "platform/dom/ScriptVariables.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace vornex::dom {
namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// A number literal at s[i..]; its length (0 when there is none) and value.
std::size_t readNumber(std::string_view s, std::size_t i, double& value) {
  std::size_t start = i;
  bool negative = false;
  // The sign is consumed here so the hex branch can see "0x"; the decimal branch's strtod reads
  // from start, so it takes the sign as written.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    std::size_t j = i + 2;
    while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
    // j - i counts the "0x" too, so this rejects "0x" with no digits and anything over 16 hex
    // digits; "0xFF" gives 255.
    if (j == i + 2 || j - i > 18) return 0;
    value = static_cast<double>(std::strtoull(std::string(s.substr(i + 2, j - i - 2)).c_str(), nullptr, 16));
    if (negative) value = -value;
    return j - start;
  }
  std::size_t j = i;
  bool digits = false;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
  }
  // A lone sign or "." is no number; "5." and ".5" are.
  if (!digits) return 0;
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
    std::size_t e = k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    // An exponent counts only with digits after it: "1e" reads as 1, and the "e" left over then
    // fails the end-of-statement check.
    if (k > e) j = k;
  }
  value = std::strtod(std::string(s.substr(start, j - start)).c_str(), nullptr);
  return j - start;
}

}  // namespace

void readScriptVariables(std::string_view s, std::map<std::string, double>& vars) {
  for (std::size_t pos = s.find("var"); pos != std::string_view::npos; pos = s.find("var", pos + 3)) {
    // Skips "var" at the end of a longer name, such as "myvar".
    if (pos > 0 && identChar(s[pos - 1])) continue;
    std::size_t i = pos + 3;
    // A space or tab must follow, so "variable" and "var" at a line end are passed over.
    if (i >= s.size() || !blank(s[i])) continue;
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size() || !identStart(s[i])) continue;
    std::size_t nameStart = i;
    while (i < s.size() && identChar(s[i])) ++i;
    std::string name(s.substr(nameStart, i - nameStart));
    while (i < s.size() && blank(s[i])) ++i;
    // Rejects a comparison such as "var x == 1".
    if (i >= s.size() || s[i] != '=' || (i + 1 < s.size() && s[i + 1] == '=')) continue;
    ++i;
    while (i < s.size() && blank(s[i])) ++i;
    double value = 0;
    std::size_t n = readNumber(s, i, value);
    if (n == 0) continue;
    i += n;
    while (i < s.size() && blank(s[i])) ++i;
    // Plain means the statement ends here: a semicolon, or the end of the line or script.
    if (i < s.size() && s[i] != ';' && s[i] != '\n' && s[i] != '\r') continue;
    // Reached only when ";", a line end or the script's end follows, so "var a = 1, b = 2" and
    // "var a = 1 + 2" record nothing.
    vars[name] = value;
  }
}

}  // namespace vornex::dom
