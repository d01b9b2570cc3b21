/*
 * Plays a sound file, either waiting for it or not, or beeps at a given pitch and length.
 */
#pragma once
#include <string>

namespace vornex::platform {

class ISound {
 public:
  virtual ~ISound() = default;
  virtual bool playFile(const std::string& path, bool asynchronous) = 0;
  virtual void beep(int frequencyHz, int durationMs) = 0;
};

}  // namespace vornex::platform
