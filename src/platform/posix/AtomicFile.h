#pragma once
// Writing a file so that a crash at any moment leaves either the old content or the new one:
// the text goes to a temporary file in the same folder, is flushed to disk, and is renamed over
// the target. Rule and settings files are always written this way.
#include <string>
#include <sys/types.h>

namespace vornex::posix {

// mode applies to a newly created file (an existing file keeps its own). False on failure, with
// the target untouched.
bool writeFileAtomically(const std::string& path, const std::string& content, mode_t mode = 0644);

}  // namespace vornex::posix
