#include "platform/posix/PosixRegistry.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "platform/posix/AtomicFile.h"

namespace vornex::posix {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kFolder = "Ad Vornex/registry";

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A key path without leading or trailing separators; nullopt for an empty segment or a
// character no key name may hold.
std::optional<std::string> cleanPath(const std::string& subKey) {
  std::size_t b = 0, e = subKey.size();
  while (b < e && subKey[b] == '\\') ++b;
  while (e > b && subKey[e - 1] == '\\') --e;
  std::string p = subKey.substr(b, e - b);
  if (p.find("\\\\") != std::string::npos) return std::nullopt;
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return p;
}

std::string lower(const std::string& s) { return text::toLower(s); }

std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string quoted(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool readQuoted(const std::string& s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return false;
    char n = s[i++];
    if (n == '"' || n == '\\') {
      out += n;
    } else if (n == 'x' && i + 1 < s.size() && hexDigit(s[i]) >= 0 && hexDigit(s[i + 1]) >= 0) {
      out += static_cast<char>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1]));
      i += 2;
    } else {
      return false;
    }
  }
  return false;
}

bool rootMatches(RegRoot root, const std::string& name) {
  if (root == RegRoot::CurrentUser) return text::iequals(name, "HKEY_CURRENT_USER") || text::iequals(name, "HKCU");
  return text::iequals(name, "HKEY_LOCAL_MACHINE") || text::iequals(name, "HKLM");
}

// Makes the missing folders one level at a time, so that each one gets the mode asked for.
bool makeFolders(const std::string& folder, mode_t mode, int& err) {
  std::filesystem::path acc;
  for (const auto& part : std::filesystem::path(folder)) {
    acc /= part;
    struct stat st {};
    if (::stat(acc.c_str(), &st) == 0) continue;
    if (::mkdir(acc.c_str(), mode) != 0 && errno != EEXIST) {
      err = errno;
      return false;
    }
  }
  return true;
}

// The root's lock file, held from construction to destruction; blocking waits for whoever holds
// it, otherwise the lock is taken only when it is free. Where the lock file can't be made (a
// folder the user may only read) it is opened for reading, which is enough to lock it.
class RootLock {
 public:
  RootLock(const std::string& path, mode_t mode, bool blocking) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    int r;
    while ((r = ::flock(fd_, blocking ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      err_ = errno;
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RootLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  bool held() const { return fd_ >= 0; }
  int error() const { return err_; }

 private:
  int fd_ = -1;
  int err_ = 0;
};

// The name of a temporary file the atomic writer makes beside NAME: NAME. and six letters or digits.
bool isTemporaryOf(const std::string& entry, const std::string& name) {
  if (entry.size() != name.size() + 7 || entry.compare(0, name.size(), name) != 0 || entry[name.size()] != '.')
    return false;
  for (std::size_t i = name.size() + 1; i < entry.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(entry[i]);
    if (!std::isalnum(c)) return false;
  }
  return true;
}

void addKeyWithParents(PosixRegistry::Tree& tree, const std::string& path) {
  std::string p = path;
  for (;;) {
    auto& k = tree[lower(p)];
    if (k.path.empty()) k.path = p;
    if (p.empty()) return;
    p = parentOf(p);
  }
}

}  // namespace

PosixRegistry::Files PosixRegistry::filesUnder(const std::string& userConfigFolder, const std::string& machineConfigFolder) {
  Files f;
  if (!userConfigFolder.empty()) {
    f.user = userConfigFolder + "/" + kFolder + "/user.reg";
    f.userFolder = folderOf(folderOf(f.user));
  }
  if (!machineConfigFolder.empty()) f.machine = machineConfigFolder + "/" + kFolder + "/machine.reg";
  return f;
}

PosixRegistry::Files PosixRegistry::filesUnder(const platform::IFolders& folders) {
  return filesUnder(folders.userConfigFolder(), folders.machineConfigFolder());
}

PosixRegistry::PosixRegistry(Files files) : files_(std::move(files)) {}

const char* PosixRegistry::rootName(RegRoot root) {
  return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

void PosixRegistry::say(const std::string& text) const {
  if (notice_) notice_(text);
  else reportError("PosixRegistry", "registry", text);
}

PosixRegistry::Root& PosixRegistry::rootData(RegRoot root) const {
  return root == RegRoot::CurrentUser ? user_ : machine_;
}

// ---------------------------------------------------------------------------------------------
// The file format.

std::string PosixRegistry::serialise(RegRoot root, const Tree& tree) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [lk, key] : tree) {
    if (lk.empty() && key.values.empty()) continue;
    out += "\n[";
    out += rootName(root);
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const auto& [ln, nv] : key.values) {
      const auto& [name, v] = nv;
      out += name.empty() ? std::string("@") : quoted(name);
      out += '=';
      if (v.type == RegType::Dword) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.number));
        out += buf;
      } else {
        out += quoted(v.text);
      }
      out += '\n';
    }
  }
  return out;
}

