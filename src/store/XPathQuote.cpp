#include "store/XPathQuote.h"

namespace vornex::store {

std::string XPathLiteral(std::string_view text) {
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
  // Both kinds of quote: the pieces between single quotes, joined by a double-quoted one.
  std::string out = "concat(";
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t q = text.find('\'', start);
    std::string_view piece = text.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
    if (!first) out += ", \"'\", ";
    out += "'" + std::string(piece) + "'";
    first = false;
    if (q == std::string_view::npos) break;
    start = q + 1;
  }
  out += ")";
  return out;
}

}  // namespace vornex::store
