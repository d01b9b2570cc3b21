#include "platform/qt/PulseSound.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>

namespace vornex::qt {
namespace {

// The program's sounds are short notices; a larger file is not one of them.
constexpr std::size_t kMaxWaveBytes = 16u << 20;

std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Plays the samples in small pieces, so that a stop request is noticed within a few milliseconds.
bool play(const WaveData& w, const std::atomic<bool>* stop) {
  pa_sample_spec spec{};
  spec.format = w.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
  spec.channels = static_cast<std::uint8_t>(w.channels);
  spec.rate = static_cast<std::uint32_t>(w.rate);
  int error = 0;
  pa_simple* s =
      pa_simple_new(nullptr, "Ad Vornex", PA_STREAM_PLAYBACK, nullptr, "notice", &spec, nullptr, nullptr, &error);
  if (!s) return false;
  std::size_t chunk = static_cast<std::size_t>(w.rate) * static_cast<std::size_t>(w.channels) *
                      static_cast<std::size_t>(w.bitsPerSample / 8) / 50;
  if (chunk == 0) chunk = 1024;
  bool ok = true;
  for (std::size_t at = 0; at < w.samples.size(); at += chunk) {
    if (stop && *stop) break;
    std::size_t n = std::min(chunk, w.samples.size() - at);
    if (pa_simple_write(s, w.samples.data() + at, n, &error) < 0) {
      ok = false;
      break;
    }
  }
  if (ok && !(stop && *stop)) pa_simple_drain(s, &error);
  pa_simple_free(s);
  return ok;
}

}  // namespace

bool parseWave(const std::string& b, WaveData& out) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    std::size_t size = le32(b, at + 4);
    std::size_t body = at + 8;
    if (size > b.size() - body) size = b.size() - body;
    if (id == "fmt " && size >= 16) {
      int format = le16(b, body);
      out.channels = le16(b, body + 2);
      out.rate = static_cast<int>(le32(b, body + 4));
      out.bitsPerSample = le16(b, body + 14);
      // PCM only (1, or the extensible form 0xFFFE whose sub-format is PCM).
      haveFormat = (format == 1 || format == 0xFFFE) && (out.bitsPerSample == 8 || out.bitsPerSample == 16) &&
                   out.channels >= 1 && out.channels <= 8 && out.rate >= 1000 && out.rate <= 384000;
    } else if (id == "data" && haveFormat) {
      out.samples.assign(b.begin() + static_cast<std::ptrdiff_t>(body),
                         b.begin() + static_cast<std::ptrdiff_t>(body + size));
      return !out.samples.empty();
    }
    at = body + size + (size & 1);
  }
  return false;
}

WaveData makeTone(int frequencyHz, int durationMs, int rate) {
  WaveData w{1, rate, 16, {}};
  int count = static_cast<int>(static_cast<long>(rate) * std::max(0, durationMs) / 1000);
  w.samples.reserve(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    double v = 0.3 * std::sin(2.0 * std::numbers::pi * frequencyHz * i / rate);
    auto s = static_cast<std::int16_t>(v * 32767);
    w.samples.push_back(static_cast<unsigned char>(s & 0xff));
    w.samples.push_back(static_cast<unsigned char>((s >> 8) & 0xff));
  }
  return w;
}

PulseSound::PulseSound() = default;
PulseSound::~PulseSound() { stopPlaying(); }

void PulseSound::stopPlaying() {
  if (stop_) *stop_ = true;
  if (player_.joinable()) player_.join();
  stop_.reset();
}

bool PulseSound::playFile(const std::string& path, bool asynchronous) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes;
  bytes.resize(kMaxWaveBytes + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxWaveBytes) return false;
  auto wave = std::make_shared<WaveData>();
  if (!parseWave(bytes, *wave)) return false;
  stopPlaying();
  if (!asynchronous) return play(*wave, nullptr);
  stop_ = std::make_shared<std::atomic<bool>>(false);
  player_ = std::thread([wave, stop = stop_] { play(*wave, stop.get()); });
  return true;
}

void PulseSound::beep(int frequencyHz, int durationMs) {
  if (frequencyHz <= 0 || durationMs <= 0) return;
  play(makeTone(frequencyHz, durationMs), nullptr);
}

}  // namespace vornex::qt
