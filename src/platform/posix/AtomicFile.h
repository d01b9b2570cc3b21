#pragma once
// Writing a file so that a crash at any moment leaves either the old content or the new one:
// the text goes to a temporary file in the same folder, is flushed to disk, and is renamed over
// the target. Rule and settings files are always written this way.
//
// The temporary file of NAME is ".NAME.vornex-tmp-" and six letters or digits: hidden, and marked
// so that nothing a person would call a file is ever taken for one. The writer holds a lock on it
// while it exists, so a sweep can tell the litter of a write that died from a write under way.
#include <sys/types.h>
#include <string>

#include <vector>

namespace vornex::posix {

// mode applies to a newly created file; an existing regular file keeps its own unless
// forceMode is set (then the file ends with exactly mode, whatever it had, and whatever a
// symbolic link at path pointed to). False on failure, with the target untouched.
bool writeFileAtomically(const std::string& path, const std::string& content, mode_t mode = 0644,
                         bool forceMode = false);

// Whether a folder entry is a temporary file that writeFileAtomically makes for the file `name`.
bool isTemporaryOf(const std::string& entry, const std::string& name);

// Removes the temporary files of path that a write which did not finish left behind (those no
// writer holds any more). Returns the files removed.
std::vector<std::string> sweepTemporaries(const std::string& path);

}  // namespace vornex::posix
