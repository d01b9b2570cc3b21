#pragma once
// The notification-area icons and their pop-up menu on the desktop. Works with a
// StatusNotifierItem host and with an XEmbed system tray (the toolkit picks whichever the session
// offers). Clicks reach the owner as the mouse messages the program expects: a left click as
// button-down and button-up, a right click likewise, a double click as one message.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/IMessageLoop.h"
#include "platform/ITray.h"

class QMenu;
class QSystemTrayIcon;
class QIcon;

namespace vornex::qt {

class QtTray : public platform::ITray {
 public:
  explicit QtTray(platform::IMessageLoop& loop);
  ~QtTray() override;

  bool addIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip, MouseCallback onMouse) override;
  bool modifyIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip) override;
  bool removeIcon(platform::WindowHandle owner, int id) override;
  void setMenu(platform::WindowHandle owner, const platform::MenuItem& menu) override;
  void showMenu(platform::WindowHandle owner, PickCallback onPick) override;

  // The program's icons, drawn for each tray state (101 enabled, 102 disabled, 103 active,
  // 104 power block); any other number gets the enabled look.
  static QIcon iconFor(int icon);
  // The icon is in a notification area (false while none is there to hold it).
  bool iconVisible(platform::WindowHandle owner, int id) const;
  // Called once the first icon has been handed to the notification area.
  std::function<void()> onIconAdded;
  // The menu that is open now, or null.
  QMenu* openMenu() const { return open_.get(); }

 private:
  platform::IMessageLoop& loop_;
  std::map<std::pair<platform::WindowHandle, int>, std::unique_ptr<QSystemTrayIcon>> icons_;
  std::map<platform::WindowHandle, platform::MenuItem> menus_;
  std::unique_ptr<QMenu> open_;
};

}  // namespace vornex::qt
