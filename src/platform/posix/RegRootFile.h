#pragma once
// One root of the settings store kept in step with its file (see RegText for the format).
//
// The file is read again whenever it changed on disk, and every change is written back at once
// with an atomic replace, so a crash leaves the old file or the new one. A change holds the lock
// file NAME.lock from reading the file again to writing it, so that processes changing one root
// take turns and none loses what another wrote; what a write that did not finish left behind is
// removed under that lock. A file that can't be parsed is renamed to NAME.unreadable (one larger
// than any settings file, NAME.toolarge; then .2, .3, ...) and the root starts empty; a file that
// can't be read at all, or can't be set aside, leaves its root empty and unwritable, so that
// nothing is written over it. A private root's file and folders are the user's alone (made so
// again when the file is first read and at every change); a shared root's are readable by
// everyone and writable only by whoever may write its folder. A root without a file name reads
// empty and takes no change.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/posix/RegText.h"

namespace vornex::posix {

// The largest settings file that is read: a few hundred values fill a few kilobytes.
inline constexpr std::size_t kMaxRegFileBytes = 4u * 1024 * 1024;

class RegRootFile {
 public:
  using Notice = std::function<void(const std::string&)>;
  // topFolder: the topmost of the private root's folders that hold only these settings (it and
  // every folder below it down to the file's are kept private); empty: the file's own folder.
  RegRootFile(platform::RegRoot root, std::string path, bool privateRoot, std::string topFolder);

  void setNotice(Notice notice) { notice_ = std::move(notice); }
  const std::string& path() const { return path_; }
  int lastError() const { return lastError_; }

  // The root as the file holds it now.
  const RegKey& tree() const;

  // What a change does with the tree it is handed.
  enum class Step { Write, Done, Fail };
  // Runs one change under the root's lock on the file's latest content, and writes the result.
  // f returns Fail before it touches the tree; after a failed write the tree is read back from the
  // file, which is as it was. Failures set lastError.
  bool change(const std::function<Step(RegKey&)>& f);
  // A change that needs something already there: `present` says whether it is (checked before the
  // lock, and again under it, since another process may have changed the file meanwhile); when it
  // is not, the change fails with ENOENT.
  bool changeExisting(const std::function<bool(const RegKey&)>& present, const std::function<void(RegKey&)>& edit);
  void failWith(int error) const { lastError_ = error; }

 private:
  struct Signature {
    bool present = false;
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;  // a change of mode counts too: it may make a file readable
    bool operator==(const Signature&) const = default;
  };
  static Signature signatureOf(const std::string& path);
  std::string lockPath() const { return path_ + ".lock"; }
  // Reads the file again when it changed since it was last read. Only while the root's lock is
  // held is a bad file set aside and are left-over temporary files removed.
  void refresh(bool locked) const;
  void sweep() const;
  // Checks that the root's folder and file may be written; sets lastError when not.
  bool writable() const;
  // The private root's folders and file made the user's alone again.
  void tighten() const;
  bool commit();
  void say(const std::string& text) const;

  platform::RegRoot root_;
  std::string path_;
  bool private_;
  std::string topFolder_;
  Notice notice_;

  mutable RegKey tree_;
  mutable bool loaded_ = false;
  mutable bool damaged_ = false;    // unreadable, or bad and not set aside: never written over
  mutable std::string setAsideAs_;  // a bad file's suffix ("unreadable", "toolarge") until it is set aside
  mutable std::string setAsideWhy_;
  mutable bool swept_ = false;      // left-over temporary files were looked for
  mutable bool tightened_ = false;  // the private root was made private once on reading
  mutable Signature sig_;
  mutable int lastError_ = 0;
};

}  // namespace vornex::posix
