/*
 * Passes each change on to the real POSIX files and records the outcome in the transcript, with
 * paths shown through the sandbox. Failed writes are logged too, while deletes, moves and creates
 * are logged only when they succeed.
 */
#include "platform/sim/SimFiles.h"

namespace vornex::sim {

bool SimFiles::writeFileAtomically(const std::string& p, const std::string& content, bool ownerOnly) {
  bool ok = real_.writeFileAtomically(p, content, ownerOnly);
  transcript_.line("file", (ok ? "wrote " : "could not write ") + box_.display(p));
  return ok;
}

bool SimFiles::removeFile(const std::string& p) {
  bool ok = real_.removeFile(p);
  if (ok) transcript_.line("file", "deleted " + box_.display(p));
  return ok;
}

bool SimFiles::moveFile(const std::string& from, const std::string& to) {
  bool ok = real_.moveFile(from, to);
  if (ok) transcript_.line("file", "moved " + box_.display(from) + " to " + box_.display(to));
  return ok;
}

std::vector<std::string> SimFiles::sweepTemporaries(const std::string& p) {
  // Each leftover temporary that was removed gets its own line.
  auto removed = real_.sweepTemporaries(p);
  for (const auto& f : removed)
    transcript_.line("file", "removed " + box_.display(f) + ", left by a write that did not finish");
  return removed;
}

bool SimFiles::createNewFile(const std::string& p) {
  bool ok = real_.createNewFile(p);
  if (ok) transcript_.line("file", "created " + box_.display(p));
  return ok;
}

}  // namespace vornex::sim
