// Choosing the settings root at start-up, one row per situation.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/sim/SimDesktop.h"
#include "store/CINIFile.h"
#include "store/MRegistry.h"

namespace vornex::store {
namespace {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

// Short names for the two registry roots, so each table row stays on one line.
constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
// The app key holds "Last Installed Version" and one subkey per version holding InstallDate; the
// Settings key holds Reset, AllUsers and SystemTray, and the test later reads Permission from it.
const std::string kAppKey = "SOFTWARE\\www.advornex.example\\Ad Vornex";
const std::string kSettingsKey = kAppKey + "\\Settings";

// Values found in a root before start-up ("" = absent).
struct RootValues {
  // The defaults let a row give only its leading values: {"", "", "", "True"} sets allUsers alone.
  // Every empty field is skipped by put, so that value stays absent from the root.
  RootValues(std::string v = "", std::string d = "", std::string r = "", std::string a = "", std::string t = "")
      : version(std::move(v)),
        installDate(std::move(d)),
        reset(std::move(r)),
        allUsers(std::move(a)),
        systemTray(std::move(t)) {}
  // Each field is stored as registry string text. A date has the same form as the k-prefixed
  // constants below.
  std::string version, installDate, reset, allUsers, systemTray;
};

// One table row. The fields up to iniMarker set the scene, and the fields from chosen on hold the
// expected outcome. Rows named "old system" use platformClass 1 or 0 instead of the default 2.
struct Case {
  const char* name;
  RootValues user, machine;
  int platformClass = 2;
  // Passed to setMachineRootWritable before the choice is made.
  bool machineWritable = true;
  // When true, an empty file is created at iniMarkerPath of the machine data folder.
  bool iniMarker = false;
  // Expected.
  RegRoot chosen;
  bool allUsers;
  bool writable;
  bool tray;
  // Expected text of HKCU's Settings Reset after the call. An absent value is compared as "".
  std::string userResetAfter;  // "" = absent
};

// The test list shows a case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kJan15 = "1/15/2026 9:00:00 AM";
const std::string kFeb1 = "2/1/2026 9:00:00 AM";
const std::string kJan20 = "1/20/2026 10:00:00 AM";

// Brace order is name, user, machine, platformClass, machineWritable, iniMarker, chosen, allUsers,
// writable, tray, userResetAfter. In the second row both roots record version 1.0 installed at
// kJan15, so HKLM is expected with allUsers true.
const std::vector<Case> kCases = {
    {"nothing installed", {}, {}, 2, true, false, HKCU, false, true, true, ""},
    {"installed for all users: same date in both",
     {"1.0", kJan15},
     {"1.0", kJan15},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     true,
     ""},
    {"machine date after the user's", {"1.0", kJan15}, {"1.0", kFeb1}, 2, true, false, HKCU, false, true, true, ""},
    {"machine date before the user's", {"1.0", kFeb1}, {"1.0", kJan15}, 2, true, false, HKLM, true, true, true, ""},
    // The dates are compared as text, so "10/..." comes before "9/...".
    {"compared as text",
     {"1.0", "9/1/2026 9:00:00 AM"},
     {"1.0", "10/1/2026 9:00:00 AM"},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     true,
     ""},
    {"machine date 0", {"1.0", kJan15}, {"1.0", "0"}, 2, true, false, HKCU, false, true, true, ""},
    {"each version has its own date", {"1.0", kJan15}, {"2.0", kJan15}, 2, true, false, HKLM, true, true, true, ""},
    {"all users, machine root not writable",
     {"1.0", kJan15},
     {"1.0", kJan15},
     2,
     false,
     false,
     HKLM,
     true,
     false,
     true,
     ""},
    {"user reset earlier than the machine's",
     {"1.0", kJan15, "0"},
     {"1.0", kJan15, kJan20},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     true,
     kJan20},
    // Without a settings key of its own the user reads the machine's stamp, so nothing is copied.
    {"user has no settings yet", {"1.0", kJan15}, {"1.0", kJan15, kJan20}, 2, true, false, HKLM, true, true, true, ""},
    {"user reset later",
     {"1.0", kJan15, kFeb1},
     {"1.0", kJan15, kJan20},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     true,
     kFeb1},
    {"same second",
     {"1.0", kJan15, kJan20},
     {"1.0", kJan15, "1/20/2026 10:00 AM"},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     true,
     kJan20},
    {"old system: user root", {"1.0", kJan15}, {"1.0", kJan15}, 1, true, false, HKCU, true, true, true, ""},
    {"old system: AllUsers", {"", "", "", "True"}, {}, 1, true, false, HKLM, false, true, true, ""},
    {"old system: AllUsers false", {"", "", "", "False"}, {}, 0, true, false, HKCU, false, true, true, ""},
    {"old system: INI marker", {}, {}, 1, true, true, HKLM, false, true, true, ""},
    {"INI marker counts on old systems only", {}, {}, 2, true, true, HKCU, false, true, true, ""},
    {"tray off for this user", {"", "", "", "", "False"}, {}, 2, true, false, HKCU, false, true, false, ""},
    {"tray off for the machine, user root chosen",
     {},
     {"", "", "", "", "False"},
     2,
     true,
     false,
     HKCU,
     false,
     true,
     true,
     ""},
    {"tray off for the machine, machine chosen",
     {"1.0", kJan15},
     {"1.0", kJan15, "", "", "False"},
     2,
     true,
     false,
     HKLM,
     true,
     true,
     false,
     ""},
};

// Each row gets a fresh simulated desktop. reg wraps that desktop's registry and writes its choice
// into root. It is declared after both so that it can be built from them.
class SettingsRootTest : public ::testing::TestWithParam<Case> {
 protected:
  sim::SimDesktop desk;
  SettingsRoot root;
  MRegistry reg{desk.registry(), root};

