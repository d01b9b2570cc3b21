#pragma once
// The shared error routine. A procedure that hits a failure it can step over reports it here
// with its procedure and module labels and carries on with its next step. Nothing reaches the
// user by this path; the reports go to a debug log only when VORNEX_DEBUG_LOG names a file.
#include <string_view>

namespace vornex {

void reportError(std::string_view procedure, std::string_view module, std::string_view what);

}  // namespace vornex
