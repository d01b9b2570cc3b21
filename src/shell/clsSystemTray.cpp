/*
 * Keeps one tray icon with id kIconId for an owner window. The icon and tip are remembered, so
 * each change resends both. The destructor removes the icon only if Add succeeded.
 */
#include "shell/clsSystemTray.h"

namespace vornex::shell {

clsSystemTray::~clsSystemTray() {
  if (added_) tray_.removeIcon(owner_, kIconId);
}

bool clsSystemTray::Add(int icon, platform::ITray::MouseCallback onMouse) {
  icon_ = icon;
  added_ = tray_.addIcon(owner_, kIconId, icon, tip_, std::move(onMouse));
  return added_;
}

bool clsSystemTray::SetTip(const std::string& tip) {
  tip_ = tip.substr(0, kMaxTip);
  // Before Add, the tip is only stored; Add then uses it.
  if (!added_) return true;
  return tray_.modifyIcon(owner_, kIconId, icon_, tip_);
}

bool clsSystemTray::SetIcon(int icon) {
  if (icon == icon_ && added_) return true;
  icon_ = icon;
  return tray_.modifyIcon(owner_, kIconId, icon_, tip_);
}

}  // namespace vornex::shell
