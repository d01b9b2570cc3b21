#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vornex::platform {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  MsgButtons buttons = MsgButtons::OK;
  MsgIcon icon = MsgIcon::None;
  int defaultButton = 0;  // index into the buttons, 0 = first
};

struct InputBoxRequest {
  std::string title;
  std::string prompt;
  std::string defaultText;
  bool masked = false;  // a password: never echoed, logged or recorded
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // Modal: events keep running while the box is open, as they would under a real modal loop.
  virtual MsgAnswer messageBox(const MessageBoxRequest& request) = 0;
  // nullopt when cancelled.
  virtual std::optional<std::string> inputBox(const InputBoxRequest& request) = 0;
};

// The buttons of a box in display order, and the names used for them in texts and scripts.
std::vector<MsgAnswer> buttonsOf(MsgButtons buttons);
const char* answerName(MsgAnswer answer);
std::optional<MsgAnswer> answerFromName(const std::string& name);

}  // namespace vornex::platform
