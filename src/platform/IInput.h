#pragma once
#include "platform/Types.h"

namespace vornex::platform {

// Asynchronous key and mouse state. The "...SinceLastCall" queries consume what they report.
class IInput {
 public:
  virtual ~IInput() = default;
  virtual bool ctrlDown() const = 0;
  virtual bool shiftDown() const = 0;
  // Ctrl went down since the last call (held since, or tapped and let go again).
  virtual bool ctrlPressedSinceLastCall() = 0;
  // The primary button (the right one when the buttons are swapped) was pressed since the last call.
  virtual bool primaryButtonPressedSinceLastCall() = 0;
  // Return, or a key with no assigned meaning, was pressed since the last call.
  virtual bool returnOrUnassignedKeySinceLastCall() = 0;
  // Tab or Return was pressed since the last call.
  virtual bool tabOrReturnSinceLastCall() = 0;
  virtual Point cursorPosition() const = 0;
  // Keyboard or mouse input is waiting to be handled.
  virtual bool inputPending() const = 0;
};

}  // namespace vornex::platform
