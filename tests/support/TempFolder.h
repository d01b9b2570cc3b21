/*
 * Creates a uniquely named folder under TMPDIR (or /tmp when that is unset or empty) and deletes
 * it with all its contents when the object goes. Static helpers read and write whole files as raw
 * bytes and report a file's permission bits. Copying is disabled so that only one object removes
 * the folder.
 */
#pragma once
// A fresh folder for one test, removed afterwards even when a test made parts of it read-only.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vornex::testing {

class TempFolder {
 public:
  TempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string((t && *t) ? t : "/tmp") + "/vornex-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so tmpl holds the created path afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Owner read, write and execute are added to every entry first so remove_all can clear folders
    // a test made read-only; errors are swallowed because a destructor must not throw.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const std::string& file, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
  }
  static unsigned mode(const std::string& file) {
    struct stat st {};
    // A missing file yields 0.
    if (::stat(file.c_str(), &st) != 0) return 0;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return st.st_mode & 07777;
  }

 private:
  std::string path_;
};

}  // namespace vornex::testing
