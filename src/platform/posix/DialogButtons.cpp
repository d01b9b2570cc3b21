/*
 * Maps each message-box button set to its answers in display order, and maps answers to and from
 * their names. answerFromName ignores case, so "yes" and "YES" both give Yes.
 */
#include "platform/posix/DialogButtons.h"

#include "common/Text.h"

namespace vornex::posix {
using platform::MsgAnswer;
using platform::MsgButtons;

std::vector<MsgAnswer> buttonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OK: return {MsgAnswer::OK};
    case MsgButtons::OKCancel: return {MsgAnswer::OK, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
  }
  // This is reached only by a value outside the listed sets, which falls back to a lone OK.
  return {MsgAnswer::OK};
}

const char* answerName(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::OK: return "OK";
    case MsgAnswer::Cancel: return "Cancel";
    case MsgAnswer::Yes: return "Yes";
    case MsgAnswer::No: return "No";
    case MsgAnswer::Retry: return "Retry";
    case MsgAnswer::Abort: return "Abort";
    case MsgAnswer::Ignore: return "Ignore";
  }
  // An answer outside the listed ones is named "OK".
  return "OK";
}

std::optional<MsgAnswer> answerFromName(const std::string& name) {
  // Tries each of the seven answers in turn, so it accepts exactly the names answerName gives; any
  // other name gives nullopt.
  for (MsgAnswer a : {MsgAnswer::OK, MsgAnswer::Cancel, MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Retry,
                      MsgAnswer::Abort, MsgAnswer::Ignore})
    if (text::iequals(name, answerName(a))) return a;
  return std::nullopt;
}

}  // namespace vornex::posix
