// The settings store as the desktop program sees it: the watched browser's version where the
// store keeps none.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PrivateTempFolder.h"
#include "platform/qt/BrowserFactsRegistry.h"

using namespace vornex;
using platform::RegRoot;

namespace {

// Each test gets its own temp folder holding separate user and machine files for the store, and
// TearDown removes it. facts() wraps the store with a version callback that counts how often it
// runs.
struct BrowserFactsRegistryTest : ::testing::Test {
  std::filesystem::path dir = std::filesystem::path(posix::privateTempFolder("vornex-facts-"));
  std::unique_ptr<posix::PosixRegistry> store;
  int asked = 0;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    store = std::make_unique<posix::PosixRegistry>(posix::PosixRegistry::filesUnder(dir / "user", dir / "machine"));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  qt::BrowserFactsRegistry facts(std::string version) {
    // Captures version by value, because the callback outlives the facts() argument.
    return qt::BrowserFactsRegistry(*store, [this, version] {
      ++asked;
      return version;
    });
  }
};

TEST_F(BrowserFactsRegistryTest, TheBrowsersVersionStandsWhereTheStoreHasNone) {
  auto r = facts("156.0.8078.129");
  // Only the Version value under the machine root's Internet Explorer key is answered. The key
  // path ignores case and a trailing backslash, and the value name ignores case. Another root, a
  // subkey or another name gets nothing.
  struct Case {
    RegRoot root;
    const char* key;
    const char* name;
    bool answered;
  } cases[] = {
      {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version", true},
      {RegRoot::LocalMachine, "software\\microsoft\\internet explorer\\", "VERSION", true},
      {RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer", "Version", false},
      {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Main", "Version", false},
      {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Build", false},
  };
  for (const Case& c : cases) {
    auto v = r.readValue(c.root, c.key, c.name);
    EXPECT_EQ(v.has_value(), c.answered) << c.key << " " << c.name;
    if (v) {
      EXPECT_EQ(v->text, "156.0.8078.129");
    }
  }
  // Four of the five reads are answered, yet the callback runs only once, so the version is not
  // fetched per read.
  EXPECT_EQ(asked, 1) << "the browser is asked once";
  EXPECT_TRUE(r.keyExists(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer"));
  // The key is reported as existing and listing Version, even though the store itself holds
  // nothing under it.
  auto names = r.valueNames(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer");
  EXPECT_EQ(names, std::vector<std::string>{"Version"});
}

TEST_F(BrowserFactsRegistryTest, AStoredVersionWinsAndAnUnknownOneIsAbsent) {
  // The machine root's file may be written by its owner only; the test owns its own.
  ASSERT_TRUE(store->createKey(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer"));
  // Writes a real value, so the lookup must prefer the store over the browser.
  ASSERT_TRUE(store->writeValue(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version",
                                {platform::RegType::String, "6.0.2900", 0}));
  auto r = facts("156.0");
  EXPECT_EQ(r.readValue(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version")->text, "6.0.2900");
  // Version exists both in the store and from the browser, yet it is listed only once.
  EXPECT_EQ(r.valueNames(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer").size(), 1u);

  ASSERT_TRUE(store->deleteValue(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version"));
  // An empty browser version means no answer at all once the stored value is gone.
  auto unknown = facts("");
  EXPECT_FALSE(unknown.readValue(RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version"));
}

}  // namespace
