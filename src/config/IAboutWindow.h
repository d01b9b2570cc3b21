#pragma once
// The about window as the tray menu and the command channel open it; the same window shows the
// crunch-cookies warning.
#include "platform/Types.h"

namespace vornex::config {

class IAboutWindow {
 public:
  virtual ~IAboutWindow() = default;
  // Shows the about box without waiting; its window handle, 0 when none was shown.
  virtual platform::WindowHandle ShowAbout() = 0;
  // Shows the crunch-cookies warning without waiting; the window switches crunching on itself when
  // the user confirms it. False when no warning could be shown.
  virtual bool ShowCookieWarning() = 0;
  virtual void Unload() = 0;
};

// Where no about window is present: nothing is shown.
class NullAboutWindow : public IAboutWindow {
 public:
  platform::WindowHandle ShowAbout() override { return 0; }
  bool ShowCookieWarning() override { return false; }
  void Unload() override {}
};

}  // namespace vornex::config
