// Hostile pages: how long building the page tree takes and how much memory it adds at most, for
// pages of a given size made to be slow or large for the HTML parser. Each is measured at two
// sizes: a bound that holds keeps the time per byte and the memory per byte about the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "PeakMemory.h"
#include "platform/dom/Document.h"

namespace {

using namespace vornex;

// Repeats one round of markup, each round made by round(i), until the page reaches `size`.
std::string fill(std::size_t size, const std::function<std::string(std::size_t)>& round) {
  std::string page;
  for (std::size_t i = 0; page.size() < size; ++i) page += round(i);
  return page;
}

std::string distinctBold(std::size_t n, std::size_t from) {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += "<b a" + std::to_string(from + k) + ">";
  return s;
}

struct HostilePage {
  const char* name;
  std::function<std::string(std::size_t)> make;  // a page of about the given size
};

const HostilePage kPages[] = {
    // Not hostile: a page as dense in elements as a page can be, for comparison.
    {"Paragraphs", [](std::size_t size) { return fill(size, [](std::size_t) { return std::string("<p>x"); }); }},
    // Formatting elements closed by the paragraph, each distinct, so none is ever forgotten.
    {"BoldRounds",
     [](std::size_t size) {
       return fill(size, [](std::size_t i) { return "<p>" + distinctBold(1000, i * 1000) + "</p>x"; });
     }},
    // The same few formatting elements opened again in every paragraph.
    {"ReopenedBold",
     [](std::size_t size) {
       return "<p>" + distinctBold(64, 0) + fill(size, [](std::size_t) { return std::string("<p>x"); });
     }},
    {"NestedDivs", [](std::size_t size) { return fill(size, [](std::size_t) { return std::string("<div>"); }); }},
    {"OneElementManyAttributes",
     [](std::size_t size) {
       return "<p" + fill(size, [](std::size_t i) { return " a" + std::to_string(i) + "=1"; }) + ">x</p>";
     }},
    // Bold across a block, then an end tag the parser ignores.
    {"BoldAcrossBlocks",
     [](std::size_t size) {
       return fill(size, [](std::size_t) { return std::string("<b><div>x</b></div><span></b>"); });
     }},
};

void BM_HostilePage(benchmark::State& state) {
  const HostilePage& kind = kPages[state.range(0)];
  const std::string page = kind.make(static_cast<std::size_t>(state.range(1)) * 1024);
  state.SetLabel(kind.name);
  std::size_t elements = 0;
  for (auto _ : state) {
    auto doc = dom::Document::fromHtml(page, "http://hostile.example/");
    elements = doc->all().size();
    benchmark::DoNotOptimize(elements);
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["ns_per_byte"] = benchmark::Counter(
      static_cast<double>(page.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double mb = vornex::bench::peakMegabytes([&] {
    auto doc = dom::Document::fromHtml(page, "http://hostile.example/");
    benchmark::DoNotOptimize(doc.get());
  });
  state.counters["peak_MB"] = mb;
  state.counters["peak_per_byte"] = mb * 1024 * 1024 / static_cast<double>(page.size());
}
BENCHMARK(BM_HostilePage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPages) - 1, 1), {256, 1024}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
