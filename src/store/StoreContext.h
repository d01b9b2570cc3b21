#pragma once
// What opening a document needs to know about the machine and the person it runs for. The shell
// fills it from the platform at start-up; the store reads it whenever it computes a file path.
#include <string>

#include "platform/IFiles.h"
#include "platform/IFolders.h"

namespace vornex::store {

struct StoreContext {
  platform::IFiles& files;
  const platform::IFolders& folders;
  int platformClass = 2;             // 2 = NT 5.0 or later, 1 = 9x family, 0 = older NT
  std::string userName = "anyuser";  // the user part of the file names
};

}  // namespace vornex::store

namespace vornex::store {

// The eight persistent documents, in the order start-up opens them.
inline constexpr const char* kDocumentNames[] = {"passwordcontrol", "stats",         "options",
                                                 "configure",       "adcontrol",     "cookiecontrol",
                                                 "offendingsites",  "offendingwords"};

}  // namespace vornex::store
