/*
 * Answers dialogs without asking anyone. A message box takes its default button and an input box
 * is cancelled, and each is logged when a log is set.
 */
#include "platform/posix/HeadlessDialogs.h"

#include <algorithm>

#include "platform/posix/DialogButtons.h"

namespace vornex::posix {

platform::MsgAnswer HeadlessDialogs::messageBox(const platform::MessageBoxRequest& r) {
  auto buttons = buttonsOf(r.buttons);
  std::string names;
  // Names are joined with '/', as in "Yes/No/Cancel".
  for (auto b : buttons) names += std::string(names.empty() ? "" : "/") + answerName(b);
  // The default index is clamped into the button list, so -1 or 9 on OK/Cancel gives OK or Cancel.
  int def = std::clamp(r.defaultButton, 0, static_cast<int>(buttons.size()) - 1);
  platform::MsgAnswer answer = buttons[static_cast<std::size_t>(def)];
  if (log_)
    log_("msgbox: [" + r.title + "] " + r.text + " {" + names + "} -> " + answerName(answer) +
         " (default, no desktop)");
  return answer;
}

std::optional<std::string> HeadlessDialogs::inputBox(const platform::InputBoxRequest& r) {
  if (log_) log_("input: [" + r.title + "] " + r.prompt + " -> cancelled (no desktop)");
  return std::nullopt;
}

}  // namespace vornex::posix
