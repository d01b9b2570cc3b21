#pragma once
// Key and mouse state of a process that runs without a desktop: there is no keyboard or pointer
// to read, so no key is ever down or pressed, no button clicked, and the cursor stays at 0,0.
//
// A desktop front end replaces this with the window system's key and pointer state.
#include "platform/IInput.h"

namespace vornex::posix {

class HeadlessInput : public platform::IInput {
 public:
  bool ctrlDown() const override { return false; }
  bool shiftDown() const override { return false; }
  bool ctrlPressedSinceLastCall() override { return false; }
  bool primaryButtonPressedSinceLastCall() override { return false; }
  bool returnOrUnassignedKeySinceLastCall() override { return false; }
  bool tabOrReturnSinceLastCall() override { return false; }
  platform::Point cursorPosition() const override { return {}; }
  bool inputPending() const override { return false; }
};

}  // namespace vornex::posix