bool PosixRegistry::parse(RegRoot root, const std::string& content, Tree& tree, std::string& reason) {
  tree.clear();
  tree[""] = Key{};
  auto lines = text::split(content, "\n");
  bool sawHeader = false;
  Key* current = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = "line " + std::to_string(n + 1) + ": ";
    // A byte-order mark may open a file that an editor saved.
    if (n == 0 && text::startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    std::string t = text::trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (!sawHeader) {
      if (t != kHeader && t != "REGEDIT4") {
        reason = where + "not a registry file";
        return false;
      }
      sawHeader = true;
      continue;
    }
    if (t.front() == '[') {
      if (t.back() != ']' || t.size() < 3 || t[1] == '-') {
        reason = where + "not a key line";
        return false;
      }
      std::string full = t.substr(1, t.size() - 2);
      auto slash = full.find('\\');
      std::string first = full.substr(0, slash);
      if (!rootMatches(root, first)) {
        reason = where + "key of another root: " + first;
        return false;
      }
      auto path = cleanPath(slash == std::string::npos ? std::string() : full.substr(slash + 1));
      if (!path) {
        reason = where + "bad key name";
        return false;
      }
      addKeyWithParents(tree, *path);
      current = &tree[lower(*path)];
      continue;
    }
    if (!current) {
      reason = where + "value outside a key";
      return false;
    }
    std::size_t i = 0;
    std::string name;
    if (t[0] == '@') {
      i = 1;
    } else if (!readQuoted(t, i, name)) {
      reason = where + "bad value name";
      return false;
    }
    if (i >= t.size() || t[i] != '=') {
      reason = where + "missing '='";
      return false;
    }
    ++i;
    RegValue v;
    if (i < t.size() && t[i] == '"') {
      v.type = RegType::String;
      if (!readQuoted(t, i, v.text) || i != t.size()) {
        reason = where + "bad string value";
        return false;
      }
    } else if (text::istartsWith(t.substr(i), "dword:")) {
      std::string hex = t.substr(i + 6);
      if (hex.empty() || hex.size() > 8) {
        reason = where + "bad dword value";
        return false;
      }
      std::uint32_t x = 0;
      for (char c : hex) {
        int d = hexDigit(c);
        if (d < 0) {
          reason = where + "bad dword value";
          return false;
        }
        x = x * 16 + static_cast<std::uint32_t>(d);
      }
      v.type = RegType::Dword;
      v.number = x;
    } else {
      reason = where + "a value type this store does not keep";
      return false;
    }
    current->values[lower(name)] = {name, v};
  }
  if (!sawHeader && content.find_first_not_of(" \t\r\n") != std::string::npos) {
    reason = "not a registry file";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Keeping the in-memory root in step with its file.

PosixRegistry::Signature PosixRegistry::signatureOf(const std::string& path) {
  Signature sig;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    sig.present = true;
    sig.dev = st.st_dev;
    sig.ino = st.st_ino;
    sig.size = static_cast<std::uint64_t>(st.st_size);
    sig.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    sig.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  }
  return sig;
}

void PosixRegistry::sweepTemporaries(RegRoot root) const {
  Root& r = rootData(root);
  const std::string& path = fileOf(root);
  if (r.swept || path.empty()) return;
  r.swept = true;
  std::string folder = folderOf(path);
  std::string name = path.substr(path.find_last_of('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(dir))
    if (isTemporaryOf(e->d_name, name)) stale.push_back(folder + "/" + e->d_name);
  ::closedir(dir);
  // Under the lock no write is under way, so these are what a crash left.
  for (const auto& f : stale) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(f.c_str()) == 0)
      say("removed " + f + ", left by a write that did not finish");
  }
}

void PosixRegistry::refresh(RegRoot root, bool locked) const {
  Root& r = rootData(root);
  const std::string& path = fileOf(root);
  if (path.empty()) {
    r.loaded = true;
    return;
  }
  Signature sig = signatureOf(path);
  // An unparseable file is looked at again once it can be set aside.
  if (r.loaded && sig == r.sig && !(locked && r.unparsed)) return;
  if (!locked) {
    // Reading under the lock, when no one is writing just now, lets an unparseable file be set
    // aside at once, and the first look at a root clears what an earlier crash left.
    RootLock lock(lockPathOf(root), root == RegRoot::CurrentUser ? 0600 : 0644, false);
    if (lock.held()) {
      sweepTemporaries(root);
      refresh(root, true);
      return;
    }
  }
  r.loaded = true;
  r.sig = sig;
  r.damaged = false;
  r.unparsed = false;
  r.tree.clear();
  r.tree[""] = Key{};
  if (!sig.present) return;

  // Whatever can't be read is never written over: the root stays empty and unwritable until the
  // file changes.
  auto unreadable = [&](const std::string& why) {
    r.damaged = true;
    say(path + " can't be read (" + why + "); its root reads as empty and takes no change");
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return unreadable(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unreadable("not a file");
  }
  std::string content;
  char buf[8192];
  int readError = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = errno;
    if (n <= 0) break;
    content.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (readError) return unreadable(std::strerror(readError));

  Tree tree;
  std::string reason;
  if (parse(root, content, tree, reason)) {
    r.tree = std::move(tree);
    return;
  }
  r.damaged = true;
  if (!locked) {
    // Setting it aside waits for the lock: a write may be replacing it right now.
    r.unparsed = true;
    return;
  }
  // Keep the unreadable file for whoever wants to look at it, under a name that says why.
  std::string aside = path + ".unreadable";
  for (int k = 2; ::access(aside.c_str(), F_OK) == 0 && k < 1000; ++k) aside = path + ".unreadable." + std::to_string(k);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    r.damaged = false;
    r.sig = signatureOf(path);
    say(path + " can't be parsed (" + reason + "); kept as " + aside + ", starting empty");
  } else {
    // Writing now would destroy the file, so the root stays read-only until it is mended.
    say(path + " can't be parsed (" + reason + ") and can't be set aside; its root reads as empty");
  }
}

bool PosixRegistry::writable(RegRoot root) {
  const std::string& path = fileOf(root);
  if (path.empty()) {
    lastError_ = ENOENT;
    return false;
  }
  if (rootData(root).damaged) {
    lastError_ = EIO;
    return false;
  }
  std::string folder = folderOf(path);
  bool privateRoot = root == RegRoot::CurrentUser;
  if (!makeFolders(folder, privateRoot ? 0700 : 0755, lastError_)) return false;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    lastError_ = errno;
    return false;
  }
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

void PosixRegistry::tighten(RegRoot root) {
  if (root != RegRoot::CurrentUser) return;
  auto restrict = [this](const std::string& p, mode_t mode, bool folder) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) return;
    if ((st.st_mode & 07777) == mode) return;
    if (::chmod(p.c_str(), mode) != 0) say("cannot make " + p + " private: " + std::strerror(errno));
  };
  const std::string& path = fileOf(root);
  std::string folder = folderOf(path);
  std::string top = files_.userFolder.empty() ? folder : files_.userFolder;
  // From the file's folder up to the topmost folder of these settings (when it is one of them).
  if (folder == top || text::startsWith(folder, top + "/")) {
    for (std::string f = folder;; f = folderOf(f)) {
      restrict(f, 0700, true);
      if (f == top || f.size() <= top.size()) break;
    }
  }
  restrict(path, 0600, false);
}

