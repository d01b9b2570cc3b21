/*
 * Checks that an INI file's path names an existing file, not a folder.
 */
#include "store/CINIFile.h"

#include "platform/IFiles.h"

namespace vornex::store {

bool CINIFile::Exists(const platform::IFiles& files) const {
  return !path_.empty() && files.exists(path_) && !files.isFolder(path_);
}

}  // namespace vornex::store
