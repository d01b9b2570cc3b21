/*
 * Answers message boxes and input boxes from the front of the answer queue, letting pending loop
 * events run first. Each dialog consumes at most one queued answer, even one that does not fit. An
 * answer that does not fit is kept as the error text, and the dialog falls back to its default.
 */
#include "platform/sim/SimDialogs.h"

#include <algorithm>

#include "platform/posix/DialogButtons.h"

namespace vornex::sim {

platform::MsgAnswer SimDialogs::messageBox(const platform::MessageBoxRequest& r) {
  loop_.pumpPending();
  auto buttons = posix::buttonsOf(r.buttons);
  std::string names;
  for (auto b : buttons) names += std::string(names.empty() ? "" : "/") + posix::answerName(b);
  // An out-of-range default lands on the nearest end: 5 with three buttons picks the third, and -1
  // picks the first.
  int def = std::clamp(r.defaultButton, 0, static_cast<int>(buttons.size()) - 1);
  platform::MsgAnswer answer = buttons[static_cast<std::size_t>(def)];
  std::string how = " (default)";
  if (!answers_.empty()) {
    QueuedAnswer q = answers_.front();
    answers_.pop_front();
    auto named = q.kind == QueuedAnswer::Kind::Cancel ? std::optional(platform::MsgAnswer::Cancel)
                                                      : posix::answerFromName(q.value);
    // A text answer, an unknown name, or a button the box lacks sets the error and leaves the
    // default; Cancel fits only a box with Cancel.
    if (q.kind == QueuedAnswer::Kind::Text || !named ||
        std::find(buttons.begin(), buttons.end(), *named) == buttons.end()) {
      error_ = "queued answer \"" + q.value + "\" does not fit message box [" + names + "]";
    } else {
      answer = *named;
      how.clear();
    }
  }
  transcript_.line("msgbox", "[" + r.title + "] " + r.text + " {" + names + "} -> " + posix::answerName(answer) + how);
  return answer;
}

std::optional<std::string> SimDialogs::inputBox(const platform::InputBoxRequest& r) {
  loop_.pumpPending();
  std::optional<std::string> result;
  std::string how = " (nothing queued)";
  if (!answers_.empty()) {
    QueuedAnswer q = answers_.front();
    answers_.pop_front();
    how.clear();
    // Text is returned as given, and OK accepts the default text. Cancel, in either form, returns
    // nothing without an error, and any other button sets the error.
    if (q.kind == QueuedAnswer::Kind::Text) result = q.value;
    else if (q.kind == QueuedAnswer::Kind::Button && posix::answerFromName(q.value) == platform::MsgAnswer::OK)
      result = r.defaultText;
    else if (q.kind == QueuedAnswer::Kind::Button && posix::answerFromName(q.value) != platform::MsgAnswer::Cancel)
      error_ = "queued answer \"" + q.value + "\" does not fit an input box";
  }
  std::string shown = !result ? "cancelled" : r.masked ? "(hidden text given)" : Transcript::quote(*result);
  transcript_.line("input", "[" + r.title + "] " + r.prompt + " -> " + shown + how);
  return result;
}

}  // namespace vornex::sim
