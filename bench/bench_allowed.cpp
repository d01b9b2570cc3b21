// The ad-control decision as the user's rule list grows: a document with 300 learned rules and
// 100, 1,000 or 5,000 user rules. Two paths: a pop-up no rule decides (every lookup runs, then the
// caller's action is learned and the learned list trimmed to 300), and a pop-up on a site with
// link patterns that a parent-domain site rule decides (pattern walks, counting, learning). Each
// runs twice on the same document with the same calls: with the record index (as the program
// runs) and with every filter evaluated by libxml2's XPath (the baseline). The ratios printed
// after the table: how many times faster the index is, and how the cost grows with the rules.
// One unfiltered walk over the same document is shown too, the least any decision could cost.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <memory>
#include <string>

#include "browser/basIE_Allowed.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace {
using namespace vornex;

std::string rule(const std::string& link, const std::string& site, bool learned) {
  return "\t<links><link>" + link + "</link><type>PopUp</type><site>" + site +
         "</site><count>1</count><add_time></add_time><auto_added>" + (learned ? "Yes" : "") +
         "</auto_added><action>Block</action><all_links>0</all_links><password></password><annoyance></annoyance>"
         "<temp></temp></links>\n";
}

struct Fixture {
  sim::SimDesktop desk;
  state::AppState state;
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rs;

  Fixture(int userRules, bool index) {
    state::fillAnnoyanceTable(state);
    std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
    for (int i = 0; i < 300; ++i) xml += rule("l" + std::to_string(i) + ".learned.example/", "learned.example", true);
    for (int i = 0; i < userRules; ++i)
      xml += rule("u" + std::to_string(i) + ".site" + std::to_string(i % 50) + ".example/ad.html",
                  "site" + std::to_string(i % 50) + ".example", false);
    // A busy site: link patterns that do not match, and a site rule of its parent domain.
    for (int i = 0; i < 20; ++i) xml += rule("*pattern" + std::to_string(i) + "*", "www.busy.example", false);
    xml +=
        "\t<links><link>busy.example</link><type>All</type><site>busy.example</site><count>0</count><add_time>"
        "</add_time><auto_added></auto_added><action>Block</action><all_links>0</all_links><password></password>"
        "<annoyance></annoyance><temp></temp></links>\n";
    xml += "</adcontrol>\n";
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false);
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rs = std::make_unique<store::clsXMLrecordset>(*col);
    rs->Source("adcontrol");
    rs->UseIndex(index);
    rs->Filter("");
  }
};

void learns(benchmark::State& st, bool index) {
  Fixture f(static_cast<int>(st.range(0)), index);
  browser::AdControl ad{f.rs.get(), f.state, f.desk.clock(), nullptr};
  long i = 0;
  for (auto _ : st) {
    std::string action = "Block";
    std::string link = "http://w" + std::to_string(i++ % 1000) + ".popups.example/p.htm";
    benchmark::DoNotOptimize(browser::Allowed(ad, link, "", action, ""));
  }
  st.counters["decisions/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
void BM_Allowed(benchmark::State& st) { learns(st, true); }
void BM_AllowedXPath(benchmark::State& st) { learns(st, false); }
BENCHMARK(BM_Allowed)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllowedXPath)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void bySiteRule(benchmark::State& st, bool index) {
  Fixture f(static_cast<int>(st.range(0)), index);
  browser::AdControl ad{f.rs.get(), f.state, f.desk.clock(), nullptr};
  long i = 0;
  for (auto _ : st) {
    std::string action;
    std::string link = "http://www.busy.example/ad" + std::to_string(i++ % 1000) + ".htm";
    benchmark::DoNotOptimize(browser::Allowed(ad, link, "www.busy.example", action, ""));
  }
  st.counters["decisions/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
void BM_AllowedBySiteRule(benchmark::State& st) { bySiteRule(st, true); }
void BM_AllowedBySiteRuleXPath(benchmark::State& st) { bySiteRule(st, false); }
BENCHMARK(BM_AllowedBySiteRule)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllowedBySiteRuleXPath)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_WalkBaseline(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)), true);
  for (auto _ : st) {
    f.rs->Filter("");
    long n = 0;
    for (f.rs->MoveFirst(); !f.rs->Eof(); f.rs->MoveNext()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkBaseline)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using vornex::bench::printRatio;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vornex::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"BM_Allowed", "BM_AllowedBySiteRule"}) {
    const std::string k = kind;
    for (const char* n : {"/100", "/1000", "/5000"})
      printRatio(reporter, k + "XPath" + n, k + n, "(times faster with the index; target at /1000: 400)");
    printRatio(reporter, k + "/5000", k + "/1000", "(target: at most 1.5)");
    printRatio(reporter, k + "/1000", "BM_WalkBaseline/1000");
  }
  benchmark::Shutdown();
  return 0;
}
