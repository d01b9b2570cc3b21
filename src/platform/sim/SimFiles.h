/*
 * Files in the sandbox on the real disk, served by a POSIX implementation. Reads, checks and
 * createFolder pass straight through with no transcript line. Only the methods that change files
 * are defined out of line, so they can log.
 */
#pragma once
#include "platform/IFiles.h"
#include "platform/posix/PosixFiles.h"
#include "platform/sim/Sandbox.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

// Files on the real disk inside the sandbox; writes are recorded in the transcript.
class SimFiles : public platform::IFiles {
 public:
  SimFiles(const Sandbox& box, Transcript& t) : box_(box), transcript_(t) {}
  bool exists(const std::string& p) const override { return real_.exists(p); }
  bool isFolder(const std::string& p) const override { return real_.isFolder(p); }
  std::optional<std::uint64_t> fileSize(const std::string& p) const override { return real_.fileSize(p); }
  // maxBytes defaults to kNoLimit and is passed through unchanged.
  std::optional<std::string> readFile(const std::string& p, std::size_t maxBytes = kNoLimit) const override {
    return real_.readFile(p, maxBytes);
  }
  bool ownedByUser(const std::string& p) const override { return real_.ownedByUser(p); }
  std::vector<std::string> sweepTemporaries(const std::string& p) override;
  bool writeFileAtomically(const std::string& p, const std::string& content, bool ownerOnly) override;
  bool createNewFile(const std::string& p) override;
  bool removeFile(const std::string& p) override;
  bool moveFile(const std::string& from, const std::string& to) override;
  bool createFolder(const std::string& p, bool ownerOnly) override { return real_.createFolder(p, ownerOnly); }

 private:
  // Used only to show paths in transcript lines, never to limit which paths are reached.
  const Sandbox& box_;
  Transcript& transcript_;
  posix::PosixFiles real_;
};

}  // namespace vornex::sim
