/*
 * Implements the registry interface over two RegRootFile objects, one for the user and one for the
 * machine. Every call first cleans the key path; a rejected path reads as absent or fails with
 * EINVAL. Reads walk the root's in-memory tree. Writes go through change or changeExisting, and
 * done() copies the root's error into lastError_ on failure. Value names are matched in lower
 * case, and each value keeps the spelling its name had when first written.
 */
#include "platform/posix/PosixRegistry.h"

#include <cerrno>

#include "common/Text.h"

namespace vornex::posix {
using platform::RegRoot;
using platform::RegValue;

namespace {

// The folder, relative to each settings folder, that holds the root files.
constexpr const char* kFolder = "Ad Vornex/registry";

// Examples: "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lower(const std::string& s) { return text::toLower(s); }

}  // namespace

PosixRegistry::Files PosixRegistry::filesUnder(const std::string& userConfigFolder,
                                               const std::string& machineConfigFolder) {
  Files f;
  if (!userConfigFolder.empty()) {
    f.user = userConfigFolder + "/" + kFolder + "/user.reg";
    // Two levels up from the file: "<config>/Ad Vornex/registry/user.reg" gives "<config>/Ad
    // Vornex".
    f.userFolder = folderOf(folderOf(f.user));
  }
  // An unknown machine settings folder leaves the machine path empty.
  if (!machineConfigFolder.empty()) f.machine = machineConfigFolder + "/" + kFolder + "/machine.reg";
  return f;
}

PosixRegistry::Files PosixRegistry::filesUnder(const platform::IFolders& folders) {
  return filesUnder(folders.userConfigFolder(), folders.machineConfigFolder());
}

// files_ is declared before user_ and machine_, so it is filled before they read its paths. Only
// the user root gets true and a top folder.
PosixRegistry::PosixRegistry(Files files)
    : files_(std::move(files)),
      user_(RegRoot::CurrentUser, files_.user, true, files_.userFolder),
      machine_(RegRoot::LocalMachine, files_.machine, false, "") {}

// The sink is copied to the user root before being moved into the machine root; reversing the
// order would leave the user root with an empty function.
void PosixRegistry::setNoticeSink(std::function<void(const std::string&)> sink) {
  user_.setNotice(sink);
  machine_.setNotice(std::move(sink));
}

// Success leaves lastError_ untouched, so it can hold an older failure.
bool PosixRegistry::done(RegRoot root, bool ok) {
  if (!ok) lastError_ = rootFile(root).lastError();
  return ok;
}

bool PosixRegistry::keyExists(RegRoot root, const std::string& subKey) const {
  auto p = cleanKeyPath(subKey);
  return p && rootFile(root).tree().find(*p) != nullptr;
}

bool PosixRegistry::createKey(RegRoot root, const std::string& subKey, bool* existed) {
  // Reset first, so every failure path reports that the key did not exist.
  if (existed) *existed = false;
  auto p = cleanKeyPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  // A key is opened for writing even when it is there already, so an unwritable root fails
  // the same way every time.
  return done(root, rootFile(root).change([&](RegKey& tree) {
    if (tree.find(*p) != nullptr) {
      if (existed) *existed = true;
      // Done when the key exists, so the tree is left unchanged; Write after make().
      return RegRootFile::Step::Done;
    }
    tree.make(*p);
    return RegRootFile::Step::Write;
  }));
}

bool PosixRegistry::deleteKey(RegRoot root, const std::string& subKey) {
  auto p = cleanKeyPath(subKey);
  // An empty path names the root itself, which cannot be deleted.
  if (!p || p->empty()) {
    lastError_ = EINVAL;
    return false;
  }
  // The first lambda tells whether the key is there; the second removes it from the tree.
  return done(root, rootFile(root).changeExisting([&](const RegKey& tree) { return tree.find(*p) != nullptr; },
                                                  [&](RegKey& tree) { tree.remove(*p); }));
}

std::optional<RegValue> PosixRegistry::readValue(RegRoot root, const std::string& subKey,
                                                 const std::string& name) const {
  auto p = cleanKeyPath(subKey);
  if (!p) return std::nullopt;
  const RegKey* k = rootFile(root).tree().find(*p);
  if (k == nullptr) return std::nullopt;
  // The lookup uses the lowercased name, so "Path" and "PATH" read the same value.
  auto v = k->values.find(lower(name));
  if (v == k->values.end()) return std::nullopt;
  // The pair holds the stored spelling first and the value second.
  return v->second.second;
}

bool PosixRegistry::writeValue(RegRoot root, const std::string& subKey, const std::string& name,
                               const RegValue& value) {
  auto p = cleanKeyPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  return done(root, rootFile(root).changeExisting([&](const RegKey& tree) { return tree.find(*p) != nullptr; },
                                                  [&](RegKey& tree) {
                                                    // operator[] creates the slot when the value is new.
                                                    // The key itself is known to exist from the check
                                                    // lambda.
                                                    auto& slot = tree.find(*p)->values[lower(name)];
                                                    // A value keeps the spelling of its name from
                                                    // when it was first written.
                                                    if (slot.first.empty()) slot.first = name;
                                                    slot.second = value;
                                                  }));
}

bool PosixRegistry::deleteValue(RegRoot root, const std::string& subKey, const std::string& name) {
  auto p = cleanKeyPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  // Lowercased once and shared by the check and the erase.
  const std::string ln = lower(name);
  return done(root, rootFile(root).changeExisting(
                        [&](const RegKey& tree) {
                          const RegKey* k = tree.find(*p);
                          return k != nullptr && k->values.count(ln) != 0;
                        },
                        [&](RegKey& tree) { tree.find(*p)->values.erase(ln); }));
}

std::vector<std::string> PosixRegistry::subKeys(RegRoot root, const std::string& subKey) const {
  std::vector<std::string> out;
  auto p = cleanKeyPath(subKey);
  if (!p) return out;
  const RegKey* k = rootFile(root).tree().find(*p);
  if (k == nullptr) return out;
  // Children are keyed by lowercased name, but their own stored names are returned, in the map's
  // order.
  for (const auto& [ln, child] : k->children) out.push_back(child->name);
  return out;
}

std::vector<std::string> PosixRegistry::valueNames(RegRoot root, const std::string& subKey) const {
  std::vector<std::string> out;
  auto p = cleanKeyPath(subKey);
  if (!p) return out;
  const RegKey* k = rootFile(root).tree().find(*p);
  if (k == nullptr) return out;
  // Each name comes back with the spelling it was first written with.
  for (const auto& [ln, nv] : k->values) out.push_back(nv.first);
  return out;
}

}  // namespace vornex::posix
