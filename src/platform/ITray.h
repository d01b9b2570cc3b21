#pragma once
// The notification area: one icon per (owner window, id) with a tip and a callback that reports
// the mouse messages over the icon, and the owner's pop-up menu as a tree of items.
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vornex::platform {

// Mouse messages an icon reports to its owner.
inline constexpr int kMouseMove = 512;
inline constexpr int kLeftButtonDown = 513;
inline constexpr int kLeftButtonUp = 514;
inline constexpr int kLeftButtonDoubleClick = 515;
inline constexpr int kRightButtonDown = 516;
inline constexpr int kRightButtonUp = 517;

struct MenuItem {
  std::string name;     // unique within the menu, e.g. "mnuTrayExit" or "mnuConnections(2)"
  std::string caption;  // "&" marks the access key; "-" is a separator
  std::string tag;      // the owner's own data (a window handle as text, ...)
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::vector<MenuItem> items;  // a submenu when not empty
};

class ITray {
 public:
  using MouseCallback = std::function<void(int mouseMessage)>;
  using PickCallback = std::function<void(const std::string& itemName)>;
  virtual ~ITray() = default;
  // icon: the number of the program's icon resource. False when the icon could not be added.
  virtual bool addIcon(WindowHandle owner, int id, int icon, const std::string& tip, MouseCallback onMouse) = 0;
  // False when there is no such icon (the notification area may have lost it).
  virtual bool modifyIcon(WindowHandle owner, int id, int icon, const std::string& tip) = 0;
  virtual bool removeIcon(WindowHandle owner, int id) = 0;
  // The owner's pop-up menu as it now is.
  virtual void setMenu(WindowHandle owner, const MenuItem& menu) = 0;
  // Pops the owner's menu up at the cursor. When the user picks an item, onPick runs on the
  // owner's message loop with the item's name; a dismissed menu picks nothing.
  virtual void showMenu(WindowHandle owner, PickCallback onPick) = 0;
};

}  // namespace vornex::platform
