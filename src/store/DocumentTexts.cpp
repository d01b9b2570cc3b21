#include "store/DocumentTexts.h"

#include <cstdio>

#include "common/Text.h"

namespace vornex::store {
namespace {

// Calls each(code point, its bytes) for a text that is valid UTF-8 (as xmlSafeUtf8 makes it).
template <typename Each>
void forEachCharacter(std::string_view s, Each each) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size()) len = s.size() - i;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    each(cp, s.substr(i, len));
    i += len;
  }
}

std::string characterReference(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(cp));
  return buf;
}

std::string escapedText(std::string_view raw) {
  std::string out;
  forEachCharacter(text::xmlSafeUtf8(raw), [&](char32_t cp, std::string_view bytes) {
    if (cp == '&') out += "&amp;";
    else if (cp == '<') out += "&lt;";
    else if (cp == '>') out += "&gt;";
    else if (cp == '\r') out += "&#13;";  // a bare carriage return would be read as a line feed
    else if (cp >= 0x80) out += characterReference(cp);
    else out += bytes;
  });
  return out;
}

// CDATA sections holding the text. A section can hold neither "]]>" nor, under a Latin-1
// declaration, a character outside ASCII: such places close the section and open another.
std::string cdataText(std::string_view raw) {
  std::string out = "<![CDATA[";
  std::size_t closingBrackets = 0;  // "]" just written inside the open section
  forEachCharacter(text::xmlSafeUtf8(raw), [&](char32_t cp, std::string_view bytes) {
    if (cp >= 0x80 || cp == '\r') {
      out += "]]>" + characterReference(cp) + "<![CDATA[";
      closingBrackets = 0;
      return;
    }
    if (cp == '>' && closingBrackets >= 2) out += "]]><![CDATA[";
    out += bytes;
    closingBrackets = cp == ']' ? closingBrackets + 1 : 0;
  });
  return out + "]]>";
}

}  // namespace

std::string browsersXml(const std::vector<BrowserEntry>& entries) {
  std::string out(kLatin1Declaration);
  out += "<browsers>";
  for (const BrowserEntry& e : entries)
    out += "<showing><site>" + escapedText(e.site) + "</site><link>" + cdataText(e.address) + "</link></showing>";
  out += "</browsers>";
  return out;
}

}  // namespace vornex::store
