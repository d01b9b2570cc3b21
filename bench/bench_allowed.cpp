// The ad-control decision as the user's rule list grows: a document with 300 learned rules and
// 100, 1,000 or 5,000 user rules. Two paths: a pop-up no rule decides (every lookup runs, then the
// caller's action is learned), and a pop-up on a site with link patterns that a parent-domain site
// rule decides (pattern walks, counting, learning). The baseline is one unfiltered walk over the
// same document, the least any decision could cost.
#include <benchmark/benchmark.h>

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

  explicit Fixture(int userRules) {
    state::fillAnnoyanceTable(state);
    std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
    for (int i = 0; i < 300; ++i) xml += rule("l" + std::to_string(i) + ".learned.example/", "learned.example", true);
    for (int i = 0; i < userRules; ++i)
      xml += rule("u" + std::to_string(i) + ".site" + std::to_string(i % 50) + ".example/ad.html",
                  "site" + std::to_string(i % 50) + ".example", false);
    // A busy site: link patterns that do not match, and a site rule of its parent domain.
    for (int i = 0; i < 20; ++i) xml += rule("*pattern" + std::to_string(i) + "*", "www.busy.example", false);
    xml += "\t<links><link>busy.example</link><type>All</type><site>busy.example</site><count>0</count><add_time>"
           "</add_time><auto_added></auto_added><action>Block</action><all_links>0</all_links><password></password>"
           "<annoyance></annoyance><temp></temp></links>\n";
    xml += "</adcontrol>\n";
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    desk.files().writeFileAtomically(store::JoinPath(folder, "jo_adcontrol.xml"), xml, false);
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rs = std::make_unique<store::clsXMLrecordset>(*col);
    rs->Source("adcontrol");
    rs->Filter("");
  }
};

void BM_Allowed(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  browser::AdControl ad{f.rs.get(), f.state, f.desk.clock(), nullptr};
  long i = 0;
  for (auto _ : st) {
    std::string action = "Block";
    std::string link = "http://w" + std::to_string(i++ % 1000) + ".popups.example/p.htm";
    benchmark::DoNotOptimize(browser::Allowed(ad, link, "", action, ""));
  }
  st.counters["decisions/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Allowed)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_AllowedBySiteRule(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  browser::AdControl ad{f.rs.get(), f.state, f.desk.clock(), nullptr};
  long i = 0;
  for (auto _ : st) {
    std::string action;
    std::string link = "http://www.busy.example/ad" + std::to_string(i++ % 1000) + ".htm";
    benchmark::DoNotOptimize(browser::Allowed(ad, link, "www.busy.example", action, ""));
  }
  st.counters["decisions/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllowedBySiteRule)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_WalkBaseline(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    f.rs->Filter("");
    long n = 0;
    for (f.rs->MoveFirst(); !f.rs->Eof(); f.rs->MoveNext()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkBaseline)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
