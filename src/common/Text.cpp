/*
 * Byte-string helpers: ASCII case folding and comparison, splitting and joining, lenient and
 * strict number reads, and UTF-8 work that validates sequences, cuts prefixes and makes text fit
 * for XML. The UTF-8 helpers share utf8Sequence for decoding and appendUtf8 for encoding.
 */
#include "common/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vornex::text {
namespace {
// Bytes outside A to Z, including every byte from 0x80 up, pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string toLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowerAscii(c);
  return r;
}

std::string toUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperAscii(c);
  return r;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// substr clamps to the text, so a prefix longer than s compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool istartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
// Lowers full copies of both texts on each call.
bool icontains(std::string_view s, std::string_view part) { return contains(toLower(s), toLower(part)); }

// Line breaks are kept; an all-blank text gives "".
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty from would match at every position without advancing, so it is never searched for.
  if (from.empty()) return std::string(s);
  std::string r;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    r.append(s.substr(pos, hit - pos));
    r.append(to);
    // The search resumes after the match in s, so replacements are not rescanned and matches do
    // not overlap: "aaa" with "aa" to "b" gives "ba".
    pos = hit + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(sep, pos);
    if (hit == std::string_view::npos) break;
    parts.emplace_back(s.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
  // The text after the last separator is always added, so "a,,b," on "," gives "a", "", "b" and
  // "".
  parts.emplace_back(s.substr(pos));
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string r;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) r.append(sep);
    r.append(parts[i]);
  }
  return r;
}

std::string trimAtNull(std::string_view s) {
  std::size_t n = s.find('\0');
  return std::string(n == std::string_view::npos ? s : s.substr(0, n));
}

double leadingNumber(std::string_view s) {
  // Blanks count for nothing anywhere in the number ("- 5" is -5, "1 20px" is 120), as in the
  // values people and pages write.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string num;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && blank(s[i])) ++i;
  };
  skipBlanks();
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') num.push_back('-');
    ++i;
  }
  bool digits = false, point = false;
  // Blanks are skipped before every character, and only the first point is taken: "1.2.3" reads as
  // 1.2.
  for (skipBlanks(); i < s.size(); skipBlanks()) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    num.push_back(c);
    ++i;
  }
  // A sign or a point alone, as in "-" or ".", is no number and reads 0.
  if (!digits) return 0.0;
  return std::strtod(num.c_str(), nullptr);
}

std::optional<std::int32_t> toInt32(std::string_view s) {
  std::string t = trim(s);
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  if (*b == '+') ++b;
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  // from_chars fails on a value past 32 bits, and p stops early on trailing text, so "12abc" and
  // "3000000000" both give nullopt.
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::int32_t toInt32Or0(std::string_view s) {
  double d = leadingNumber(s);
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // llround rounds halves away from zero: "2.5" gives 3 and "-2.5" gives -3.
  return static_cast<std::int32_t>(std::llround(d));
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i] and its code point, or 0 when it is not one.
std::size_t utf8Sequence(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // i must be inside s, as its byte is read before any length check.
  unsigned char c = b(i);
  // The lead byte sets the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation
  // byte or 0xF8 and up gives 0.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past the last plane are not valid UTF-8.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below kMin[2] of 0x80, so it is rejected.
  if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return len;
}

// Encodes one code point; callers pass values utf8Sequence accepted, a single byte value, or a
// blank, all below 0x110000.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  std::string cur;
  // any marks that a word has begun, so a pair of quotes with nothing between still yields an
  // empty word; a quote left open runs to the end of the line.
  bool quoted = false, any = false;
  for (char c : commandLine) {
    if (c == '"') {
      // a"b c"d gives the one word ab cd.
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

std::string utf8Prefix(std::string_view s, std::size_t n) {
  std::size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    char32_t cp = 0;
    std::size_t len = utf8Sequence(s, i, cp);
    i += len == 0 ? 1 : len;  // a stray byte counts as one character
    ++chars;
  }
  // n of 0 or an empty text gives "".
  return std::string(s.substr(0, i));
}

namespace {
bool plainXmlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  // 0x7F counts as plain and is copied as it is.
  return (u >= 0x20 && u < 0x80) || c == '\t' || c == '\n' || c == '\r';
}
}  // namespace

bool isPlainXmlText(std::string_view s) {
  // Eight bytes at a time: none with its high bit set and none below 0x20 means all plain; a word
  // that fails this is looked at byte by byte (tab, line feed and carriage return are plain too).
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kSpace = 0x2020202020202020ULL;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    // Subtracting 0x20 from each byte sets the high bit of any byte below 0x20, and the OR keeps
    // bytes already at 0x80 or above; a borrow between bytes can only make the test fail, which
    // costs a byte check, never a wrong answer.
    if (((w | (w - kSpace)) & kHigh) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (!plainXmlByte(s[k])) return false;
  }
  for (; i < s.size(); ++i)
    if (!plainXmlByte(s[i])) return false;
  return true;
}

std::string xmlSafeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Runs of plain ASCII, nearly all text, go across whole.
    std::size_t run = i;
    while (run < s.size() && plainXmlByte(s[run])) ++run;
    if (run != i) {
      out.append(s.substr(i, run - i));
      i = run;
      continue;
    }
    char32_t cp = 0;
    std::size_t len = utf8Sequence(s, i, cp);
    if (len == 0) {
      // A byte that starts no valid sequence becomes its Latin-1 character: a lone 0xE9 is written
      // as the two bytes of U+00E9.
      cp = static_cast<unsigned char>(s[i]);
      len = 1;
    }
    // Other controls below 0x20 and the noncharacters U+FFFE and U+FFFF become blanks; 0x80 to
    // 0x9F are kept.
    bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                   (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    appendUtf8(out, allowed ? cp : U' ');
    i += len;
  }
  return out;
}

}  // namespace vornex::text