bool PosixRegistry::commit(RegRoot root, Tree before) {
  Root& r = rootData(root);
  const std::string& path = fileOf(root);
  if (!writeFileAtomically(path, serialise(root, r.tree), root == RegRoot::CurrentUser ? 0600 : 0644)) {
    lastError_ = errno ? errno : EIO;
    r.tree = std::move(before);
    return false;
  }
  // Our own write must not count as a change from outside.
  r.sig = signatureOf(path);
  return true;
}

bool PosixRegistry::change(RegRoot root, const std::function<Step(Tree&)>& f) {
  refresh(root, false);
  if (!writable(root)) return false;
  RootLock lock(lockPathOf(root), root == RegRoot::CurrentUser ? 0600 : 0644, true);
  if (!lock.held()) {
    lastError_ = lock.error() ? lock.error() : EIO;
    return false;
  }
  sweepTemporaries(root);
  // What another process wrote since the last look is the starting point.
  refresh(root, true);
  Root& r = rootData(root);
  if (r.damaged) {
    lastError_ = EIO;
    return false;
  }
  tighten(root);
  Tree before = r.tree;
  switch (f(r.tree)) {
    case Step::Fail: r.tree = std::move(before); return false;
    case Step::Done: return true;
    case Step::Write: break;
  }
  return commit(root, std::move(before));
}

