// The settings store over the registry-shaped store of the simulated desktop.
#include <gtest/gtest.h>

#include <optional>

#include "platform/sim/SimDesktop.h"
#include "store/MRegistry.h"

namespace vornex::store {
namespace {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
const std::string kApp = "Ad Vornex";
const std::string kSettingsKey = "SOFTWARE\\www.advornex.example\\Ad Vornex\\Settings";

class MRegistryTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  SettingsRoot root;
  MRegistry reg{desk.registry(), root};

  // Creates the key before writing the value, so a test can plant raw data under the store without
  // going through MRegistry. An ASSERT inside a void helper ends only the helper, not the calling
  // test.
  void put(RegRoot r, const std::string& key, const std::string& name, const RegValue& v) {
    ASSERT_TRUE(desk.registry().createKey(r, key));
    ASSERT_TRUE(desk.registry().writeValue(r, key, name, v));
  }
  // Reads straight from the simulated registry, bypassing MRegistry, so a test can check the
  // stored type as well as the text. It gives nullopt when the value is absent, as the Permission
  // checks rely on.
  std::optional<RegValue> get(RegRoot r, const std::string& key, const std::string& name) {
    return desk.registry().readValue(r, key, name);
  }
};

// Runs f and gives back the error it raised.
template <class F>
std::optional<RegistryError> errorOf(F f) {
  // Catches only RegistryError. Any other exception escapes and fails the test, and a call that
  // returns normally gives nullopt.
  try {
    f();
  } catch (const RegistryError& e) {
    return e;
  }
  return std::nullopt;
}

// Covers both cases: no Settings key at all, and a key that exists but lacks the named value. Each
// reads as the passed default "X".
TEST_F(MRegistryTest, AMissingKeyOrValueReadsAsTheDefault) {
  EXPECT_EQ(reg.ReadSetting(kApp, "Settings", "RunInstall", "X", true), "X");
  reg.WriteSetting(kApp, "Settings", "Other", "1", true);
  EXPECT_EQ(reg.ReadSetting(kApp, "Settings", "RunInstall", "X", true), "X");
  EXPECT_EQ(reg.ReadSetting(kApp, "Settings", "Other", "X", true), "1");
}

// A bool is written as the text "False" with String type, and 1440 as "1440". The two reads show
// that names match regardless of case (frmpopq_TOP) and that blanks around the app, section and
// key are trimmed.
TEST_F(MRegistryTest, ValuesOfAnySimpleTypeAreStoredAsText) {
  reg.WriteSetting(kApp, "Settings", "SystemTray", false, false);
  reg.WriteSetting(kApp, "Settings", "frmPopQ_top", 1440, false);
  reg.WriteSetting(kApp, "Settings", "Reset", "1/15/2026 9:00:00 AM", false);
  auto tray = get(HKCU, kSettingsKey, "SystemTray");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->type, RegType::String);
  EXPECT_EQ(tray->text, "False");
  EXPECT_EQ(reg.ReadSetting(kApp, "Settings", "frmpopq_TOP", "", false), "1440");
  EXPECT_EQ(reg.ReadSetting(" Ad Vornex ", " Settings ", " Reset ", "", false), "1/15/2026 9:00:00 AM");
}

TEST_F(MRegistryTest, EmptyNamesAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string app, section, key;
    std::int32_t number;
    std::string text;
  };
  // Blank text, tabs included, counts as empty. The checks run in order app, section, key, each
  // with its own number in the kAppErrorBase + 1000 block.
  const std::vector<Case> writes = {
      {"", "Settings", "K", kAppErrorBase + 1000, "AppName may not be empty"},
      {"  ", "Settings", "K", kAppErrorBase + 1000, "AppName may not be empty"},
      {kApp, "", "K", kAppErrorBase + 1001, "Section may not be empty"},
      {kApp, " \t", "K", kAppErrorBase + 1001, "Section may not be empty"},
      {kApp, "Settings", "", kAppErrorBase + 1002, "Key may not be empty"},
  };
  for (const auto& c : writes) {
    auto e = errorOf([&] { reg.WriteSetting(c.app, c.section, c.key, "v", false); });
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->number, c.number);
    EXPECT_EQ(std::string(e->what()), c.text);
  }
  // None of the refused writes created even the vendor key, so the names are checked before any
  // key is made.
  EXPECT_FALSE(desk.registry().keyExists(HKCU, "SOFTWARE\\www.advornex.example"));

  // Reads refuse an empty app or key with the named error constants, but an empty section is
  // allowed, as the next lines show.
  auto noApp = errorOf([&] { reg.ReadSetting("", "Settings", "K", "d", false); });
  ASSERT_TRUE(noApp);
  EXPECT_EQ(noApp->number, kErrAppNameEmpty);
  auto noKey = errorOf([&] { reg.ReadSetting(kApp, "Settings", " ", "d", false); });
  ASSERT_TRUE(noKey);
  EXPECT_EQ(noKey->number, kErrKeyEmpty);
  // A read may name no section: it reads the application's own key.
  put(HKCU, "SOFTWARE\\www.advornex.example\\Ad Vornex", "Last Installed Version", {RegType::String, "1.0", 0});
  EXPECT_EQ(reg.ReadSetting(kApp, "", "Last Installed Version", "", false), "1.0");
}

