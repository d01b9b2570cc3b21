#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vornex::platform {

// Files and folders. Paths are full paths with "/" separators.
class IFiles {
 public:
  virtual ~IFiles() = default;
  virtual bool exists(const std::string& path) const = 0;
  virtual bool isFolder(const std::string& path) const = 0;
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  // The size in bytes of a regular file; nullopt when there is none or it can't be looked at.
  virtual std::optional<std::uint64_t> fileSize(const std::string& path) const = 0;
  // nullopt when the file can't be read, or when it holds more than maxBytes (nothing beyond
  // maxBytes + 1 bytes is ever read).
  virtual std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes = kNoLimit) const = 0;
  // Whether the file (what a link leads to) belongs to the user running the program; false when
  // there is none.
  virtual bool ownedByUser(const std::string& path) const = 0;
  // Writes the whole file so that a crash leaves the old or the new content, never a mix.
  // ownerOnly: the file is readable and writable by its owner only, whatever it was before.
  virtual bool writeFileAtomically(const std::string& path, const std::string& content, bool ownerOnly = false) = 0;
  // Removes what writes of path that did not finish (a crash, a kill) left behind, and returns
  // the files removed. Only such left-overs are ever taken, never a file a person named.
  virtual std::vector<std::string> sweepTemporaries(const std::string& path) = 0;
  // Creates an empty file that must not exist yet, in one step, so that two callers can never both
  // believe they made it. False when it exists already or can't be made.
  virtual bool createNewFile(const std::string& path) = 0;
  virtual bool removeFile(const std::string& path) = 0;
  virtual bool moveFile(const std::string& from, const std::string& to) = 0;
  // Creates the folder and its parents. ownerOnly: the folder is the user's alone; the folders it
  // creates are private, an existing one of the user's is made private, and one that belongs to
  // another user is refused (false).
  virtual bool createFolder(const std::string& path, bool ownerOnly = false) = 0;
};

}  // namespace vornex::platform
