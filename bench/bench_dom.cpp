// Building the page tree of a large page (about 1 MB, 10,000 elements) against the HTML parser's
// own parse of the same page (the baseline), plus writing the page back and a walk over all its
// elements. The ratio of building to parsing alone is printed at the end.
#include <benchmark/benchmark.h>

#include <gumbo.h>
#include "BigPage.h"
#include "RatioReporter.h"

#include <cstdio>
#include <map>
#include <string>

#include "platform/dom/Document.h"

namespace {

using namespace vornex;

using vornex::bench::bigPage;

// The baseline: Gumbo's parse alone, with its output freed in each pass so memory does not pile up
// across iterations. Setting max_errors to 0 keeps Gumbo from recording parse errors, so only
// building the tree is timed.
void BM_GumboParseOnly(benchmark::State& state) {
  const std::string& page = bigPage();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(out->root);
    gumbo_destroy_output(&options, out);
  }
  // Reports throughput. For example, 20 iterations over a 1 MB page count as 20 MB processed.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParseOnly)->Unit(benchmark::kMillisecond);

void BM_BuildDom(benchmark::State& state) {
  const std::string& page = bigPage();
  std::size_t elements = 0;
  for (auto _ : state) {
    auto doc = dom::Document::fromHtml(page, "http://www.example.com/");
    benchmark::DoNotOptimize(doc->documentElement());
    // The element count is taken in the first pass only. The page never changes, so later passes
    // skip the cost of all() in the timing.
    if (elements == 0) elements = doc->all().size();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_BuildDom)->Unit(benchmark::kMillisecond);

void BM_WriteOuterHtml(benchmark::State& state) {
  // The tree is built once, outside the timed loop, so only writing the markup back is measured.
  auto doc = dom::Document::fromHtml(bigPage(), "http://www.example.com/");
  for (auto _ : state) benchmark::DoNotOptimize(doc->documentElement()->outerHTML());
}
BENCHMARK(BM_WriteOuterHtml)->Unit(benchmark::kMillisecond);

void BM_WalkAllElementsWithStyle(benchmark::State& state) {
  auto doc = dom::Document::fromHtml(bigPage(), "http://www.example.com/");
  for (auto _ : state) {
    std::size_t placed = 0;
    // Reads each element's style and counts those with a left value. The count goes to
    // DoNotOptimize so the walk cannot be dropped.
    for (const auto& e : doc->all())
      if (!e->style()->left().empty()) ++placed;
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(BM_WalkAllElementsWithStyle)->Unit(benchmark::kMillisecond);

}  // namespace

using vornex::bench::printRatio;
using vornex::bench::RatioReporter;

int main(int argc, char** argv) {
  std::printf("page: %zu bytes\n", bigPage().size());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Sets each of the three measured costs against Gumbo's parse of the same page.
  printRatio(reporter, "BM_BuildDom", "BM_GumboParseOnly");
  printRatio(reporter, "BM_WriteOuterHtml", "BM_GumboParseOnly");
  printRatio(reporter, "BM_WalkAllElementsWithStyle", "BM_GumboParseOnly");
  benchmark::Shutdown();
  return 0;
}
