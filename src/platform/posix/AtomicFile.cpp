#include "platform/posix/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornex::posix {
namespace {

constexpr const char* kMark = ".vornex-tmp-";
constexpr std::size_t kRandomChars = 6;  // what mkstemp puts in place of XXXXXX

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool isTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + kMark;
  if (entry.size() != prefix.size() + kRandomChars || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content, mode_t mode, bool forceMode) {
  const std::string folder = folderOf(path);
  struct stat st {};
  // Only a regular file of our own lends its mode; a link's target never does.
  if (!forceMode && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

  std::string tmpl = (folder == "." && path.find('/') == std::string::npos ? std::string() : folder + "/") + "." +
                     nameOf(path) + kMark + "XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  // Held until the file is renamed or removed: a sweep leaves a file alone while its writer lives.
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool ok = ::fchmod(fd, mode) == 0;
  const char* p = content.data();
  std::size_t left = content.size();
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    int saved = errno;
    ::unlink(tmpl.c_str());
    ::close(fd);
    errno = saved;
    return false;
  }
  ::close(fd);
  // The rename itself is durable only once the folder entry is on disk.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::vector<std::string> sweepTemporaries(const std::string& path) {
  std::vector<std::string> removed;
  const std::string folder = folderOf(path);
  const std::string name = nameOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return removed;
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(dir))
    if (isTemporaryOf(e->d_name, name)) candidates.push_back(folder + "/" + e->d_name);
  ::closedir(dir);
  for (const auto& f : candidates) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // A writer that is still at work holds its file's lock; one that died let it go.
    bool stale =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && ::unlink(f.c_str()) == 0) removed.push_back(f);
    ::close(fd);
  }
  return removed;
}

}  // namespace vornex::posix