// A Dword value is not converted to text: the read throws "Registry data not a string" with number
// kAppErrorBase + 2000 + 4, and does not return the default "0".
TEST_F(MRegistryTest, ANumberUnderASettingsKeyIsNotASetting) {
  put(HKCU, kSettingsKey, "Count", {RegType::Dword, {}, 5});
  auto e = errorOf([&] { reg.ReadSetting(kApp, "Settings", "Count", "0", false); });
  ASSERT_TRUE(e);
  EXPECT_EQ(std::string(e->what()), "Registry data not a string");
  EXPECT_EQ(e->number, kAppErrorBase + 2000 + 4);
}

// The chosen root is HKLM, and the simulated machine root refuses key creation. A write with
// useChosen true then throws nothing and stores nothing; it only sets root.rootWritable to false,
// which later callers can check.
TEST_F(MRegistryTest, AKeyThatCantBeCreatedClearsTheWritableMarkWithoutAnError) {
  desk.registry().setMachineRootWritable(false);
  root.chosen = HKLM;
  EXPECT_NO_THROW(reg.WriteSetting(kApp, "Settings", "Permission", "True", true));
  EXPECT_FALSE(root.rootWritable);
  EXPECT_FALSE(get(HKLM, kSettingsKey, "Permission"));
  // The user's root is not affected.
  reg.WriteSetting(kApp, "Settings", "Permission", "True", false);
  EXPECT_TRUE(get(HKCU, kSettingsKey, "Permission"));
}

// A store whose values can't be written, as on a full disk.
class FullStore : public sim::SimRegistry {
 public:
  using SimRegistry::SimRegistry;
  // Every value write fails while key creation still works, so the error must come from the value
  // step.
  bool writeValue(RegRoot, const std::string&, const std::string&, const RegValue&) override { return false; }
  // The code 28 is what MRegistry folds into the error number checked below.
  int lastError() const override { return 28; }
};

// A failed value write, unlike a failed key creation, throws "Could not set key value" with number
// kAppErrorBase + 2000 + lastError(), here 2028 above the base. It leaves rootWritable untouched.
TEST_F(MRegistryTest, AValueThatCantBeStoredIsAnErrorWithTheSystemCode) {
  FullStore full(desk.sandbox(), desk.transcript());
  MRegistry onFull(full, root);
  auto e = errorOf([&] { onFull.WriteSetting(kApp, "Settings", "K", "v", false); });
  ASSERT_TRUE(e);
  EXPECT_EQ(std::string(e->what()), "Could not set key value");
  EXPECT_EQ(e->number, kAppErrorBase + 2000 + 28);
  EXPECT_TRUE(root.rootWritable);
}

TEST_F(MRegistryTest, ReadingTheUserFallsBackToTheMachineOnlyWhenTheMachineIsChosenAndTheUserHasNoKey) {
  put(HKLM, kSettingsKey, "SystemTray", {RegType::String, "False", 0});
  struct Case {
    RegRoot chosen;
    bool userHasKey;
    bool useChosen;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {HKLM, false, false, "False"},  // the user has no such key: the machine answers
      {HKLM, false, true, "False"},   // asked for the chosen root directly
      {HKLM, true, false, "True"},    // the user has the key, not the value: default
      {HKCU, false, false, "True"},   // the machine is not chosen: no fallback
  };
  for (const auto& c : cases) {
    // Removing HKCU\SOFTWARE each round keeps a key planted by an earlier case from changing the
    // next one.
    desk.registry().deleteKey(HKCU, "SOFTWARE");
    if (c.userHasKey) put(HKCU, kSettingsKey, "Other", {RegType::String, "x", 0});
    root.chosen = c.chosen;
    // Trace of the third case: the machine is chosen, but the user's Settings key exists and holds
    // only "Other". No fallback happens, and the default "True" comes back even though HKLM holds
    // "False".
    EXPECT_EQ(reg.ReadSetting(kApp, "Settings", "SystemTray", "True", c.useChosen), c.expected)
        << "chosen " << (c.chosen == HKLM ? "HKLM" : "HKCU") << " user key " << c.userHasKey;
  }
}

