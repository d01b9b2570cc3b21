#pragma once
// Key and mouse state on the desktop: what the X server says is held now, and the presses it
// reported since the program last asked (raw events of the whole screen, whichever program has
// the focus). Without an X display nothing is ever held or pressed, and the cursor is where the
// toolkit last saw it.
#include <memory>

#include "platform/IInput.h"
#include "platform/qt/X11Desktop.h"

class QSocketNotifier;

namespace vornex::qt {

class QtInput : public platform::IInput {
 public:
  explicit QtInput(X11Desktop& x11);
  ~QtInput() override;

  bool ctrlDown() const override { return x11_.ctrlDown(); }
  bool shiftDown() const override { return x11_.shiftDown(); }
  bool ctrlPressedSinceLastCall() override;
  bool primaryButtonPressedSinceLastCall() override;
  bool returnOrUnassignedKeySinceLastCall() override;
  bool tabOrReturnSinceLastCall() override;
  platform::Point cursorPosition() const override;
  bool inputPending() const override;

 private:
  X11Desktop& x11_;
  // Reads the raw events as they arrive, so that they never pile up in memory unread.
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vornex::qt
