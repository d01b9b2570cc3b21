// The ad-control decision with its filters answered by the record index, against the same
// decision with every filter evaluated by libxml2's XPath. Two stores open one random rule list
// (user rules of several sites with patterns, all-links and site rules, and learned rules); the
// same random sequence of decisions (repeated links, parent domains, index-form types, actions to
// learn or none, pop-ups that refresh the notifier) runs in both, long enough that the learned
// rules pass their cap of 300 many times. After every decision both must agree on everything a
// caller sees: the result and the action handed back, the recordset's filter, position and current
// record and the notifier's refreshes and listed lines after every decision, and the whole
// document's text every tenth.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "browser/basIE_Allowed.h"
#include "notifier/INotifierRefresh.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {
namespace {

// Lists the pending learned pop-up rules as shown and leaves the recordset unfiltered, as the
// notifier's refresh does.
class ListingNotifier : public notifier::INotifierRefresh {
 public:
  explicit ListingNotifier(store::clsXMLrecordset& rs) : rs_(rs) {}
  void RefreshNotifier() override {
    ++refreshes;
    rs_.Filter("auto_added='Yes' and temp='' and type='PopUp'");
    for (rs_.MoveFirst(); !rs_.Eof(); rs_.MoveNext()) {
      shown.push_back(rs_.GetField("link"));
      rs_.SetField("temp", "Yes");
    }
    rs_.Filter("");
  }
  int refreshes = 0;
  std::vector<std::string> shown;

 private:
  store::clsXMLrecordset& rs_;
};

struct World {
  World(sim::SimDesktop& desk, bool indexed) {
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rs = std::make_unique<store::clsXMLrecordset>(*col);
    rs->UseIndex(indexed);
    rs->Source("adcontrol");
    rs->Filter("");
    notifier = std::make_unique<ListingNotifier>(*rs);
  }
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rs;
  std::unique_ptr<ListingNotifier> notifier;
};

class Random {
 public:
  explicit Random(unsigned seed) : gen_(seed) {}
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  std::mt19937 gen_;
};

const std::vector<std::string> kHosts = {"www.news.example", "ads.news.example", "news.example", "other.test",
                                         "192.168.0.1"};
const std::vector<std::string> kPaths = {"/", "/ad.html", "/banner.gif", "/x/banner", "/index.html", "/pop"};
const std::vector<std::string> kTypes = {"PopUp", "Flash", "Float", "Timer", "WebBug", "All"};
const std::vector<std::string> kActions = {"Allow", "Block", "Keep"};

std::string rule(Random& r) {
  const std::string host = r.pick(kHosts);
  std::string link = host + r.pick(kPaths);
  std::string annoyance;
  switch (r.below(6)) {
    case 0: link = "*banner*"; break;
    case 1: link = host + "/ban*"; break;
    case 2: link = "*banner"; break;
    case 3: annoyance = r.below(2) == 0 ? "*swf*" : "http://media.ads.example/b1.swf"; break;
    default: break;
  }
  const bool learned = r.below(4) == 0;
  const std::string site = r.below(3) == 0 ? "news.example" : host;
  return "\t<links><link>" + link + "</link><type>" + r.pick(kTypes) + "</type><site>" + site + "</site><count>" +
         std::to_string(r.below(5)) + "</count><add_time></add_time><auto_added>" + (learned ? "Yes" : "") +
         "</auto_added><action>" + r.pick(kActions) + "</action><all_links>" + (r.below(8) == 0 ? "-1" : "0") +
         "</all_links><password></password><annoyance>" + annoyance + "</annoyance><temp></temp></links>\n";
}

void writeRules(sim::SimDesktop& desk, Random& r) {
  std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
  for (int i = 0, n = 20 + r.below(60); i < n; ++i) xml += rule(r);
  xml += "</adcontrol>\n";
  std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
  ASSERT_TRUE(desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false));
}

class AllowedDifferential : public ::testing::TestWithParam<unsigned> {};

TEST_P(AllowedDifferential, TheIndexDecidesAndRecordsExactlyAsXPath) {
  sim::SimDesktop desk;
  state::AppState state;
  state::fillAnnoyanceTable(state);
  Random r(GetParam());
  writeRules(desk, r);
  World indexed(desk, true), xpath(desk, false);

  const std::vector<std::string> details = {"http://media.ads.example/b1.swf", "http://media.ads.example/b2.swf",
                                            "settimeout('x()',5000)", "float3", "banner"};
  constexpr int kSteps = 500;
  for (int step = 0; step < kSteps; ++step) {
    const std::string host = r.pick(kHosts);
    std::string link = r.below(10) == 0 ? "idontknow" : "http://" + host + r.pick(kPaths);
    // Many different links, so that the learned rules keep passing their cap.
    if (r.below(2) == 0) link += "?n=" + std::to_string(r.below(400));
    const std::string site = r.below(4) == 0 ? std::string() : r.pick(kHosts);
    std::string type;
    switch (r.below(4)) {
      case 0: break;
      case 1: type = r.pick(kTypes); break;
      default: type = std::to_string(r.below(8)) + "^" + r.pick(details); break;
    }
    const std::string actionIn = r.below(5) == 0 ? std::string() : (r.below(3) == 0 ? "Allow" : "Block");

    std::string actionA = actionIn, actionB = actionIn;
    AdControl a{indexed.rs.get(), state, desk.clock(), indexed.notifier.get()};
    AdControl b{xpath.rs.get(), state, desk.clock(), xpath.notifier.get()};
    const std::int32_t resultA = Allowed(a, link, site, actionA, type);
    const std::int32_t resultB = Allowed(b, link, site, actionB, type);
    SCOPED_TRACE("step " + std::to_string(step) + ": Allowed(" + link + ", " + site + ", " + actionIn + ", " + type +
                 ")");
    ASSERT_EQ(resultA, resultB);
    ASSERT_EQ(actionA, actionB);
    ASSERT_EQ(indexed.rs->Filter(), xpath.rs->Filter());
    ASSERT_EQ(indexed.rs->Position(), xpath.rs->Position());
    ASSERT_EQ(indexed.rs->Eof(), xpath.rs->Eof());
    ASSERT_EQ(indexed.rs->Current() ? store::nodeXml(indexed.rs->Current()) : std::string(),
              xpath.rs->Current() ? store::nodeXml(xpath.rs->Current()) : std::string());
    ASSERT_EQ(indexed.notifier->refreshes, xpath.notifier->refreshes);
    ASSERT_EQ(indexed.notifier->shown, xpath.notifier->shown);
    // The whole text now and then (writing it out costs more than the decision).
    if (step % 10 == 0 || step == kSteps - 1) {
      ASSERT_EQ(store::xmlText(indexed.col->GetXMLDoc("adcontrol")->Document()),
                store::xmlText(xpath.col->GetXMLDoc("adcontrol")->Document()));
    }
    if (r.below(50) == 0) desk.clock().advanceBy(61000);
  }
  // The sequence learned past the cap: the oldest learned rules went.
  store::clsXMLrecordset learned(*indexed.col);
  learned.Source("adcontrol");
  learned.Filter("auto_added='Yes'");
  EXPECT_EQ(learned.RecordCount(), kMaxLearnedRules);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AllowedDifferential, ::testing::Range(1u, 4u));

}  // namespace
}  // namespace vornex::browser
