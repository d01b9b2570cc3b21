// Hostile pages and files: how long building the page tree, reading a settings file or a
// document takes, and how much memory it adds at most, for input of a given size made to be slow
// or large. Each is measured at two sizes: a bound that holds keeps the time per byte and the
// memory per byte about the same. Ordinary input of the same kind is measured beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "PeakMemory.h"
#include "platform/dom/Document.h"
#include "platform/posix/RegText.h"
#include "store/XmlDoc.h"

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

struct HostileFile {
  const char* name;
  bool registry;  // a settings file, else a document
  std::function<std::string(std::size_t)> make;
};

std::string deepPath(std::size_t levels) {
  std::string p;
  for (std::size_t i = 0; i < levels; ++i) p += i ? "\\k" : "k";
  return p;
}

const HostileFile kFiles[] = {
    // Ordinary: keys of a few levels, each with a value.
    {"SettingsKeys", true,
     [](std::size_t size) {
       return "Windows Registry Editor Version 5.00\n" + fill(size, [](std::size_t i) {
                return "\n[HKEY_CURRENT_USER\\SOFTWARE\\Ad Vornex\\K" + std::to_string(i) + "]\n\"v\"=\"1\"\n";
              });
     }},
    // Every line a path of 512 levels: each implies 512 keys.
    {"SettingsDeepLines", true,
     [](std::size_t size) {
       return "Windows Registry Editor Version 5.00\n" + fill(size, [](std::size_t i) {
                return "[HKEY_CURRENT_USER\\L" + std::to_string(i) + "\\" + deepPath(511) + "]\n";
              });
     }},
    // Ordinary: records of the densest kind this program writes.
    {"DocumentRecords", false,
     [](std::size_t size) {
       return "<?xml version=\"1.0\"?>\n<adcontrol>" +
              fill(size,
                   [](std::size_t) {
                     return std::string(
                         "\n\t<links>\n\t\t<link>a.example</link>\n\t\t<type>PopUp</type>\n\t\t<site/>\n\t\t<count/>"
                         "\n\t\t<add_time/>\n\t\t<action/>\n\t\t<temp/>\n\t</links>");
                   }) +
              "\n</adcontrol>\n";
     }},
    {"DocumentEmptyElements", false,
     [](std::size_t size) {
       return "<?xml version=\"1.0\"?><options>" + fill(size, [](std::size_t) { return std::string("<a/>"); }) +
              "</options>";
     }},
};

void BM_HostileFile(benchmark::State& state) {
  const HostileFile& kind = kFiles[state.range(0)];
  const std::string text = kind.make(static_cast<std::size_t>(state.range(1)) * 1024);
  state.SetLabel(kind.name);
  bool used = false;
  auto read = [&] {
    if (kind.registry) {
      posix::RegKey tree;
      std::string why;
      used = posix::parseReg(platform::RegRoot::CurrentUser, text, tree, why);
    } else {
      used = store::parseXml(text) != nullptr;
    }
  };
  for (auto _ : state) read();
  state.counters["used"] = used ? 1 : 0;
  state.counters["ns_per_byte"] = benchmark::Counter(
      static_cast<double>(text.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double mb = vornex::bench::peakMegabytes(read);
  state.counters["peak_MB"] = mb;
  state.counters["peak_per_byte"] = mb * 1024 * 1024 / static_cast<double>(text.size());
}
BENCHMARK(BM_HostileFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kFiles) - 1, 1), {1024, 4096}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
