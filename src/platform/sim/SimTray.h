#pragma once
// The simulated notification area: the icons of every process, each with its tip and callback,
// and each owner's pop-up menu. Every change is written to the transcript; a script clicks an
// icon (the mouse messages go to the owner's message loop) and picks items of an open pop-up menu.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ITray.h"
#include "platform/sim/SimLoop.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimTray : public platform::ITray {
 public:
  SimTray(SimLoop& loop, SimWindows& windows, Transcript& transcript)
      : loop_(loop), windows_(windows), transcript_(transcript) {}

  bool addIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip, MouseCallback onMouse) override;
  bool modifyIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip) override;
  bool removeIcon(platform::WindowHandle owner, int id) override;
  void setMenu(platform::WindowHandle owner, const platform::MenuItem& menu) override;
  void showMenu(platform::WindowHandle owner, PickCallback onPick) override;

  struct Icon {
    platform::WindowHandle owner = 0;
    int id = 0;
    int icon = 0;
    std::string tip;
    MouseCallback onMouse;
  };
  // The icon added last whose owner window still exists; null when there is none.
  const Icon* currentIcon() const;
  // The menu of an owner (the current icon's when owner is 0); null when it has none.
  const platform::MenuItem* menuOf(platform::WindowHandle owner = 0) const;
  bool menuOpen() const { return open_.has_value(); }

  // What a script does. Each returns an error text, empty when it worked.
  // how: "left", "right", "double" (the double-click message only) or "move".
  std::string click(const std::string& how);
  // Sends one mouse message number to the current icon's owner.
  std::string message(int mouseMessage);
  // ref: an item's name, its caption, or its caption without the "&".
  std::string pick(const std::string& ref);
  std::string dismiss();
  // The notification area restarts (as after a desktop crash): every icon is gone.
  void restartArea();

  // One line per item of a menu, submenus indented: CAPTION[ (checked)][ (disabled)], for the
  // visible items only unless all; "-" for a separator; NAME= prefixes each line when withNames.
  static std::vector<std::string> describe(const platform::MenuItem& menu, bool all, bool withNames);

 private:
  struct Open {
    platform::WindowHandle owner = 0;
    platform::MenuItem menu;
    PickCallback onPick;
  };
  void say(const std::string& text) { transcript_.line("tray", text); }
  Icon* find(platform::WindowHandle owner, int id);
  void post(platform::WindowHandle owner, std::function<void()> work);

  SimLoop& loop_;
  SimWindows& windows_;
  Transcript& transcript_;
  std::vector<Icon> icons_;  // in the order they were added
  std::map<platform::WindowHandle, platform::MenuItem> menus_;
  std::optional<Open> open_;
};

}  // namespace vornex::sim
