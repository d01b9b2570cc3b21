/*
 * Declares the POSIX implementation of the platform file interface, where every operation takes a
 * path: checks for existence, folder type, size and ownership, bounded reads, atomic and
 * owner-only writes, and creating, removing and moving files and folders.
 */
#pragma once
#include "platform/IFiles.h"

namespace vornex::posix {

class PosixFiles : public platform::IFiles {
 public:
  bool exists(const std::string& path) const override;
  bool isFolder(const std::string& path) const override;
  std::optional<std::uint64_t> fileSize(const std::string& path) const override;
  // maxBytes defaults to kNoLimit from IFiles, so callers that pass no cap read the whole file.
  std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes = kNoLimit) const override;
  bool ownedByUser(const std::string& path) const override;
  std::vector<std::string> sweepTemporaries(const std::string& path) override;
  bool writeFileAtomically(const std::string& path, const std::string& content, bool ownerOnly) override;
  bool createNewFile(const std::string& path) override;
  bool removeFile(const std::string& path) override;
  bool moveFile(const std::string& from, const std::string& to) override;
  bool createFolder(const std::string& path, bool ownerOnly) override;
};

}  // namespace vornex::posix
