#pragma once
// The about window as the tray menu and the command channel open it.
#include "platform/Types.h"

namespace vornex::config {

class IAboutWindow {
 public:
  virtual ~IAboutWindow() = default;
  // Shows the about box without waiting; its window handle, 0 when none was shown.
  virtual platform::WindowHandle ShowAbout() = 0;
  virtual void Unload() = 0;
};

// Where no about window is present: nothing is shown.
class NullAboutWindow : public IAboutWindow {
 public:
  platform::WindowHandle ShowAbout() override { return 0; }
  void Unload() override {}
};

}  // namespace vornex::config
