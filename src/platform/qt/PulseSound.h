#pragma once
// Sounds through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service): the
// program's wave files and the beep. Without a sound server, or with a file that is not a plain
// PCM wave file, nothing is heard and the call answers false; it is never an error.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ISound.h"

namespace vornex::qt {

// A wave file's PCM samples as the sound server takes them.
struct WaveData {
  int channels = 0;
  int rate = 0;
  int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  std::vector<unsigned char> samples;
};
// Reads RIFF/WAVE PCM data; false for anything else.
bool parseWave(const std::string& bytes, WaveData& out);
// A sine tone as 16-bit mono samples.
WaveData makeTone(int frequencyHz, int durationMs, int rate = 44100);

class PulseSound : public platform::ISound {
 public:
  PulseSound();
  ~PulseSound() override;
  // An asynchronous sound stops the one still playing and returns at once.
  bool playFile(const std::string& path, bool asynchronous) override;
  void beep(int frequencyHz, int durationMs) override;

 private:
  void stopPlaying();
  std::thread player_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace vornex::qt
