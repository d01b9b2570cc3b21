#pragma once
// The program's one icon in the notification area. The icon goes when the object goes.
#include <string>

#include "platform/ITray.h"

namespace vornex::shell {

class clsSystemTray {
 public:
  static constexpr int kIconId = 1;
  // A tip holds at most 63 characters (64 with the terminating NUL of the system's record).
  static constexpr std::size_t kMaxTip = 63;

  clsSystemTray(platform::ITray& tray, platform::WindowHandle owner) : tray_(tray), owner_(owner) {}
  ~clsSystemTray();
  clsSystemTray(const clsSystemTray&) = delete;
  clsSystemTray& operator=(const clsSystemTray&) = delete;

  // Shows the icon with the tip set before; onMouse gets the mouse messages over it.
  bool Add(int icon, platform::ITray::MouseCallback onMouse);
  // Before Add: kept for it; after: the icon's tip changes.
  bool SetTip(const std::string& tip);
  // Changes the icon only when it differs from the one shown; false when the notification area
  // no longer has the icon.
  bool SetIcon(int icon);
  bool Added() const { return added_; }
  int Icon() const { return icon_; }
  const std::string& Tip() const { return tip_; }

 private:
  platform::ITray& tray_;
  platform::WindowHandle owner_;
  bool added_ = false;
  int icon_ = 0;
  std::string tip_;
};

}  // namespace vornex::shell
