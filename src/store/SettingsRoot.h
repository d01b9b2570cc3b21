#pragma once
// Which settings root the program uses and what it learned choosing it. The shell keeps one of
// these in its program-wide state; the settings store reads and updates it.
#include <string>
#include <string_view>

#include "platform/IRegistry.h"
#include "store/AppData.h"

namespace vornex::platform {
class IFiles;
}

namespace vornex::store {

// The application name every setting is kept under (the application title).
inline constexpr std::string_view kSettingsAppName = kAppTitle;
// The vendor's key between "SOFTWARE" and the application name (the vendor's web-site name).
// The vendor key of the settings paths: the vendor's web-site name (string table entry 106).
std::string vendorKey();

struct SettingsRoot {
  platform::RegRoot chosen = platform::RegRoot::CurrentUser;
  // Cleared when a key can't be created under a root: the tray menu is then restricted.
  bool rootWritable = true;
  // The program was installed for every user of the machine (the about window shows it).
  bool installedForAllUsers = false;
};

class MRegistry;

// The machine-wide INI marker: <all-users application-data folder (AppData_Get)>/Ad Vornex.ini.
// Only whether it exists matters.
std::string iniMarkerPath(const std::string& allUsersDataFolder);

// Chooses the settings root at start-up, in order:
//  1 current user, writable;
//  2 "Last Installed Version" and "InstallDate" (section = that version) of the user, then of
//    the machine;
//  3 a machine "InstallDate" other than "0" and not after the user's (compared as text) means
//    installed for all users, and the machine root is chosen;
//  4 the user's "Reset" stamp follows the chosen root's when it is earlier (to the second);
//  5 "Permission" = "True" written to the chosen root (clears the writable mark when it can't);
//  6 platform classes below 2 only: back to the user root; "AllUsers" or the INI marker choose
//    the machine root;
//  7 "SystemTray" (from the machine root when that is chosen).
// Each step that fails is skipped. Returns the tray switch read in step 7, for the caller to keep
// in the program state (`showInTray`).
bool chooseSettingsRoot(MRegistry& registry, const platform::IFiles& files, int platformClass,
                        const std::string& allUsersDataFolder);

}  // namespace vornex::store
