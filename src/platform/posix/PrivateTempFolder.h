#pragma once
#include <string>

namespace vornex::posix {

// A new, empty folder of this process's own under the temporary folder, named PREFIX and six
// random characters; empty when none could be made. Made with mkdtemp, so a name another user
// prepared there first is never used, written or removed through.
std::string privateTempFolder(const std::string& prefix);

}  // namespace vornex::posix
