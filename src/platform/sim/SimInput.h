/*
 * Keeps the input state that a script sets and the program polls. Held keys are read as they
 * stand, while each press is a flag that the matching SinceLastCall query reports once and then
 * clears.
 */
#pragma once
#include "platform/IInput.h"

namespace vornex::sim {

class SimInput : public platform::IInput {
 public:
  bool ctrlDown() const override { return ctrl_; }
  bool shiftDown() const override { return shift_; }
  bool ctrlPressedSinceLastCall() override { return take(ctrlPressed_); }
  bool primaryButtonPressedSinceLastCall() override { return take(click_); }
  bool returnOrUnassignedKeySinceLastCall() override { return take(returnKey_); }
  bool tabOrReturnSinceLastCall() override { return take(tabOrReturn_); }
  platform::Point cursorPosition() const override { return cursor_; }
  // Ctrl presses do not count as pending input.
  bool inputPending() const override { return click_ || returnKey_ || tabOrReturn_; }

  // A press is counted only on an up-to-down change, so setting Ctrl down twice gives one press.
  void setCtrl(bool on) {
    if (on && !ctrl_) ctrlPressed_ = true;
    ctrl_ = on;
  }
  // Ctrl pressed and let go again.
  void tapCtrl() { ctrlPressed_ = true; }
  void setShift(bool on) { shift_ = on; }
  void pressPrimaryButton() { click_ = true; }
  // key: "return", "tab" or any other (unassigned) key.
  void pressKey(bool isReturn, bool isTab) {
    // Return sets both flags, tab only the tab-or-return flag, and any other key only the
    // return-or-unassigned flag.
    if (isReturn || !isTab) returnKey_ = true;
    if (isReturn || isTab) tabOrReturn_ = true;
  }
  void moveCursor(platform::Point p) { cursor_ = p; }

 private:
  static bool take(bool& flag) {
    bool was = flag;
    flag = false;
    return was;
  }
  bool ctrl_ = false, ctrlPressed_ = false, shift_ = false, click_ = false, returnKey_ = false, tabOrReturn_ = false;
  platform::Point cursor_{400, 300};
};

}  // namespace vornex::sim
