#include "common/ErrorLog.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace vornex {

void reportError(std::string_view procedure, std::string_view module, std::string_view what) {
  const char* path = std::getenv("VORNEX_DEBUG_LOG");
  if (path == nullptr || *path == '\0') return;
  std::ofstream out(path, std::ios::app);
  if (!out) return;
  out << module << '.' << procedure << ": " << what << '\n';
}

}  // namespace vornex
