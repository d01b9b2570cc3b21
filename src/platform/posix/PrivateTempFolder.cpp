/*
 * Makes a private folder with mkdtemp from a template under the system temporary folder, or under
 * /tmp when none is found, and returns the filled-in name, or empty on failure.
 */
#include "platform/posix/PrivateTempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace vornex::posix {

std::string privateTempFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace vornex::posix
