/*
 * Resolves the desktop's folders on Linux from the XDG variables, with home-relative or fixed
 * fallbacks. The home folder comes from $HOME, or else from the account's passwd entry. The
 * program folder and executable name come from the /proc/self/exe link. Each user-side folder
 * comes back empty when no home folder can be found.
 */
#include "platform/posix/PosixFolders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vornex::posix {
namespace {

// Only a set value that starts with '/' is kept, so an unset, empty or relative variable gives "",
// which callers treat as absent.
std::string absoluteVar(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? std::string(v) : std::string();
}

// The first absolute entry of a ":"-separated list variable, or the fallback.
std::string firstOfList(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  if (!v) return fallback;
  std::string list = v;
  std::size_t pos = 0;
  // Using <= also examines the empty piece after a trailing colon; for "rel::/etc/xdg" the pieces
  // "rel" and "" are skipped and "/etc/xdg" is returned.
  while (pos <= list.size()) {
    std::size_t end = list.find(':', pos);
    std::string item = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!item.empty() && item[0] == '/') return item;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return fallback;
}

// A lone "/" is kept so the root stays a path: "/home/u//" becomes "/home/u", while "/" stays "/".
std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::filesystem::path selfExe() {
  std::error_code ec;
  // A failed read gives an empty path, so programFolder and executableName answer "".
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

}  // namespace

std::string PosixFolders::home() const {
  std::string h = absoluteVar("HOME");
  if (!h.empty()) return withoutTrailingSlash(h);
  // getpwuid_r puts the entry's strings in this buffer; if the call fails or finds no entry (found
  // stays null), home() answers "".
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return withoutTrailingSlash(found->pw_dir);
  return {};
}

std::string PosixFolders::userConfigFolder() const {
  std::string v = absoluteVar("XDG_CONFIG_HOME");
  if (!v.empty()) return withoutTrailingSlash(v);
  std::string h = home();
  // An unknown home gives "" rather than a relative "/.config".
  return h.empty() ? std::string() : h + "/.config";
}

std::string PosixFolders::machineConfigFolder() const {
  return withoutTrailingSlash(firstOfList("XDG_CONFIG_DIRS", "/etc/xdg"));
}

std::string PosixFolders::userDataFolder() const {
  std::string v = absoluteVar("XDG_DATA_HOME");
  if (!v.empty()) return withoutTrailingSlash(v);
  std::string h = home();
  return h.empty() ? std::string() : h + "/.local/share";
}

std::string PosixFolders::machineDataFolder() const {
  return withoutTrailingSlash(firstOfList("XDG_DATA_DIRS", "/usr/local/share"));
}

std::string PosixFolders::specialFolder(int id) const {
  switch (id) {
    case platform::kStartup: {
      std::string c = userConfigFolder();
      return c.empty() ? std::string() : c + "/autostart";
    }
    // machineConfigFolder always has its fallback, so unlike kStartup it needs no emptiness check.
    case platform::kCommonStartup: return machineConfigFolder() + "/autostart";
    case platform::kLocalAppData: return userDataFolder();
    case platform::kCommonAppData: return machineDataFolder();
    default: return {};
  }
}

std::string PosixFolders::tempFolder() const {
  std::string t = absoluteVar("TMPDIR");
  // Always ends in '/': unset TMPDIR gives "/tmp/", and "/var/tmp//" gives "/var/tmp/".
  return withoutTrailingSlash(t.empty() ? std::string("/tmp") : t) + "/";
}

std::string PosixFolders::programFolder() const {
  auto exe = selfExe();
  // For "/usr/bin/app" this gives "/usr/bin/".
  return exe.empty() ? std::string() : withoutTrailingSlash(exe.parent_path().string()) + "/";
}

std::string PosixFolders::executableName() const { return selfExe().filename().string(); }

}  // namespace vornex::posix
