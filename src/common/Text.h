#pragma once
// Small text helpers shared by every subsystem. The system's texts are byte strings
// (the documents are Latin-1 or UTF-8 on disk); case folding is ASCII-only on purpose,
// so that a comparison never depends on the machine's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex::text {

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool startsWith(std::string_view s, std::string_view prefix);
bool istartsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view part);
bool icontains(std::string_view s, std::string_view part);

// Blanks only (space and tab), as the settings store trims names.
std::string trim(std::string_view s);

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// Split on every occurrence of sep; an empty input gives one empty element.
std::vector<std::string> split(std::string_view s, std::string_view sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// The text before the first NUL, or the whole text.
std::string trimAtNull(std::string_view s);

// Leading number of a text, like a lenient numeric read: sign, digits, optional fraction, with
// blanks (spaces, tabs, line breaks) anywhere ignored. "12abc" -> 12, "1 20px" -> 120,
// "- 5" -> -5, "abc" -> 0, "" -> 0.
double leadingNumber(std::string_view s);
// Whole-text integer read; nullopt unless the (trimmed) text is an integer that fits 32 bits.
std::optional<std::int32_t> toInt32(std::string_view s);
// A 32-bit read that never fails: a non-number reads as 0, values saturate.
std::int32_t toInt32Or0(std::string_view s);

// The words of a command line: blanks separate them, double quotes group blanks into a word and are
// dropped ("" is an empty word).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The first n characters of a UTF-8 text, never cutting inside a character.
std::string utf8Prefix(std::string_view s, std::size_t n);

// The text as characters an XML 1.0 document can hold: valid UTF-8 is kept, a byte that does not
// start a valid sequence is read as a Latin-1 character (as older pages were written), and control
// characters other than tab, line feed and carriage return become blanks. Text from pages reaches
// the rule files, and one stray byte must not make a whole file unreadable.
std::string xmlSafeUtf8(std::string_view s);
// True when every byte is printable ASCII, tab, line feed or carriage return: text that xmlSafeUtf8
// keeps as it is.
bool isPlainXmlText(std::string_view s);

}  // namespace vornex::text
