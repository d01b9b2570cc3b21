#pragma once
// Sound of a process that runs without a desktop: there is no sound output to play to. A beep is
// written to the log; a sound file is not played (the answer says so) and the log tells which.
//
// A desktop front end replaces this with the desktop's sound service.
#include <functional>
#include <string>

#include "platform/ISound.h"

namespace vornex::posix {

class HeadlessSound : public platform::ISound {
 public:
  using Log = std::function<void(const std::string&)>;
  explicit HeadlessSound(Log log) : log_(std::move(log)) {}
  bool playFile(const std::string& path, bool asynchronous) override;
  void beep(int frequencyHz, int durationMs) override;

 private:
  Log log_;
};

}  // namespace vornex::posix
