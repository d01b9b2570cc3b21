// Building the page tree of a large page (about 1 MB, 10,000 elements) against the HTML parser's
// own parse of the same page (the baseline), plus writing the page back and a walk over all its
// elements. The ratio of building to parsing alone is printed at the end.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <gumbo.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/dom/Document.h"

namespace {

using namespace vornex;

constexpr int kElements = 10000;
// Running text, so that the page weighs about 1 MB as a news page of that many elements does.
constexpr const char* kProse =
    " The council met on Tuesday evening to discuss the new budget for the coming year, and after a long"
    " debate about roads, schools and the library the members agreed to put the matter to a vote next"
    " month. Residents who spoke at the meeting asked for more buses on the late routes, better lighting"
    " in the park and a second crossing near the school. The mayor thanked everyone for coming and said"
    " that every letter sent to the council would be read before the vote.";

// A page of the kind the program walks: layers, links, images, text, scripts, a table.
const std::string& bigPage() {
  static const std::string page = [] {
    std::string s = "<html><head><title>Big page</title><script>var delay = 5000;</script></head><body>\n";
    int made = 0;
    for (int i = 0; made < kElements; ++i) {
      std::string n = std::to_string(i);
      s += "<div id=\"layer" + n + "\" class=\"box\" style=\"position:absolute; left:" + std::to_string(i % 800) +
           "px; top:" + std::to_string(i % 600) + "px; z-index:" + std::to_string(i % 10) + "\">\n";
      s += "  <a href=\"http://ads.example.net/click?id=" + n + "&amp;ref=page\" target=_blank onclick=\"track(" + n +
           ")\"><img src=\"http://img.example.net/banner" + n + ".gif?size=468x60\" width=468 height=60 alt=\"Banner " +
           n + "\"></a>\n";
      s += "  <p>Paragraph " + n + " with <b>bold text</b> and some more words to read, about the news of the day." +
           kProse + "</p>\n";
      s += "  <table><tr><td>cell " + n + "</td></tr></table>\n";  // TABLE, TBODY, TR, TD
      s += "</div>\n";
      made += 9;
    }
    s += "</body></html>\n";
    return s;
  }();
  return page;
}

void BM_GumboParseOnly(benchmark::State& state) {
  const std::string& page = bigPage();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(out->root);
    gumbo_destroy_output(&options, out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParseOnly)->Unit(benchmark::kMillisecond);

void BM_BuildDom(benchmark::State& state) {
  const std::string& page = bigPage();
  std::size_t elements = 0;
  for (auto _ : state) {
    auto doc = dom::Document::fromHtml(page, "http://www.example.com/");
    benchmark::DoNotOptimize(doc->documentElement());
    if (elements == 0) elements = doc->all().size();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_BuildDom)->Unit(benchmark::kMillisecond);

void BM_WriteOuterHtml(benchmark::State& state) {
  auto doc = dom::Document::fromHtml(bigPage(), "http://www.example.com/");
  for (auto _ : state) benchmark::DoNotOptimize(doc->documentElement()->outerHTML());
}
BENCHMARK(BM_WriteOuterHtml)->Unit(benchmark::kMillisecond);

void BM_WalkAllElementsWithStyle(benchmark::State& state) {
  auto doc = dom::Document::fromHtml(bigPage(), "http://www.example.com/");
  for (auto _ : state) {
    std::size_t placed = 0;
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
  printRatio(reporter, "BM_BuildDom", "BM_GumboParseOnly");
  printRatio(reporter, "BM_WriteOuterHtml", "BM_GumboParseOnly");
  printRatio(reporter, "BM_WalkAllElementsWithStyle", "BM_GumboParseOnly");
  benchmark::Shutdown();
  return 0;
}
