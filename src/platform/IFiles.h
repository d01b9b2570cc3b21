#pragma once
#include <optional>
#include <string>

namespace vornex::platform {

// Files and folders. Paths are full paths with "/" separators.
class IFiles {
 public:
  virtual ~IFiles() = default;
  virtual bool exists(const std::string& path) const = 0;
  virtual bool isFolder(const std::string& path) const = 0;
  // nullopt when the file can't be read.
  virtual std::optional<std::string> readFile(const std::string& path) const = 0;
  // Writes the whole file so that a crash leaves the old or the new content, never a mix.
  // ownerOnly: a new file is readable and writable by its owner only.
  virtual bool writeFileAtomically(const std::string& path, const std::string& content, bool ownerOnly = false) = 0;
  // Creates an empty file that must not exist yet, in one step, so that two callers can never both
  // believe they made it. False when it exists already or can't be made.
  virtual bool createNewFile(const std::string& path) = 0;
  virtual bool removeFile(const std::string& path) = 0;
  virtual bool moveFile(const std::string& from, const std::string& to) = 0;
  // Creates the folder and its parents; ownerOnly makes the folders it creates private.
  virtual bool createFolder(const std::string& path, bool ownerOnly = false) = 0;
};

}  // namespace vornex::platform
