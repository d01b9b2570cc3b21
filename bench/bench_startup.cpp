// The cost of starting and stopping the program: Main (single-instance check, settings root, the
// eight documents, the recordsets, the tray icon, the timers) followed by the shut-down that writes
// every document back, on the simulated desktop with the documents already on disk. The baseline
// is the store alone opening the same eight documents from their files and saving them. The ratio
// is printed after the table.
#include <benchmark/benchmark.h>

#include <string>

#include "RatioReporter.h"

#include "platform/sim/SimDesktop.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"

namespace {

using namespace vornex;

sim::SimDesktop& desktop() {
  static sim::SimDesktop desk;
  static bool prepared = [] {
    // A first run makes the files, so that every measured start reads them.
    auto& p = desk.createProcess("");
    shell::basMain first(p.platform(), "");
    first.Main();
    first.MainWindow()->Unload();
    return true;
  }();
  (void)prepared;
  return desk;
}

void BM_OpenAndSaveDocuments(benchmark::State& state) {
  sim::SimDesktop& desk = desktop();
  for (auto _ : state) {
    store::clsXMLCol col(store::StoreContext{desk.files(), desk.folders(), 2, store::fileUserName(desk.loginName)});
    col.OpenAll(false);
    benchmark::DoNotOptimize(col.SaveAll());
  }
}
BENCHMARK(BM_OpenAndSaveDocuments)->Unit(benchmark::kMillisecond);

void BM_StartAndStopProgram(benchmark::State& state) {
  sim::SimDesktop& desk = desktop();
  for (auto _ : state) {
    auto& p = desk.createProcess("");
    shell::basMain program(p.platform(), "");
    program.Main();
    program.MainWindow()->Unload();
    benchmark::DoNotOptimize(program.Ended());
  }
}
BENCHMARK(BM_StartAndStopProgram)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vornex::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vornex::bench::printRatio(reporter, "BM_StartAndStopProgram", "BM_OpenAndSaveDocuments");
  benchmark::Shutdown();
  return 0;
}
