// How fast the simulated desktop moves time: a day of a 100 ms timer, against the same number of
// plain function calls (the baseline); and how finding the next due timer grows with the number of
// timers: one simulated second of 1,000 to 16,000 timers (intervals of 100 to 1,099 ms), where
// twice the timers fire twice as often, so linear growth shows as a ratio of 2.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"

namespace {

void BM_PlainCalls(benchmark::State& state) {
  long long n = 0;
  std::function<void()> f = [&n] { ++n; };  // the loop calls its handlers through std::function too
  for (auto _ : state) {
    for (int i = 0; i < 864000; ++i) {
      f();
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * 864000);
}
BENCHMARK(BM_PlainCalls)->Unit(benchmark::kMillisecond);

void BM_SimDayOf100msTimer(benchmark::State& state) {
  vornex::sim::SimDesktop desk;
  auto& p = desk.createProcess("bench");
  long long n = 0;
  auto timer = p.platform().loop.createTimer("tick", [&n] { ++n; });
  timer->setInterval(100);
  timer->setEnabled(true);
  for (auto _ : state) desk.loop().advance(86400000);
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations() * 864000);
}
BENCHMARK(BM_SimDayOf100msTimer)->Unit(benchmark::kMillisecond);

void BM_SimSecondOfManyTimers(benchmark::State& state) {
  vornex::sim::SimDesktop desk;
  auto& p = desk.createProcess("bench");
  long long n = 0;
  std::vector<std::unique_ptr<vornex::platform::ITimer>> timers;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    timers.push_back(p.platform().loop.createTimer("t" + std::to_string(i), [&n] { ++n; }));
    timers.back()->setInterval(100 + (i * 7919) % 1000);
    timers.back()->setEnabled(true);
  }
  for (auto _ : state) desk.loop().advance(1000);
  benchmark::DoNotOptimize(n);
  state.counters["firings/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimSecondOfManyTimers)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using vornex::bench::printRatio;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vornex::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter, "BM_SimDayOf100msTimer", "BM_PlainCalls");
  const char* steps[] = {"/1000", "/2000", "/4000", "/8000", "/16000"};
  for (int i = 1; i < 5; ++i)
    printRatio(reporter, std::string("BM_SimSecondOfManyTimers") + steps[i],
               std::string("BM_SimSecondOfManyTimers") + steps[i - 1], "(twice the timers; linear: at most 2.2)");
  benchmark::Shutdown();
  return 0;
}
