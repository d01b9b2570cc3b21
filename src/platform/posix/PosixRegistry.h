#pragma once
// The settings store on disk: each root is one text file in the registry-export format
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\www.advornex.example\Ad Vornex\Settings]
//   "Permission"="True"
//   "Count"=dword:00000005
//
// A string value is written between double quotes with \" for a quote, \\ for a backslash and
// \xNN for a control character; a 32-bit number as dword: and eight hex digits; "@" names the
// value without a name. Every key is written, empty ones included, so a created key survives.
//
// A root's file is read again whenever it changed on disk, and every change is written back at
// once with an atomic replace, so a crash leaves the old file or the new one. A change holds the
// lock file NAME.lock from reading the file again to writing it, so that processes changing one
// root take turns and none loses what another wrote; temporary files NAME.XXXXXX that a crash left
// behind are removed under that lock. A file that can't be parsed is renamed to NAME.unreadable
// (or NAME.unreadable.2, ...) and the root starts empty; a file that can't be read at all, or
// can't be set aside, leaves its root empty and unwritable, so that nothing is written over it.
// The user root's file and folders are private to the user (made so again at every change); the
// machine root's are readable by everyone and writable only by whoever may write its folder (the
// administrator). A root without a file name (no settings folder) reads empty and takes no change.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/IFolders.h"
#include "platform/IRegistry.h"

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
  void setNoticeSink(std::function<void(const std::string&)> sink) { notice_ = std::move(sink); }
  const std::string& fileOf(platform::RegRoot root) const { return root == platform::RegRoot::CurrentUser ? files_.user : files_.machine; }

  // "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE".
  static const char* rootName(platform::RegRoot root);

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

  // The text of one root as it is written to its file.
  struct Key {
    std::string path;  // as first created, without the root name; "" for the root itself
    std::map<std::string, std::pair<std::string, platform::RegValue>> values;  // lower-case name -> (name, value)
  };
  using Tree = std::map<std::string, Key>;  // lower-case path -> key
  static std::string serialise(platform::RegRoot root, const Tree& tree);
  // False with a reason when the text is not a file of this root.
  static bool parse(platform::RegRoot root, const std::string& text, Tree& tree, std::string& reason);

 private:
  struct Signature {
    bool present = false;
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;  // a change of mode counts too: it may make a file readable
    bool operator==(const Signature&) const = default;
  };
  struct Root {
    Tree tree;
    bool loaded = false;
    bool damaged = false;   // unreadable, or unparseable and not set aside: never written over
    bool unparsed = false;  // unparseable, to be set aside once the root's lock is held
    bool swept = false;     // left-over temporary files were looked for
    Signature sig;
  };
  // What a change does with the tree it is handed.
  enum class Step { Write, Done, Fail };
  static Signature signatureOf(const std::string& path);
  Root& rootData(platform::RegRoot root) const;
  std::string lockPathOf(platform::RegRoot root) const { return fileOf(root) + ".lock"; }
  // Reads the file again when it changed since it was last read. Only while the root's lock is
  // held is an unparseable file set aside and are left-over temporary files removed.
  void refresh(platform::RegRoot root, bool locked) const;
  void sweepTemporaries(platform::RegRoot root) const;
  // Checks that the root's folder and file may be written; sets lastError_ when not.
  bool writable(platform::RegRoot root);
  // The user root's folders and file made private again.
  void tighten(platform::RegRoot root);
  // Runs one change under the root's lock on the file's latest content, and writes the result.
  bool change(platform::RegRoot root, const std::function<Step(Tree&)>& f);
  // A change that needs something already there: `present` says whether it is (checked before the
  // lock, and again under it, since another process may have changed the file meanwhile); when it
  // is not, the change fails with ENOENT.
  bool changeExisting(platform::RegRoot root, const std::function<bool(const Tree&)>& present,
                      const std::function<void(Tree&)>& edit);
  // Writes the tree; on failure the tree is put back to `before`.
  bool commit(platform::RegRoot root, Tree before);
  void say(const std::string& text) const;

  Files files_;
  mutable Root user_, machine_;
  mutable int lastError_ = 0;
  std::function<void(const std::string&)> notice_;
};

}  // namespace vornex::posix
