#include "platform/posix/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/posix/AtomicFile.h"

namespace vornex::posix {
namespace fs = std::filesystem;

bool PosixFiles::exists(const std::string& path) const {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool PosixFiles::isFolder(const std::string& path) const {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool PosixFiles::ownedByUser(const std::string& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

std::optional<std::uint64_t> PosixFiles::fileSize(const std::string& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string> PosixFiles::readFile(const std::string& path, std::size_t maxBytes) const {
  // Non-blocking open: a named pipe put in a file's place must not hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (maxBytes != kNoLimit && static_cast<std::uint64_t>(st.st_size) > maxBytes)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    // Never more than the limit and one byte, however the file grows while it is read.
    std::size_t want = sizeof buf;
    if (maxBytes != kNoLimit) {
      std::size_t room = maxBytes - std::min(maxBytes, out.size()) + 1;
      if (room < want) want = room;
    }
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (maxBytes != kNoLimit && out.size() > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return out;
}

bool PosixFiles::writeFileAtomically(const std::string& path, const std::string& content, bool ownerOnly) {
  return posix::writeFileAtomically(path, content, ownerOnly ? 0600 : 0644, ownerOnly);
}

std::vector<std::string> PosixFiles::sweepTemporaries(const std::string& path) { return posix::sweepTemporaries(path); }

bool PosixFiles::removeFile(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

bool PosixFiles::moveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

bool PosixFiles::createNewFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool PosixFiles::createFolder(const std::string& path, bool ownerOnly) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    // Create one level at a time so that every folder we make gets the right mode.
    fs::path p(path);
    fs::path acc;
    for (const auto& part : p) {
      acc /= part;
      if (fs::is_directory(acc, ec)) continue;
      if (::mkdir(acc.c_str(), ownerOnly ? 0700 : 0755) != 0 && !fs::is_directory(acc, ec)) return false;
    }
  }
  if (!ownerOnly) return fs::is_directory(path, ec);
  // The user's own folder: never one that someone else owns (they could put files in it, or read
  // what is written there), and never reachable by anyone else.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 07700) != 0) return false;
  return true;
}

}  // namespace vornex::posix
