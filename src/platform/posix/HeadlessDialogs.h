#pragma once
// Dialogs of a process that runs without a desktop: there is no one to ask, so a message box takes
// its default button and an input box is cancelled, and each is written to the log with the
// answer taken (a masked box never shows what it would have held).
//
// A desktop front end replaces this with real modal dialogs.
#include <functional>
#include <string>

#include "platform/IDialogs.h"

namespace vornex::posix {

class HeadlessDialogs : public platform::IDialogs {
 public:
  using Log = std::function<void(const std::string&)>;
  explicit HeadlessDialogs(Log log) : log_(std::move(log)) {}
  platform::MsgAnswer messageBox(const platform::MessageBoxRequest& request) override;
  std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;

 private:
  Log log_;
};

}  // namespace vornex::posix
