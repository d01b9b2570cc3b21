#include "store/XPathQuote.h"

#include "common/Text.h"

namespace vornex::store {
namespace {

void appendQuoted(std::string& out, std::string_view text, char quote) {
  out.push_back(quote);
  out.append(text);
  out.push_back(quote);
}

}  // namespace

void appendXPathLiteral(std::string& out, std::string_view raw) {
  // A value is compared with what the documents hold, and they hold every text the way the store
  // writes it: with the characters XML can't carry (NUL among them) made blanks. The literal
  // stands for that same text, so a value finds the record it was stored as.
  std::string safe;
  std::string_view text = raw;
  if (!text::isPlainXmlText(raw)) text = safe = text::xmlSafeUtf8(raw);
  out.reserve(out.size() + text.size() + 2);
  if (text.find('\'') == std::string_view::npos) {
    appendQuoted(out, text, '\'');
    return;
  }
  if (text.find('"') == std::string_view::npos) {
    appendQuoted(out, text, '"');
    return;
  }
  // Both kinds of quote: the pieces between single quotes, joined by a double-quoted one.
  out.append("concat(");
  std::size_t start = 0;
  while (true) {
    std::size_t q = text.find('\'', start);
    appendQuoted(out, text.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start), '\'');
    if (q == std::string_view::npos) break;
    out.append(", \"'\", ");
    start = q + 1;
  }
  out.push_back(')');
}

std::string xpathLiteral(std::string_view raw) {
  std::string out;
  appendXPathLiteral(out, raw);
  return out;
}

}  // namespace vornex::store
