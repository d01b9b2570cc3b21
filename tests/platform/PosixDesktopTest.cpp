// The real desktop's folders and system facts on Linux.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixSystem.h"

namespace vornex {
namespace {
using posix::PosixFolders;
using posix::PosixSystem;

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
 public:
  // The old value is saved before each change, so setting one name twice saves both earlier
  // values.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Restoring newest first means a name set twice ends at its value from before the first set.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PosixFoldersTest, FoldersFollowTheBaseDirectoryRules) {
  Environment env;
  env.set("HOME", "/home/ann");
  env.set("XDG_CONFIG_HOME", nullptr);
  env.set("XDG_DATA_HOME", nullptr);
  env.set("XDG_CONFIG_DIRS", nullptr);
  // With every base-directory variable unset, only HOME and the built-in defaults remain.
  env.set("XDG_DATA_DIRS", nullptr);
  env.set("TMPDIR", nullptr);
  PosixFolders f;
  EXPECT_EQ(f.specialFolder(platform::kStartup), "/home/ann/.config/autostart");
  EXPECT_EQ(f.specialFolder(platform::kCommonStartup), "/etc/xdg/autostart");
  EXPECT_EQ(f.specialFolder(platform::kLocalAppData), "/home/ann/.local/share");
  EXPECT_EQ(f.specialFolder(platform::kCommonAppData), "/usr/local/share");
  // A folder number it does not know gives an empty string.
  EXPECT_EQ(f.specialFolder(8), "");
  EXPECT_EQ(f.userConfigFolder(), "/home/ann/.config");
  EXPECT_EQ(f.machineConfigFolder(), "/etc/xdg");
  // The temp folder ends in a slash, as it does when TMPDIR is set.
  EXPECT_EQ(f.tempFolder(), "/tmp/");

  // Set variables win; relative ones are ignored, as the rules say; lists give their first
  // absolute entry.
  env.set("XDG_CONFIG_HOME", "/srv/cfg/");
  // A relative XDG_DATA_HOME is ignored, so the data folder falls back to HOME.
  env.set("XDG_DATA_HOME", "relative/data");
  // The relative first entry is skipped, making /opt/etc/xdg the machine folder.
  env.set("XDG_CONFIG_DIRS", "relative:/opt/etc/xdg:/etc/xdg");
  env.set("XDG_DATA_DIRS", "/opt/share:/usr/share");
  env.set("TMPDIR", "/var/tmp/");
  // The trailing slash of XDG_CONFIG_HOME does not double into "//".
  EXPECT_EQ(f.specialFolder(platform::kStartup), "/srv/cfg/autostart");
  EXPECT_EQ(f.specialFolder(platform::kLocalAppData), "/home/ann/.local/share");
  EXPECT_EQ(f.machineConfigFolder(), "/opt/etc/xdg");
  EXPECT_EQ(f.specialFolder(platform::kCommonStartup), "/opt/etc/xdg/autostart");
  EXPECT_EQ(f.specialFolder(platform::kCommonAppData), "/opt/share");
  EXPECT_EQ(f.tempFolder(), "/var/tmp/");
}

TEST(PosixFoldersTest, TheProgramIsWhereItsExecutableIs) {
  PosixFolders f;
  EXPECT_EQ(f.executableName(), "platform_tests");
  ASSERT_FALSE(f.programFolder().empty());
  EXPECT_EQ(f.programFolder().back(), '/');
  // Program folder plus executable name must be a file this process can execute.
  EXPECT_EQ(::access((f.programFolder() + f.executableName()).c_str(), X_OK), 0);
}

TEST(PosixSystemTest, KernelReleaseNumbers) {
  struct Case {
    std::string release;
    int major, minor, build;
  };
  // Missing parts read as 0, the third number is the build even with more following, and text that
  // is not a number gives all zeros.
  const std::vector<Case> cases = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"6.8", 6, 8, 0},
      {"4.19.0", 4, 19, 0},
      {"", 0, 0, 0},
      {"x.y", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 proves every output is written, even for empty or unreadable releases.
    int ma = -1, mi = -1, b = -1;
    PosixSystem::releaseNumbers(c.release, ma, mi, b);
    EXPECT_EQ(ma, c.major) << c.release;
    EXPECT_EQ(mi, c.minor) << c.release;
    EXPECT_EQ(b, c.build) << c.release;
  }
}

TEST(PosixSystemTest, ThisDesktopIsOfTheNewestClassAndKnowsItsUser) {
  PosixSystem s;
  auto v = s.osVersion();
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(v.platformClass, 2);
  // The version text shows the kernel's own numbers, whatever they are.
  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  int ma = -1, mi = -1, b = -1;
  // The expected numbers come from the running kernel's own release string.
  PosixSystem::releaseNumbers(u.release, ma, mi, b);
  EXPECT_EQ(v.major, ma);
  EXPECT_EQ(v.minor, mi);
  EXPECT_EQ(v.build, b);
  EXPECT_FALSE(s.loginName().empty());
}

}  // namespace
}  // namespace vornex
