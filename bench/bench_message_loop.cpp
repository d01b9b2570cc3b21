// How fast the simulated desktop moves time: a day of a 100 ms timer, against the same number of
// plain function calls (the baseline).
#include <benchmark/benchmark.h>

#include <functional>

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

}  // namespace

BENCHMARK_MAIN();
