/*
 * Keeps files as a map from path to content and folders as a set of paths, behind the platform's
 * file and folder interfaces. A write replaces a file's content and reports success. MemoryFolders
 * returns "/data" for every special folder, which is one of the two folders MemoryFiles starts
 * with.
 */
#pragma once
// Files and folders held in memory, so that a harness runs as fast as the code it tries and never
// touches the disk. Only what the record store asks of them.
#include <map>
#include <set>
#include <string>

#include "platform/IFiles.h"
#include "platform/IFolders.h"

namespace vornex::fuzz {

class MemoryFiles : public platform::IFiles {
 public:
  std::map<std::string, std::string> files;
  // "/data" exists from the start, so stores placed there need no folder to be created first.
  std::set<std::string> folders{"/", "/data"};

  // Files and folders are kept apart, so a path can count as both.
  bool exists(const std::string& p) const override { return files.count(p) || folders.count(p); }
  bool isFolder(const std::string& p) const override { return folders.count(p) != 0; }
  std::optional<std::uint64_t> fileSize(const std::string& p) const override {
    auto it = files.find(p);
    if (it == files.end()) return std::nullopt;
    return it->second.size();
  }
  std::optional<std::string> readFile(const std::string& p, std::size_t maxBytes = kNoLimit) const override {
    auto it = files.find(p);
    // A file larger than maxBytes reads as missing; for example, 10 bytes with maxBytes 9 gives
    // nullopt.
    if (it == files.end() || it->second.size() > maxBytes) return std::nullopt;
    return it->second;
  }
  bool ownedByUser(const std::string& p) const override { return files.count(p) != 0; }
  // The flag is ignored, and no parent folder is needed.
  bool writeFileAtomically(const std::string& p, const std::string& content, bool) override {
    files[p] = content;
    return true;
  }
  std::vector<std::string> sweepTemporaries(const std::string&) override { return {}; }
  // This fails and keeps the existing content if the path is already a file.
  bool createNewFile(const std::string& p) override { return files.emplace(p, std::string()).second; }
  bool removeFile(const std::string& p) override { return files.erase(p) != 0; }
  bool moveFile(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return false;
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
  }
  // Creating a folder succeeds whether or not it already exists or has a parent.
  bool createFolder(const std::string& p, bool) override {
    folders.insert(p);
    return true;
  }
};

class MemoryFolders : public platform::IFolders {
 public:
  std::string specialFolder(int) const override { return "/data"; }
  std::string tempFolder() const override { return "/tmp/"; }
  std::string programFolder() const override { return "/program/"; }
  std::string executableName() const override { return "vornex"; }
  std::string userConfigFolder() const override { return "/config"; }
  std::string machineConfigFolder() const override { return "/machine"; }
};

}  // namespace vornex::fuzz
