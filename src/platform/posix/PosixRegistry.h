#pragma once
// The settings store on disk: two roots, each one text file in the registry-export format (see
// RegText) kept in step with its file (see RegRootFile). The user root's file and folders are
// private to the user; the machine root's are readable by everyone and writable only by whoever
// may write its folder (the administrator).
#include <functional>
#include <string>
#include <utility>

#include "platform/IFolders.h"
#include "platform/IRegistry.h"
#include "platform/posix/RegRootFile.h"

namespace vornex::posix {

class PosixRegistry : public platform::IRegistry {
 public:
  struct Files {
    std::string user;
    std::string machine;
    // The topmost of the user's folders that hold only these settings: it and every folder below
    // it down to the user file's are kept private. Empty: the user file's own folder.
    std::string userFolder;
  };
  // The two files under the desktop's per-user and machine-wide settings folders:
  // <config>/Ad Vornex/registry/user.reg and <machine config>/Ad Vornex/registry/machine.reg.
  // A settings folder that is not known (empty) gives no file.
  static Files filesUnder(const platform::IFolders& folders);
  static Files filesUnder(const std::string& userConfigFolder, const std::string& machineConfigFolder);

  explicit PosixRegistry(Files files);

  // Where notices go (a file kept aside, a file that can't be read). Default: the error log.
  void setNoticeSink(std::function<void(const std::string&)> sink);
  const std::string& fileOf(platform::RegRoot root) const { return rootFile(root).path(); }

  // "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE".
  static const char* rootName(platform::RegRoot root) { return regRootName(root); }

  bool keyExists(platform::RegRoot root, const std::string& subKey) const override;
  bool createKey(platform::RegRoot root, const std::string& subKey, bool* existed = nullptr) override;
  bool deleteKey(platform::RegRoot root, const std::string& subKey) override;
  std::optional<platform::RegValue> readValue(platform::RegRoot root, const std::string& subKey,
                                              const std::string& name) const override;
  bool writeValue(platform::RegRoot root, const std::string& subKey, const std::string& name,
                  const platform::RegValue& value) override;
  bool deleteValue(platform::RegRoot root, const std::string& subKey, const std::string& name) override;
  std::vector<std::string> subKeys(platform::RegRoot root, const std::string& subKey) const override;
  std::vector<std::string> valueNames(platform::RegRoot root, const std::string& subKey) const override;
  int lastError() const override { return lastError_; }

 private:
  RegRootFile& rootFile(platform::RegRoot root) { return root == platform::RegRoot::CurrentUser ? user_ : machine_; }
  const RegRootFile& rootFile(platform::RegRoot root) const {
    return root == platform::RegRoot::CurrentUser ? user_ : machine_;
  }
  // Records the root's error as the last one; passes ok through.
  bool done(platform::RegRoot root, bool ok);

  Files files_;
  RegRootFile user_, machine_;
  mutable int lastError_ = 0;
};

}  // namespace vornex::posix
