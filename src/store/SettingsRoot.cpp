/*
 * Chooses at start-up which registry root holds the settings and records what it learned in the
 * shared SettingsRoot from reg.Root(). chooseSettingsRoot sets root.chosen to the machine root
 * around the machine reads and back to the user root after them, then settles it from install
 * dates, the "AllUsers" setting and an INI marker. Each registry step runs inside step(), so a
 * RegistryError is logged and that step alone is skipped.
 */
#include "store/SettingsRoot.h"

#include "common/basStrings.h"

#include <optional>

#include "common/DateTime.h"
#include "common/ErrorLog.h"
#include "common/Text.h"
#include "platform/IFiles.h"
#include "store/CINIFile.h"
#include "store/MRegistry.h"

namespace vornex::store {

std::string vendorKey() { return loadResString(kStrVendorWebSite); }
using platform::RegRoot;

namespace {

// A stamp as the settings keep it: a date in the general format, or a day number counted from
// the date that day 0 stands for ("0", the default, is that day: earlier than any real stamp).
std::optional<DateTime> stampOf(const std::string& s) {
  // "2" is no date and becomes day 2 counted from 1899-12-30, that is 1900-01-01.
  if (auto d = DateTime::parse(text::trim(s))) return d;
  if (auto n = text::toInt32(s)) return DateTime::fromCivil(1899, 12, 30).addDays(*n);
  return std::nullopt;
}

// "True"/"False" in any letter case, or a number (non-zero is true).
std::optional<bool> truthOf(const std::string& s) {
  // " true " gives true, "-1" gives true, and "yes" gives nullopt, so callers keep their default.
  std::string t = text::trim(s);
  if (text::iequals(t, "True")) return true;
  if (text::iequals(t, "False")) return false;
  if (auto n = text::toInt32(t)) return *n != 0;
  return std::nullopt;
}

// Only RegistryError is caught; any other exception leaves chooseSettingsRoot.
template <class F>
void step(const char* what, F&& f) {
  try {
    f();
  } catch (const RegistryError& e) {
    reportError("chooseSettingsRoot", "SettingsRoot", std::string(what) + ": " + e.what());
  }
}

}  // namespace

std::string iniMarkerPath(const std::string& allUsersDataFolder) {
  // An empty folder gives an empty path rather than a bare file name.
  if (allUsersDataFolder.empty()) return {};
  return joinPath(allUsersDataFolder, std::string(kAppTitle) + ".ini");
}

bool chooseSettingsRoot(MRegistry& reg, const platform::IFiles& files, int platformClass,
                        const std::string& allUsersDataFolder) {
  const std::string app(kSettingsAppName);
  SettingsRoot& root = reg.Root();

  // 1.
  root.chosen = RegRoot::CurrentUser;
  root.rootWritable = true;
  root.installedForAllUsers = false;

  // 2. A read that fails keeps the default, so two failed reads never look like a match.
  std::string userVersion, userDate = "0", machineVersion, machineDate = "0";
  step("user version", [&] { userVersion = reg.ReadSetting(app, "", "Last Installed Version", "", false); });
  step("user install date", [&] { userDate = reg.ReadSetting(app, userVersion, "InstallDate", "0", false); });
  root.chosen = RegRoot::LocalMachine;
  step("machine version", [&] { machineVersion = reg.ReadSetting(app, "", "Last Installed Version", "", true); });
  step("machine install date", [&] { machineDate = reg.ReadSetting(app, machineVersion, "InstallDate", "0", true); });
  root.chosen = RegRoot::CurrentUser;

  // 3.
  if (machineDate != "0" && machineDate <= userDate) {
    root.installedForAllUsers = true;
    root.chosen = RegRoot::LocalMachine;
  }

  // 4.
  step("reset stamp", [&] {
    // The stamp read with the flag true is copied to the root read with false only when that one
    // is earlier; an unreadable stamp on either side leaves both unchanged.
    std::string chosenReset = reg.ReadSetting(app, "Settings", "Reset", "0", true);
    std::string userReset = reg.ReadSetting(app, "Settings", "Reset", "0", false);
    auto c = stampOf(chosenReset), u = stampOf(userReset);
    if (!c || !u) {
      reportError("chooseSettingsRoot", "SettingsRoot", "a reset stamp is not a date");
      return;
    }
    if (u->wholeSeconds() < c->wholeSeconds()) reg.WriteSetting(app, "Settings", "Reset", chosenReset, false);
  });

  // 5.
  step("permission", [&] { reg.WriteSetting(app, "Settings", "Permission", "True", true); });

  // 6.
  if (platformClass < 2) {
    // This overrides the choice made from the install dates; after it, either a true "AllUsers" or
    // an existing INI marker alone selects the machine root.
    root.chosen = RegRoot::CurrentUser;
    step("all users", [&] {
      auto all = truthOf(reg.ReadSetting(app, "Settings", "AllUsers", "False", root.rootWritable));
      if (all && *all) root.chosen = RegRoot::LocalMachine;
    });
    CINIFile ini;
    ini.SetPath(iniMarkerPath(allUsersDataFolder));
    ini.SetSection("Settings");
    if (ini.Exists(files)) root.chosen = RegRoot::LocalMachine;
  }

  // 7.
  bool tray = true;
  step("system tray", [&] {
    // The tray stays shown when the read fails or the text is neither a truth word nor a number.
    auto t = truthOf(reg.ReadSetting(app, "Settings", "SystemTray", "True", root.chosen == RegRoot::LocalMachine));
    if (t) tray = *t;
  });
  return tray;
}

}  // namespace vornex::store
