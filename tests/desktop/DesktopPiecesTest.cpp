// The desktop platform's pieces that need no display: where the panel is, which wave files can be
// played, and the message loop's timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "platform/qt/PulseSound.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtWindows.h"

using vornex::platform::Rect;
using namespace vornex::qt;

TEST(PanelOf, IsTheStripTheWorkAreaLeavesOut) {
  Rect screen{0, 0, 1024, 768};
  struct Case {
    const char* name;
    Rect work;
    Rect panel;
  } cases[] = {
      {"bottom", {0, 0, 1024, 736}, {0, 736, 1024, 32}},
      {"top", {0, 24, 1024, 744}, {0, 0, 1024, 24}},
      {"left", {48, 0, 976, 768}, {0, 0, 48, 768}},
      {"right", {0, 0, 960, 768}, {960, 0, 64, 768}},
      // Two panels: the larger strip is the task bar.
      {"top and bottom", {0, 24, 1024, 704}, {0, 728, 1024, 40}},
      {"none", {0, 0, 1024, 768}, {}},
      {"no work area", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QtWindows::panelOf(screen, c.work), c.panel) << c.name;
}

namespace {

std::string le(unsigned v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

std::string wave(unsigned format, unsigned channels, unsigned rate, unsigned bits, const std::string& data,
                 unsigned declaredDataSize = ~0u) {
  std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                    le(channels * bits / 8, 2) + le(bits, 2);
  std::string body = "WAVE" + std::string("fmt ") + le(static_cast<unsigned>(fmt.size()), 4) + fmt + "data" +
                     le(declaredDataSize == ~0u ? static_cast<unsigned>(data.size()) : declaredDataSize, 4) + data;
  return "RIFF" + le(static_cast<unsigned>(body.size()), 4) + body;
}

}  // namespace

TEST(ParseWave, TakesPlainPcmAndRefusesTheRest) {
  std::string samples(400, '\x10');
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int bits;
  } cases[] = {
      {"16-bit stereo", wave(1, 2, 22050, 16, samples), true, 16},
      {"8-bit mono", wave(1, 1, 11025, 8, samples), true, 8},
      {"compressed", wave(2, 1, 22050, 16, samples), false, 0},
      {"24-bit", wave(1, 1, 22050, 24, samples), false, 0},
      {"not RIFF", "RIFX" + wave(1, 1, 8000, 8, samples).substr(4), false, 0},
      {"empty data", wave(1, 1, 8000, 8, ""), false, 0},
      {"cut short", wave(1, 1, 8000, 8, samples).substr(0, 30), false, 0},
      {"data size past the end", wave(1, 1, 8000, 8, samples, 1u << 30), true, 8},
  };
  for (const Case& c : cases) {
    WaveData w;
    EXPECT_EQ(parseWave(c.bytes, w), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(w.bitsPerSample, c.bits) << c.name;
      // Never more samples than the file holds.
      EXPECT_EQ(w.samples.size(), samples.size()) << c.name;
    }
  }
}

TEST(MakeTone, HoldsTheRequestedDuration) {
  WaveData w = makeTone(500, 150, 44100);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bitsPerSample, 16);
  EXPECT_EQ(w.samples.size(), 44100u * 150 / 1000 * 2);
  EXPECT_TRUE(makeTone(500, 0).samples.empty());
}

// The toolkit's application object the loop's timers need, for the length of one test.
struct QtTestApplication {
  int argc = 1;
  char name[14] = "desktop_tests";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

// A tick that comes due while its own handler lets messages run is served once the handler
// returns: a request the handler's pumping made (a one-shot timer armed again) is not lost.
TEST(QtLoopTimers, ATickDueDuringItsOwnHandlerFiresAfterIt) {
  QtTestApplication app;
  QtLoop loop;
  struct Case {
    bool oneShot;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    int ticks = 0, depth = 0, deepest = 0;
    std::unique_ptr<vornex::platform::ITimer> timer;
    timer = loop.createTimer(
        "t",
        [&] {
          ++ticks;
          deepest = std::max(deepest, ++depth);
          if (ticks == 1) {
            timer->setEnabled(true);
            loop.sleepPumping(200);
          } else {
            timer->setEnabled(false);
          }
          --depth;
        },
        c.oneShot);
    timer->setInterval(30);
    timer->setEnabled(true);
    loop.sleepPumping(400);
    EXPECT_EQ(ticks, 2) << (c.oneShot ? "one-shot" : "periodic");
    EXPECT_EQ(deepest, 1) << "a handler ran inside itself";
  }
}

// A handler that drops its own timer keeps running with what it captured.
TEST(QtLoopTimers, AHandlerMayDestroyItsOwnTimer) {
  QtTestApplication app;
  QtLoop loop;
  std::unique_ptr<vornex::platform::ITimer> timer;
  std::string seen;
  timer = loop.createTimer(
      "t",
      [&timer, &seen, word = std::string("a word long enough to live on the heap, not in the string")] {
        timer.reset();
        seen = word;
      },
      true);
  timer->setInterval(10);
  timer->setEnabled(true);
  loop.sleepPumping(200);
  EXPECT_FALSE(timer);
  EXPECT_EQ(seen, "a word long enough to live on the heap, not in the string");
}
