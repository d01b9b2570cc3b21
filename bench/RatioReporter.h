#pragma once
// Prints, after the usual table, each measured benchmark's time as a ratio of a baseline measured
// in the same run, so figures compare across machines and loads. With repetitions
// (--benchmark_repetitions=N) the ratio is that of the medians of the repetitions, so one
// disturbed repetition does not decide it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vornex::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration) times[nameOf(r)].push_back(r.GetAdjustedRealTime());
      // With --benchmark_report_aggregates_only only the aggregates arrive.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians[nameOf(r)] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of a benchmark's repetitions; negative when it did not run.
  double median(const std::string& name) const {
    if (auto m = medians.find(name); m != medians.end()) return m->second;
    auto it = times.find(name);
    if (it == times.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  // A run is named by its function and arguments ("BM_Allowed/1000"): the settings the library adds
  // to its full name ("/min_time:0.200", "/repeats:3", "/real_time") would keep a ratio from
  // finding it.
  static std::string nameOf(const Run& r) {
    return r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
  }
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, double> medians;
};

// Prints measured / baseline (ratio of the medians); returns it, or a negative value when either
// did not run.
inline double printRatio(const RatioReporter& rep, const std::string& measured, const std::string& baseline,
                         const char* note = nullptr) {
  const double m = rep.median(measured);
  const double b = rep.median(baseline);
  if (m < 0 || b <= 0) return -1;
  std::printf("%s / %s = %.2f%s%s\n", measured.c_str(), baseline.c_str(), m / b, note ? "  " : "", note ? note : "");
  return m / b;
}

}  // namespace vornex::bench
