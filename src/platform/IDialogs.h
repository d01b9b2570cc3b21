#pragma once
#include <optional>
#include <string>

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
  // Modal: queued events keep running while the box is open, as they do under a real modal loop.
  virtual MsgAnswer messageBox(const MessageBoxRequest& request) = 0;
  // nullopt when cancelled.
  virtual std::optional<std::string> inputBox(const InputBoxRequest& request) = 0;
};

}  // namespace vornex::platform
