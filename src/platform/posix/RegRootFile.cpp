#include "platform/posix/RegRootFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "platform/posix/AtomicFile.h"

namespace vornex::posix {
using platform::RegRoot;

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

RegRootFile::RegRootFile(RegRoot root, std::string path, bool privateRoot, std::string topFolder)
    : root_(root), path_(std::move(path)), private_(privateRoot), topFolder_(std::move(topFolder)) {}

void RegRootFile::say(const std::string& text) const {
  if (notice_) notice_(text);
  else reportError("PosixRegistry", "registry", text);
}

RegRootFile::Signature RegRootFile::signatureOf(const std::string& path) {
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

const RegKey& RegRootFile::tree() const {
  refresh(false);
  return tree_;
}

void RegRootFile::sweep() const {
  if (swept_ || path_.empty()) return;
  swept_ = true;
  // Under the lock no write of ours is under way, so these are what a crash left.
  for (const auto& f : sweepTemporaries(path_)) say("removed " + f + ", left by a write that did not finish");
}

void RegRootFile::refresh(bool locked) const {
  if (path_.empty()) {
    loaded_ = true;
    return;
  }
  Signature sig = signatureOf(path_);
  // A bad file is looked at again once it can be set aside.
  if (loaded_ && sig == sig_ && !(locked && !setAsideAs_.empty())) return;
  if (!locked) {
    // Reading under the lock, when no one is writing just now, lets a bad file be set aside at
    // once, and the first look at a root clears what an earlier crash left.
    RootLock lock(lockPath(), private_ ? 0600 : 0644, false);
    if (lock.held()) {
      sweep();
      refresh(true);
      return;
    }
  }
  loaded_ = true;
  sig_ = sig;
  damaged_ = false;
  setAsideAs_.clear();
  tree_ = RegKey{};
  if (!sig.present) return;
  if (!tightened_ && locked) {
    // A file left readable by others (an older version, a copy) is private from its first read.
    tightened_ = true;
    tighten();
    sig_ = sig = signatureOf(path_);
  }

  // Whatever can't be read is never written over: the root stays empty and unwritable until the
  // file changes.
  auto unreadable = [&](const std::string& why) {
    damaged_ = true;
    say(path_ + " can't be read (" + why + "); its root reads as empty and takes no change");
  };
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return unreadable(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unreadable("not a file");
  }
  std::string content;
  std::string reason, suffix = "unreadable";
  bool tooLarge = static_cast<std::uint64_t>(st.st_size) > kMaxRegFileBytes;
  if (!tooLarge) {
    char buf[8192];
    int readError = 0;
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readError = errno;
      if (n <= 0) break;
      content.append(buf, static_cast<std::size_t>(n));
      // It may grow while it is read: never more than the limit.
      if (content.size() > kMaxRegFileBytes) {
        tooLarge = true;
        break;
      }
    }
    if (readError) {
      ::close(fd);
      return unreadable(std::strerror(readError));
    }
  }
  ::close(fd);

  RegKey tree;
  if (tooLarge) {
    content.clear();
    content.shrink_to_fit();
    suffix = "toolarge";
    reason = "larger than " + std::to_string(kMaxRegFileBytes) + " bytes";
  } else if (parseReg(root_, content, tree, reason)) {
    tree_ = std::move(tree);
    return;
  }
  damaged_ = true;
  if (!locked) {
    // Setting it aside waits for the lock: a write may be replacing it right now.
    setAsideAs_ = suffix;
    setAsideWhy_ = reason;
    return;
  }
  // Keep the bad file for whoever wants to look at it, under a name that says why.
  std::string aside = path_ + "." + suffix;
  for (int k = 2; ::access(aside.c_str(), F_OK) == 0 && k < 1000; ++k)
    aside = path_ + "." + suffix + "." + std::to_string(k);
  const char* what = tooLarge ? " is too large (" : " can't be parsed (";
  if (::rename(path_.c_str(), aside.c_str()) == 0) {
    damaged_ = false;
    sig_ = signatureOf(path_);
    say(path_ + what + reason + "); kept as " + aside + ", starting empty");
  } else {
    // Writing now would destroy the file, so the root stays read-only until it is mended.
    say(path_ + what + reason + ") and can't be set aside; its root reads as empty");
  }
}

bool RegRootFile::writable() const {
  if (path_.empty()) {
    lastError_ = ENOENT;
    return false;
  }
  if (damaged_) {
    lastError_ = EIO;
    return false;
  }
  std::string folder = folderOf(path_);
  if (!makeFolders(folder, private_ ? 0700 : 0755, lastError_)) return false;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    lastError_ = errno;
    return false;
  }
  if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

void RegRootFile::tighten() const {
  if (!private_ || path_.empty()) return;
  // Only what others may do is taken away; what the user may do stays as the user set it.
  auto restrict = [this](const std::string& p, bool folder) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) return;
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return;
    if (::chmod(p.c_str(), st.st_mode & 07700) != 0) say("cannot make " + p + " private: " + std::strerror(errno));
  };
  std::string folder = folderOf(path_);
  std::string top = topFolder_.empty() ? folder : topFolder_;
  // From the file's folder up to the topmost folder of these settings (when it is one of them).
  if (folder == top || text::startsWith(folder, top + "/")) {
    for (std::string f = folder;; f = folderOf(f)) {
      restrict(f, true);
      if (f == top || f.size() <= top.size()) break;
    }
  }
  restrict(path_, false);
}

bool RegRootFile::commit() {
  errno = 0;
  if (!writeFileAtomically(path_, serialiseReg(root_, tree_), private_ ? 0600 : 0644, private_)) {
    lastError_ = errno ? errno : EIO;
    // The file is as it was, and it is what the tree was read from under this same lock: reading
    // it again undoes the change without keeping a copy of the whole tree for every change.
    loaded_ = false;
    refresh(true);
    return false;
  }
  // Our own write must not count as a change from outside.
  sig_ = signatureOf(path_);
  return true;
}

bool RegRootFile::change(const std::function<Step(RegKey&)>& f) {
  refresh(false);
  if (!writable()) return false;
  RootLock lock(lockPath(), private_ ? 0600 : 0644, true);
  if (!lock.held()) {
    lastError_ = lock.error() ? lock.error() : EIO;
    return false;
  }
  sweep();
  // What another process wrote since the last look is the starting point.
  refresh(true);
  if (damaged_) {
    lastError_ = EIO;
    return false;
  }
  tighten();
  switch (f(tree_)) {
    case Step::Fail: return false;  // nothing changed: a change fails before it touches the tree
    case Step::Done: return true;
    case Step::Write: break;
  }
  return commit();
}

bool RegRootFile::changeExisting(const std::function<bool(const RegKey&)>& present,
                                 const std::function<void(RegKey&)>& edit) {
  if (!present(tree())) {
    lastError_ = ENOENT;
    return false;
  }
  return change([&](RegKey& t) {
    if (!present(t)) {
      lastError_ = ENOENT;
      return Step::Fail;
    }
    edit(t);
    return Step::Write;
  });
}

}  // namespace vornex::posix
