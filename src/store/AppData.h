#pragma once
// Where the rule and settings documents live, and for whom.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/IFiles.h"
#include "platform/IFolders.h"

namespace vornex::store {

// The application title: the name of the data folder, the INI marker and the sound file.
inline constexpr std::string_view kAppTitle = "Ad Vornex";

// The largest rule or settings file that is read. The biggest lists a person keeps (a few
// thousand rules) stay well under a megabyte; anything past this is not one of ours, and reading
// it whole could take all the memory there is. It stays below the XML library's own limit on one
// text (10 MB), so that any file within it can be read. A larger file is kept aside like an unreadable one.
inline constexpr std::size_t kMaxDocumentBytes = 8u * 1024 * 1024;

// The user part of the document file names: the login name up to its first NUL and at most 260
// characters long, or "anyuser" when the name can't be read.
std::string fileUserName(std::string_view loginName);

// The per-user (allUsers false) or all-users application-data folder followed by the application
// title, created when missing, on platform class 2; on older classes, or when the desktop has no
// such folder, the program's own folder (which ends with a separator). The per-user folder is the
// user's alone (made private); one that belongs to another user is refused: the result is then
// empty, and `problem` (when given) says why.
std::string AppData_Get(const platform::IFolders& folders, platform::IFiles& files, int platformClass, bool allUsers,
                        std::string* problem = nullptr);

// folder + separator (only when the folder does not already end with one) + name.
std::string joinPath(const std::string& folder, std::string_view name);

}  // namespace vornex::store