  // An empty value returns early, which is how "" means absent. The key is created first so that
  // the value has a key to land in. ASSERT_TRUE inside this void helper leaves only the helper,
  // not the test.
  void put(RegRoot r, const std::string& key, const std::string& name, const std::string& value) {
    if (value.empty()) return;
    ASSERT_TRUE(desk.registry().createKey(r, key));
    ASSERT_TRUE(desk.registry().writeValue(r, key, name, {RegType::String, value, 0}));
  }
  void prepare(RegRoot r, const RootValues& v) {
    put(r, kAppKey, "Last Installed Version", v.version);
    // With version "2.0" the date goes under kAppKey\2.0, so the "each version has its own date"
    // row stores the two dates under different keys. Without a version the date sits on kAppKey
    // itself.
    put(r, v.version.empty() ? kAppKey : kAppKey + "\\" + v.version, "InstallDate", v.installDate);
    put(r, kSettingsKey, "Reset", v.reset);
    put(r, kSettingsKey, "AllUsers", v.allUsers);
    put(r, kSettingsKey, "SystemTray", v.systemTray);
  }
};

TEST_P(SettingsRootTest, ChoosesTheRoot) {
  const Case& c = GetParam();
  prepare(HKCU, c.user);
  prepare(HKLM, c.machine);
  // The machine-wide data folder. It is both where the INI marker is created and the folder handed
  // to chooseSettingsRoot.
  std::string allUsersData = desk.sandbox().machineData() + "/Ad Vornex";
  if (c.iniMarker) {
    std::filesystem::create_directories(allUsersData);
    std::ofstream(iniMarkerPath(allUsersData)) << "";
  }
  desk.registry().setMachineRootWritable(c.machineWritable);
  // Each field starts as the opposite of its expected value. A field the call never sets therefore
  // fails its check instead of passing by chance.
  root.chosen = c.chosen == HKCU ? HKLM : HKCU;  // whatever a previous run left
  root.rootWritable = !c.writable;
  root.installedForAllUsers = !c.allUsers;

  bool tray = chooseSettingsRoot(reg, desk.files(), c.platformClass, allUsersData);

  // Compared as names, so a failure prints "HKLM" or "HKCU" rather than an enum value.
  EXPECT_EQ(root.chosen == HKLM ? "HKLM" : "HKCU", c.chosen == HKLM ? "HKLM" : "HKCU");
  EXPECT_EQ(root.installedForAllUsers, c.allUsers);
  EXPECT_EQ(root.rootWritable, c.writable);
  EXPECT_EQ(tray, c.tray);
  // Only HKCU is read back. In the "user reset earlier" row the user's "0" must become the
  // machine's kJan20, while "user reset later" keeps kFeb1.
  auto reset = desk.registry().readValue(HKCU, kSettingsKey, "Reset");
  EXPECT_EQ(reset ? reset->text : "", c.userResetAfter);
  // The write test lands in the root chosen after the installation check, when it can.
  RegRoot tested = c.allUsers ? HKLM : HKCU;
  // Permission must exist, with text "True", exactly when the chosen root was expected to be
  // writable.
  auto permission = desk.registry().readValue(tested, kSettingsKey, "Permission");
  EXPECT_EQ(permission.has_value(), c.writable);
  if (permission) {
    EXPECT_EQ(permission->text, "True");
  }
}

// Test names may hold only letters, digits and '_', so "machine date 0" becomes "machine_date_0".
// The unsigned char cast keeps isalnum defined for bytes above 127.
std::string caseName(const ::testing::TestParamInfo<Case>& p) {
  std::string n;
  for (char ch : std::string(p.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Situations, SettingsRootTest, ::testing::ValuesIn(kCases), caseName);

// Both roots hold InstallDate as DWORD 7 on the app key. With no readable dates, the choice must
// stay HKCU and not count as installed for all users.
TEST(SettingsRootFailures, ReadsThatFailNeverLookLikeAnInstallationForAllUsers) {
  sim::SimDesktop desk;
  SettingsRoot root;
  MRegistry reg{desk.registry(), root};
  // Install dates stored as numbers can't be read as settings.
  for (RegRoot r : {HKCU, HKLM}) {
    ASSERT_TRUE(desk.registry().createKey(r, kAppKey));
    ASSERT_TRUE(desk.registry().writeValue(r, kAppKey, "InstallDate", {RegType::Dword, {}, 7}));
  }
  chooseSettingsRoot(reg, desk.files(), 2, "");
  EXPECT_EQ(root.chosen, HKCU);
  EXPECT_FALSE(root.installedForAllUsers);
}

// After SetPath the section reads empty until set again. iniMarkerPath appends "/Ad Vornex.ini" to
// the folder.
TEST(CINIFileTest, SettingThePathClearsTheSection) {
  CINIFile ini;
  ini.SetSection("Old");
  ini.SetPath("/x/Ad Vornex.ini");
  EXPECT_EQ(ini.Section(), "");
  ini.SetSection("Settings");
  EXPECT_EQ(ini.Path(), "/x/Ad Vornex.ini");
  EXPECT_EQ(ini.Section(), "Settings");
  EXPECT_EQ(iniMarkerPath("/usr/local/share/Ad Vornex"), "/usr/local/share/Ad Vornex/Ad Vornex.ini");
}

// Exists is false with nothing at the path and false for a directory there. It turns true once the
// directory is replaced by a regular file.
TEST(CINIFileTest, OnlyAFileCountsAsTheMarker) {
  sim::SimDesktop desk;
  CINIFile ini;
  ini.SetPath(desk.sandbox().machineData() + "/Ad Vornex.ini");
  EXPECT_FALSE(ini.Exists(desk.files()));
  std::filesystem::create_directories(ini.Path());
  EXPECT_FALSE(ini.Exists(desk.files()));
  std::filesystem::remove(ini.Path());
  std::ofstream(ini.Path()) << "";
  EXPECT_TRUE(ini.Exists(desk.files()));
}

}  // namespace
}  // namespace vornex::store
