/*
 * Builds and parses command-channel messages. Encoding writes the sender handle in decimal, then
 * each part after the separator. Decoding splits that text back, so every part that holds no
 * separator comes back unchanged.
 */
#include "config/ChannelMessage.h"

#include <algorithm>

namespace vornex::config {
namespace {

// A plain decimal window handle; 0 for anything else.
platform::WindowHandle handleOf(const std::string& s) {
  // At most 18 digits, so std::stoll cannot overflow a 64-bit value.
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<platform::WindowHandle>(std::stoll(s));
}

}  // namespace

std::string encodeChannelMessage(platform::WindowHandle sender, const std::vector<std::string>& parts) {
  std::string message = std::to_string(sender);
  for (const auto& p : parts) {
    message += kChannelSeparator;
    message += p;
  }
  return message;
}

std::optional<ChannelMessage> decodeChannelMessage(const std::string& text) {
  std::size_t at = text.find(kChannelSeparator);
  if (at == std::string::npos) return std::nullopt;
  ChannelMessage m;
  m.sender = handleOf(text.substr(0, at));
  // Every separator starts a new part, so a trailing separator gives an empty last part, and two
  // separators in a row give an empty part between them.
  for (std::size_t from = at + 1;;) {
    std::size_t next = text.find(kChannelSeparator, from);
    m.parts.push_back(text.substr(from, next == std::string::npos ? std::string::npos : next - from));
    if (next == std::string::npos) break;
    from = next + 1;
  }
  return m;
}

}  // namespace vornex::config