// ---------------------------------------------------------------------------------------------
// The contract.

bool PosixRegistry::keyExists(RegRoot root, const std::string& subKey) const {
  auto p = cleanPath(subKey);
  if (!p) return false;
  refresh(root, false);
  return rootData(root).tree.count(lower(*p)) > 0;
}

bool PosixRegistry::createKey(RegRoot root, const std::string& subKey, bool* existed) {
  if (existed) *existed = false;
  auto p = cleanPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  // A key is opened for writing even when it is there already, so an unwritable root fails
  // the same way every time.
  return change(root, [&](Tree& tree) {
    if (tree.count(lower(*p))) {
      if (existed) *existed = true;
      return Step::Done;
    }
    addKeyWithParents(tree, *p);
    return Step::Write;
  });
}

bool PosixRegistry::changeExisting(RegRoot root, const std::function<bool(const Tree&)>& present,
                                   const std::function<void(Tree&)>& edit) {
  refresh(root, false);
  if (!present(rootData(root).tree)) {
    lastError_ = ENOENT;
    return false;
  }
  return change(root, [&](Tree& tree) {
    if (!present(tree)) {
      lastError_ = ENOENT;
      return Step::Fail;
    }
    edit(tree);
    return Step::Write;
  });
}

bool PosixRegistry::deleteKey(RegRoot root, const std::string& subKey) {
  auto p = cleanPath(subKey);
  if (!p || p->empty()) {
    lastError_ = EINVAL;
    return false;
  }
  std::string lk = lower(*p);
  return changeExisting(
      root, [&](const Tree& tree) { return tree.count(lk) != 0; },
      [&](Tree& tree) {
        for (auto it = tree.begin(); it != tree.end();) {
          if (it->first == lk || text::startsWith(it->first, lk + "\\")) it = tree.erase(it);
          else ++it;
        }
      });
}

std::optional<RegValue> PosixRegistry::readValue(RegRoot root, const std::string& subKey, const std::string& name) const {
  auto p = cleanPath(subKey);
  if (!p) return std::nullopt;
  refresh(root, false);
  const Root& r = rootData(root);
  auto k = r.tree.find(lower(*p));
  if (k == r.tree.end()) return std::nullopt;
  auto v = k->second.values.find(lower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.second;
}

bool PosixRegistry::writeValue(RegRoot root, const std::string& subKey, const std::string& name, const RegValue& value) {
  auto p = cleanPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  std::string lk = lower(*p);
  return changeExisting(
      root, [&](const Tree& tree) { return tree.count(lk) != 0; },
      [&](Tree& tree) {
        auto& slot = tree[lk].values[lower(name)];
        // A value keeps the spelling of its name from when it was first written.
        if (slot.first.empty()) slot.first = name;
        slot.second = value;
      });
}

bool PosixRegistry::deleteValue(RegRoot root, const std::string& subKey, const std::string& name) {
  auto p = cleanPath(subKey);
  if (!p) {
    lastError_ = EINVAL;
    return false;
  }
  std::string lk = lower(*p), ln = lower(name);
  return changeExisting(
      root,
      [&](const Tree& tree) {
        auto k = tree.find(lk);
        return k != tree.end() && k->second.values.count(ln) != 0;
      },
      [&](Tree& tree) { tree[lk].values.erase(ln); });
}

std::vector<std::string> PosixRegistry::subKeys(RegRoot root, const std::string& subKey) const {
  std::vector<std::string> out;
  auto p = cleanPath(subKey);
  if (!p) return out;
  refresh(root, false);
  std::string prefix = p->empty() ? std::string() : lower(*p) + "\\";
  for (const auto& [lk, key] : rootData(root).tree) {
    if (lk.empty() || !text::startsWith(lk, prefix)) continue;
    std::string rest = lk.substr(prefix.size());
    if (rest.empty() || rest.find('\\') != std::string::npos) continue;
    out.push_back(key.path.substr(key.path.size() - rest.size()));
  }
  return out;
}

std::vector<std::string> PosixRegistry::valueNames(RegRoot root, const std::string& subKey) const {
  std::vector<std::string> out;
  auto p = cleanPath(subKey);
  if (!p) return out;
  refresh(root, false);
  const Root& r = rootData(root);
  auto k = r.tree.find(lower(*p));
  if (k == r.tree.end()) return out;
  for (const auto& [ln, nv] : k->second.values) out.push_back(nv.first);
  return out;
}

}  // namespace vornex::posix
