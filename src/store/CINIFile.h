#pragma once
// An INI file by name: its path and the section in use. Setting the path clears the section.
#include <string>

namespace vornex::platform {
class IFiles;
}

namespace vornex::store {

class CINIFile {
 public:
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) {
    path_ = std::move(path);
    section_.clear();
  }
  const std::string& Section() const { return section_; }
  void SetSection(std::string section) { section_ = std::move(section); }
  // The file is there (a folder of that name does not count).
  bool Exists(const platform::IFiles& files) const;

 private:
  std::string path_;
  std::string section_;
};

}  // namespace vornex::store
