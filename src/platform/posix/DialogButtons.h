#pragma once
// The buttons of a message box in display order, and their names as logs, scripts and transcripts
// show them.
#include <optional>
#include <string>
#include <vector>

#include "platform/IDialogs.h"

namespace vornex::posix {

std::vector<platform::MsgAnswer> buttonsOf(platform::MsgButtons buttons);
const char* answerName(platform::MsgAnswer answer);
std::optional<platform::MsgAnswer> answerFromName(const std::string& name);

}  // namespace vornex::posix
