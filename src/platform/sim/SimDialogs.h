#pragma once
#include <deque>
#include <string>

#include "platform/IDialogs.h"
#include "platform/sim/SimLoop.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

// A scripted answer for the next dialog that opens.
struct QueuedAnswer {
  enum class Kind { Button, Text, Cancel } kind = Kind::Button;
  std::string value;  // the button name or the text
};

// Dialogs take the next queued answer. With none queued, a message box takes its default button
// and an input box is cancelled; the transcript says so. Like a real modal loop, a dialog lets the
// queued events run before it is answered (time does not move while it is open).
class SimDialogs : public platform::IDialogs {
 public:
  SimDialogs(Transcript& t, SimLoop& loop) : transcript_(t), loop_(loop) {}
  platform::MsgAnswer messageBox(const platform::MessageBoxRequest& request) override;
  std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;

  void queue(QueuedAnswer a) { answers_.push_back(std::move(a)); }
  std::size_t queued() const { return answers_.size(); }
  // Set when a queued answer did not fit the dialog it met; the scenario runner fails on it.
  const std::string& error() const { return error_; }
  void clearError() { error_.clear(); }

 private:
  Transcript& transcript_;
  SimLoop& loop_;
  std::deque<QueuedAnswer> answers_;
  std::string error_;
};

}  // namespace vornex::sim
