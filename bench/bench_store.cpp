// The cost of the record store's lookups: a Filter for one site's user rules plus a walk over the
// selection, on an adcontrol document of 300 learned and 1,000 user rules, against a plain walk
// over the same records that reads each record's fields directly (the baseline). The ratios are
// printed after the table.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "store/XPathQuote.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace {

using namespace vornex;

constexpr int kLearned = 300;
constexpr int kUser = 1000;
constexpr int kSites = 100;
const std::string kSite = "site42.example";

std::string rule(const std::string& link, const std::string& site, bool learned) {
  return "\t<links>\n\t\t<link>" + link + "</link>\n\t\t<type>PopUp</type>\n\t\t<site>" + site +
         "</site>\n\t\t<count>1</count>\n\t\t<add_time>10/1/2026 9:15:00 AM</add_time>\n\t\t<auto_added>" +
         (learned ? "Yes" : "") + "</auto_added>\n\t\t<action>Block</action>\n\t\t<all_links>0</all_links>\n"
         "\t\t<password/>\n\t\t<annoyance/>\n\t\t<temp>Yes</temp>\n\t</links>\n";
}

// Learned rules first (newest first, as they are kept), then the user rules, sites interleaved.
std::string rulesDocument() {
  std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
  for (int i = 0; i < kLearned; ++i) {
    std::string site = "site" + std::to_string(i % kSites) + ".example";
    xml += rule(site + "/popup" + std::to_string(i) + ".html", site, true);
  }
  for (int i = 0; i < kUser; ++i) {
    std::string site = "site" + std::to_string(i % kSites) + ".example";
    xml += rule(site + "/page" + std::to_string(i) + ".html", site, false);
  }
  return xml + "</adcontrol>\n";
}

struct Fixture {
  sim::SimDesktop desk;
  store::clsXMLCol col{store::StoreContext{desk.files(), desk.folders(), 2, "bench"}};
  Fixture() {
    store::clsXMLdom& d = col.Open("adcontrol", false);
    store::XmlDocPtr doc = store::ParseXml(rulesDocument());
    d.LoadDocument(doc.get());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Baseline: every record visited directly, its fields read and compared in C++.
void BM_PlainWalkForSite(benchmark::State& state) {
  xmlDoc* doc = fixture().col.GetXMLDoc("adcontrol")->Document();
  for (auto _ : state) {
    std::size_t found = 0;
    xmlNode* root = xmlDocGetRootElement(doc);
    for (xmlNode* rec = root->children; rec != nullptr; rec = rec->next) {
      if (rec->type != XML_ELEMENT_NODE) continue;
      if (store::NodeText(store::FirstElementChild(rec, "site")) != kSite) continue;
      if (!store::NodeText(store::FirstElementChild(rec, "auto_added")).empty()) continue;
      found += store::NodeText(store::FirstElementChild(rec, "link")).size();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (kLearned + kUser));
}
BENCHMARK(BM_PlainWalkForSite)->Unit(benchmark::kMicrosecond);

// What a decision does: filter one site's user rules, then walk the selection.
void BM_FilterAndWalkForSite(benchmark::State& state) {
  store::clsXMLrecordset rs(fixture().col);
  rs.Source("adcontrol");
  const std::string filter = "site=" + store::XPathLiteral(kSite) + " and auto_added = ''";
  for (auto _ : state) {
    std::size_t found = 0;
    rs.Filter(filter);
    for (; !rs.Eof(); rs.MoveNext()) found += rs.GetField("link").size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (kLearned + kUser));
}
BENCHMARK(BM_FilterAndWalkForSite)->Unit(benchmark::kMicrosecond);

// Baseline for a whole-list walk: every record's link read directly.
void BM_PlainWalkAll(benchmark::State& state) {
  xmlDoc* doc = fixture().col.GetXMLDoc("adcontrol")->Document();
  for (auto _ : state) {
    std::size_t found = 0;
    xmlNode* root = xmlDocGetRootElement(doc);
    for (xmlNode* rec = root->children; rec != nullptr; rec = rec->next)
      if (rec->type == XML_ELEMENT_NODE) found += store::NodeText(store::FirstElementChild(rec, "link")).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (kLearned + kUser));
}
BENCHMARK(BM_PlainWalkAll)->Unit(benchmark::kMicrosecond);

// The same through the recordset: an empty filter, then MoveNext and GetField over every record.
void BM_FilterAndWalkAll(benchmark::State& state) {
  store::clsXMLrecordset rs(fixture().col);
  rs.Source("adcontrol");
  for (auto _ : state) {
    std::size_t found = 0;
    rs.Filter("");
    for (; !rs.Eof(); rs.MoveNext()) found += rs.GetField("link").size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (kLearned + kUser));
}
BENCHMARK(BM_FilterAndWalkAll)->Unit(benchmark::kMicrosecond);

}  // namespace

using vornex::bench::printRatio;
using vornex::bench::RatioReporter;

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter, "BM_FilterAndWalkForSite", "BM_PlainWalkForSite");
  printRatio(reporter, "BM_FilterAndWalkAll", "BM_PlainWalkAll");
  benchmark::Shutdown();
  return 0;
}
