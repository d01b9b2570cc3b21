#pragma once
// The command channel between the main window and the configuration window. A message is text set
// into the other side's hidden text box: the sender's own text-box handle in decimal, then each
// part after the character 1. The configuration window sends its commands as one part
// ("save,show"); the main window answers "True" or "False" and the commands it handled, or sends
// "True" and a change ("cc,True").
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vornex::config {

inline constexpr char kChannelSeparator = '\x01';

struct ChannelMessage {
  // 0 when the text before the first separator is not a plain decimal handle.
  platform::WindowHandle sender = 0;
  std::vector<std::string> parts;
};

std::string encodeChannelMessage(platform::WindowHandle sender, const std::vector<std::string>& parts);
// std::nullopt for a text without a separator: it is no message.
std::optional<ChannelMessage> decodeChannelMessage(const std::string& text);

}  // namespace vornex::config
