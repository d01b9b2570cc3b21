#pragma once
// The desktop's folders on Linux, after the XDG base-directory rules:
//   7  start-up (per user)       $XDG_CONFIG_HOME/autostart   (~/.config/autostart)
//   24 start-up (all users)      first of $XDG_CONFIG_DIRS + /autostart (/etc/xdg/autostart)
//   28 application data (user)   $XDG_DATA_HOME               (~/.local/share)
//   35 application data (all)    first of $XDG_DATA_DIRS      (/usr/local/share)
//   settings: $XDG_CONFIG_HOME (user) and the first of $XDG_CONFIG_DIRS (machine, /etc/xdg)
// A variable that is unset, empty or not an absolute path is ignored, as the rules say.
#include "platform/IFolders.h"

namespace vornex::posix {

class PosixFolders : public platform::IFolders {
 public:
  std::string specialFolder(int id) const override;
  std::string tempFolder() const override;
  std::string programFolder() const override;
  std::string executableName() const override;
  std::string userConfigFolder() const override;
  std::string machineConfigFolder() const override;

 private:
  std::string home() const;
  std::string userDataFolder() const;
  std::string machineDataFolder() const;
};

}  // namespace vornex::posix
