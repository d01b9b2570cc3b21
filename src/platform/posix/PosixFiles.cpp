#include "platform/posix/PosixFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::optional<std::string> PosixFiles::readFile(const std::string& path) const {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool PosixFiles::writeFileAtomically(const std::string& path, const std::string& content, bool ownerOnly) {
  return posix::writeFileAtomically(path, content, ownerOnly ? 0600 : 0644);
}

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
  if (fs::is_directory(path, ec)) return true;
  // Create one level at a time so that every folder we make gets the right mode.
  fs::path p(path);
  fs::path acc;
  for (const auto& part : p) {
    acc /= part;
    if (fs::is_directory(acc, ec)) continue;
    if (::mkdir(acc.c_str(), ownerOnly ? 0700 : 0755) != 0 && !fs::is_directory(acc, ec)) return false;
  }
  return fs::is_directory(path, ec);
}

}  // namespace vornex::posix
