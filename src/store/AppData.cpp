/*
 * Decides where the rule and settings documents live: fileUserName turns the login name into the
 * user part of file names, joinPath adds a separator only when needed, and AppData_Get picks the
 * per-user or all-users data folder, creating it when missing, or falls back to the program
 * folder.
 */
#include "store/AppData.h"

#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::store {

std::string fileUserName(std::string_view loginName) {
  std::string name = text::trimAtNull(loginName);
  // A 300-character name keeps its first 260; an empty one becomes "anyuser".
  if (name.size() > 260) name.resize(260);
  return name.empty() ? std::string("anyuser") : name;
}

std::string joinPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string AppData_Get(const platform::IFolders& folders, platform::IFiles& files, int platformClass, bool allUsers,
                        std::string* problem) {
  if (problem != nullptr) problem->clear();
  if (platformClass == 2) {
    std::string special = folders.specialFolder(allUsers ? platform::kCommonAppData : platform::kLocalAppData);
    if (!special.empty()) {
      std::string folder = joinPath(special, kAppTitle);
      if (allUsers) {
        // A failed create is only reported; the path is still returned.
        if (!files.isFolder(folder) && !files.createFolder(folder, false))
          reportError("AppData_Get", "basFolders", "cannot create " + folder);
        return folder;
      }
      // Another user's folder in its place could read the user's rules, or plant a password
      // guard that is switched off: it is never used.
      if (files.isFolder(folder) || files.exists(folder)) {
        // An existing entry must pass the private create; otherwise the result is empty.
        if (!files.createFolder(folder, true)) {
          std::string why = "The data folder " + folder +
                            " belongs to another user or can't be made private; settings and rules are not "
                            "read from it or saved to it.";
          reportError("AppData_Get", "basFolders", why);
          if (problem != nullptr) *problem = why;
          return {};
        }
      } else if (!files.createFolder(folder, true)) {
        reportError("AppData_Get", "basFolders", "cannot create " + folder);
      }
      return folder;
    }
  }
  // Classes 0 and 1, or no such desktop folder, land here.
  return folders.programFolder();
}

}  // namespace vornex::store
