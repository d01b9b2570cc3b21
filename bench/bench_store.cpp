// The cost of the record store's lookups: a Filter for one site's user rules plus a walk over the
// selection, on an adcontrol document of 300 learned and 1,000 user rules, against a plain walk
// over the same records that reads each record's fields directly (the baseline).
//
// Then how the store's changes grow with the document, at 2,500 to 20,000 records (each size
// twice the one before, so linear growth shows as a ratio of 2):
// - a pass of SetField over every record while another recordset holds them all;
// - 1,000 AddNew with three SetField each while a selection holds every record;
// - trimming a tenth of the records with MoveLast and Delete.
// The ratios are printed after the table; the index's memory against the document's is printed
// before it.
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
         (learned ? "Yes" : "") +
         "</auto_added>\n\t\t<action>Block</action>\n\t\t<all_links>0</all_links>\n"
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
    store::XmlDocPtr doc = store::parseXml(rulesDocument());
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
      if (store::nodeText(store::firstElementChild(rec, "site")) != kSite) continue;
      if (!store::nodeText(store::firstElementChild(rec, "auto_added")).empty()) continue;
      found += store::nodeText(store::firstElementChild(rec, "link")).size();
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
  const std::string filter = "site=" + store::xpathLiteral(kSite) + " and auto_added = ''";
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
      if (rec->type == XML_ELEMENT_NODE) found += store::nodeText(store::firstElementChild(rec, "link")).size();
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

// A fresh copy of a document of n records (learned and user rules in the proportions above) for
// each timed run.
struct Growth {
  sim::SimDesktop desk;
  store::clsXMLCol col{store::StoreContext{desk.files(), desk.folders(), 2, "bench"}};
  store::XmlDocPtr base;
  explicit Growth(int n) {
    col.Open("adcontrol", false);
    std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
    for (int i = 0; i < n; ++i) {
      std::string site = "site" + std::to_string(i % kSites) + ".example";
      xml += rule(site + "/page" + std::to_string(i) + ".html", site, i % 4 == 0);
    }
    base = store::parseXml(xml + "</adcontrol>\n");
  }
  void reset() { col.GetXMLDoc("adcontrol")->LoadDocument(base.get()); }
};

void BM_SetFieldPassWhileHeld(benchmark::State& state) {
  Growth g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    g.reset();
    store::clsXMLrecordset holder(g.col), rs(g.col);
    holder.Source("adcontrol");
    rs.Source("adcontrol");
    holder.Filter("");
    rs.Filter("temp='No' and site='site1.example'");  // temp and site are indexed from here on
    rs.Filter("");
    state.ResumeTiming();
    int i = 0;
    for (; !rs.Eof(); rs.MoveNext()) rs.SetField("temp", ++i % 2 ? "No" : "Yes");
  }
}
BENCHMARK(BM_SetFieldPassWhileHeld)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AddNewWhileHeld(benchmark::State& state) {
  Growth g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    g.reset();
    store::clsXMLrecordset rs(g.col);
    rs.Source("adcontrol");
    rs.Filter("site='site1.example' and auto_added='Yes'");
    rs.Filter("");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      rs.AddNew("link", "new" + std::to_string(i) + ".example/");
      rs.SetField("site", "new.example");
      rs.SetField("auto_added", "Yes");
      rs.SetField("count", "1");
    }
  }
}
BENCHMARK(BM_AddNewWhileHeld)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_TrimATenth(benchmark::State& state) {
  Growth g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    g.reset();
    store::clsXMLrecordset rs(g.col);
    rs.Source("adcontrol");
    rs.Filter("");
    const int n = rs.RecordCount();
    state.ResumeTiming();
    for (int i = 0; i < n / 10; ++i) {
      rs.MoveLast();
      rs.Delete();
    }
  }
}
BENCHMARK(BM_TrimATenth)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The index's memory beside the document's: every field a decision filters by indexed.
void printIndexMemory() {
  Growth g(kLearned + kUser);
  g.reset();
  store::clsXMLrecordset rs(g.col);
  rs.Source("adcontrol");
  rs.Filter("site='x' and link='y' and type='PopUp' and annoyance='' and all_links='-1' and not(auto_added='Yes')");
  const std::size_t index = g.col.GetXMLDoc("adcontrol")->Live()->indexBytes();
  const std::size_t text = store::xmlText(g.col.GetXMLDoc("adcontrol")->Document()).size();
  std::printf(
      "index of %d records, six fields indexed: %zu bytes, %.1f%% of the file's %zu bytes "
      "(the document in memory takes several times its file)\n",
      kLearned + kUser, index, 100.0 * static_cast<double>(index) / static_cast<double>(text), text);
}

}  // namespace

using vornex::bench::printRatio;
using vornex::bench::RatioReporter;

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  printIndexMemory();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter, "BM_FilterAndWalkForSite", "BM_PlainWalkForSite");
  printRatio(reporter, "BM_FilterAndWalkAll", "BM_PlainWalkAll");
  for (const char* b : {"BM_SetFieldPassWhileHeld", "BM_AddNewWhileHeld", "BM_TrimATenth"}) {
    const char* sizes[] = {"/2500", "/5000", "/10000", "/20000"};
    for (int i = 1; i < 4; ++i)
      printRatio(reporter, std::string(b) + sizes[i], std::string(b) + sizes[i - 1],
                 "(twice the records; linear: at most 2.2)");
  }
  benchmark::Shutdown();
  return 0;
}
