#include "platform/sim/Transcript.h"

#include <cstdio>

namespace vornex::sim {

void Transcript::line(std::string_view source, std::string_view text) {
  std::string l = timestamp_ ? timestamp_() : std::string();
  if (!l.empty()) l += ' ';
  l.append(source);
  l += source == "|" ? " " : ": ";
  l += escape(text);
  l += '\n';
  all_ += l;
  if (sink_) {
    *sink_ << l;
    sink_->flush();
  }
}

std::string Transcript::escape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (unsigned char c : s) {
    switch (c) {
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          r += buf;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r;
}

std::string Transcript::quote(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  r += '"';
  return r;
}

}  // namespace vornex::sim
