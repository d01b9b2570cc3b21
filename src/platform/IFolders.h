#pragma once
#include <string>

namespace vornex::platform {

// Shell special-folder ids the system asks for.
enum SpecialFolder : int {
  kStartup = 7,
  kCommonStartup = 24,
  kLocalAppData = 28,
  kCommonAppData = 35,
};

class IFolders {
 public:
  virtual ~IFolders() = default;
  // Empty when the desktop has no such folder.
  virtual std::string specialFolder(int id) const = 0;
  // The temp folder, ending with a separator.
  virtual std::string tempFolder() const = 0;
  // The folder the program runs from, ending with a separator.
  virtual std::string programFolder() const = 0;
  // The program's executable name without folder.
  virtual std::string executableName() const = 0;
  // Per-user settings folder ($XDG_CONFIG_HOME) and the machine-wide one.
  virtual std::string userConfigFolder() const = 0;
  virtual std::string machineConfigFolder() const = 0;
};

}  // namespace vornex::platform
