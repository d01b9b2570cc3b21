#pragma once
// Message boxes and input boxes as the desktop's own modal dialogs. While one is open the
// toolkit's event loop keeps running, so queued events and timers run as under any modal loop.
#include "platform/IDialogs.h"

namespace vornex::qt {

class QtDialogs : public platform::IDialogs {
 public:
  platform::MsgAnswer messageBox(const platform::MessageBoxRequest& request) override;
  // A masked box shows dots for what is typed; its text is never kept beyond the answer.
  std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;
};

}  // namespace vornex::qt
