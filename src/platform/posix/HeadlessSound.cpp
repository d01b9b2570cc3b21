/*
 * Reports each sound request to the log, when one is set, instead of playing it.
 */
#include "platform/posix/HeadlessSound.h"

namespace vornex::posix {

bool HeadlessSound::playFile(const std::string& path, bool asynchronous) {
  if (log_) log_("sound: not played (no sound output): " + path + (asynchronous ? " (asynchronous)" : ""));
  // No file is ever played, so the answer is always false.
  return false;
}

void HeadlessSound::beep(int frequencyHz, int durationMs) {
  if (log_)
    log_("sound: beep " + std::to_string(frequencyHz) + " Hz " + std::to_string(durationMs) + " ms (no sound output)");
}

}  // namespace vornex::posix
