/*
 * Records sound calls as transcript lines instead of playing them. playFile reports whether the
 * path names an existing file.
 */
#include "platform/sim/SimSound.h"

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

bool SimSound::playFile(const std::string& path, bool asynchronous) {
  // An empty path fails without asking the file store.
  bool ok = !path.empty() && desk_.files().exists(path);
  desk_.transcript().line("sound", (ok ? "play " : "cannot play ") + desk_.sandbox().display(path) +
                                       (asynchronous ? " (asynchronous)" : ""));
  return ok;
}

void SimSound::beep(int frequencyHz, int durationMs) {
  desk_.transcript().line("sound", "beep " + std::to_string(frequencyHz) + " Hz " + std::to_string(durationMs) + " ms");
}

}  // namespace vornex::sim
