#pragma once
// Prints, after the usual table, each measured benchmark's time as a ratio of a baseline measured
// in the same run, so figures compare across machines and loads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vornex::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

inline void printRatio(const RatioReporter& rep, const std::string& measured, const std::string& baseline) {
  auto m = rep.times.find(measured);
  auto b = rep.times.find(baseline);
  if (m == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
  std::printf("%s / %s = %.2f\n", measured.c_str(), baseline.c_str(), m->second / b->second);
}

}  // namespace vornex::bench