// Number mode trims blanks, accepts a leading plus, and stores negatives as their 32-bit two's
// complement, so -1 becomes 0xFFFFFFFF and -2147483648 becomes 0x80000000. Anything outside
// -2147483648..4294967295, or not wholly digits, makes WriteRegValue return false.
TEST_F(MRegistryTest, RegistryValuesAsNumbersOrText) {
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Messenger";
  struct Case {
    std::string value;
    bool asNumber;
    std::optional<RegValue> expected;  // nullopt: refused, and the value before is kept
  };
  const std::vector<Case> cases = {
      {"2", true, RegValue{RegType::Dword, {}, 2}},
      {" 4 ", true, RegValue{RegType::Dword, {}, 4}},
      {"+7", true, RegValue{RegType::Dword, {}, 7}},
      {"4294967295", true, RegValue{RegType::Dword, {}, 0xFFFFFFFFu}},
      {"-1", true, RegValue{RegType::Dword, {}, 0xFFFFFFFFu}},
      {"-2147483648", true, RegValue{RegType::Dword, {}, 0x80000000u}},
      {"4294967296", true, std::nullopt},
      {"-2147483649", true, std::nullopt},
      {"99999999999999999999", true, std::nullopt},
      {"abc", true, std::nullopt},
      {"12abc", true, std::nullopt},
      {"", true, std::nullopt},
      {"4", false, RegValue{RegType::String, "4", 0}},
      {"abc", false, RegValue{RegType::String, "abc", 0}},
  };
  for (const auto& c : cases) {
    // Each round first stores the text "before", so a refused write is detected by that text still
    // being there.
    ASSERT_TRUE(reg.WriteRegValue(HKLM, key, "Start", "before", false));
    EXPECT_EQ(reg.WriteRegValue(HKLM, key, "Start", c.value, c.asNumber), c.expected.has_value()) << c.value;
    RegValue expected = c.expected ? *c.expected : RegValue{RegType::String, "before", 0};
    RegValue v;
    ASSERT_TRUE(reg.ReadRegValue(HKLM, key, "Start", v));
    EXPECT_EQ(v.type, expected.type) << c.value;
    // Both sides are compared as text, so one check covers Dword and String results.
    EXPECT_EQ(v.type == RegType::Dword ? std::to_string(v.number) : v.text,
              expected.type == RegType::Dword ? std::to_string(expected.number) : expected.text)
        << c.value;
  }
  RegValue none;
  EXPECT_FALSE(reg.ReadRegValue(HKLM, key, "Missing", none));
  // A number that can't be stored makes no key either.
  EXPECT_FALSE(reg.WriteRegValue(HKLM, "SOFTWARE\\Nowhere", "Start", "abc", true));
  EXPECT_FALSE(desk.registry().keyExists(HKLM, "SOFTWARE\\Nowhere"));
  desk.registry().setMachineRootWritable(false);
  // Where a failed WriteSetting throws or sets a flag, WriteRegValue only returns false when the
  // machine root is read-only.
  EXPECT_FALSE(reg.WriteRegValue(HKLM, key, "Start", "4", true));
}

TEST_F(MRegistryTest, CreatingAndDeletingKeys) {
  const std::string typed = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
  // CreateRegKey returns false when it had to make the key and true when the key was already
  // there.
  EXPECT_FALSE(reg.CreateRegKey(HKCU, typed));
  EXPECT_TRUE(reg.CreateRegKey(HKCU, typed));
  put(HKCU, typed, "url1", {RegType::String, "http://example.com/", 0});
  // Deleting removes the key together with its values but keeps the parent key. Deleting a key
  // that no longer exists throws nothing.
  reg.DeleteRegKey(HKCU, typed);
  EXPECT_FALSE(desk.registry().keyExists(HKCU, typed));
  EXPECT_TRUE(desk.registry().keyExists(HKCU, "Software\\Microsoft\\Internet Explorer"));
  EXPECT_NO_THROW(reg.DeleteRegKey(HKCU, typed));

  desk.registry().setMachineRootWritable(false);
  auto e = errorOf([&] { reg.CreateRegKey(HKLM, "SOFTWARE\\www.advornex.example"); });
  ASSERT_TRUE(e);
  // Unlike the settings errors, this number is a plain 1001 with no kAppErrorBase added.
  EXPECT_EQ(e->number, 1001);
  EXPECT_EQ(std::string(e->what()), "Unable to create the registry key");
}

TEST_F(MRegistryTest, EveryChangeIsInTheTranscript) {
  desk.registry().setMachineRootWritable(false);
  root.chosen = HKLM;
  // The first write fails on HKLM and is logged with its reason. The second goes to HKCU, where
  // both the key creation and the quoted name = value assignment are logged.
  reg.WriteSetting(kApp, "Settings", "Permission", "True", true);
  reg.WriteSetting(kApp, "Settings", "Permission", "True", false);
  const std::string& t = desk.transcript().text();
  EXPECT_NE(t.find("registry: could not create key HKLM\\SOFTWARE\\www.advornex.example\\Ad Vornex\\Settings (machine "
                   "root not writable)"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("registry: created key HKCU\\SOFTWARE\\www.advornex.example\\Ad Vornex\\Settings"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("registry: HKCU\\SOFTWARE\\www.advornex.example\\Ad Vornex\\Settings \"Permission\" = \"True\""),
            std::string::npos)
      << t;
}

}  // namespace
}  // namespace vornex::store
