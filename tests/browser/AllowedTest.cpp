/*
 * Tests the Allowed decision over ad-control rules kept in an XML document, and the address
 * helpers it relies on. Each test writes an adcontrol file into a simulated desktop's app-data
 * folder, opens it through a collection and a recordset, then calls Allowed with an AdControl
 * built from that recordset, the app state, the simulated clock and a counting notifier.
 * Afterwards it reads the document back through fresh filtered recordsets. It checks the returned
 * code, the action handed back, the refreshes asked for, the user rules' count and add_time, and
 * the single learned rule (auto_added = Yes) placed at the front. A parameterised table covers
 * matching and learning; separate tests cover repeat decisions, the 300-rule cap, cutting,
 * character cleanup and a null recordset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/basAddress.h"
#include "browser/basIE_Allowed.h"
#include "doubles/Notifier.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {
namespace {

// One user rule, as the configuration pages store it (auto_added empty).
struct Rule {
  // allLinks "0" leaves the rule tied to its own link; the AllLinksRule case shows "-1" making it
  // match any link of its site and type. An empty count marks a rule that has never decided, and
  // the table expects such a rule to keep an empty add_time.
  std::string link, type, site, action, allLinks = "0", annoyance = "", count = "";
};

// Fields are concatenated without any escaping, so callers pass only values free of XML markup
// characters. learned = true writes Yes into auto_added, which is how tests seed learned rules
// that the fixture's learned() filter later selects.
std::string ruleXml(const Rule& r, bool learned = false) {
  return "\t<links><link>" + r.link + "</link><type>" + r.type + "</type><site>" + r.site + "</site><count>" + r.count +
         "</count><add_time></add_time><auto_added>" + (learned ? "Yes" : "") + "</auto_added><action>" + r.action +
         "</action><all_links>" + r.allLinks + "</all_links><password></password><annoyance>" + r.annoyance +
         "</annoyance><temp></temp></links>\n";
}

// Each test gets a fresh simulated desktop, so the file written by open() starts from an empty
// folder.
class AllowedTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  state::AppState state;
  doubles::Notifier notifier{{}};  // counts the refreshes a decision asks for
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rs;

  // Fills the table that maps the number before ^ in a type to a kind; the cases below expect
  // index 3 to give Timer and index 9 to give no kind.
  AllowedTest() { state::fillAnnoyanceTable(state); }

  // Opens the store with an adcontrol file holding exactly these records.
  void open(const std::vector<Rule>& rules, const std::string& extraRecords = "") {
    // Uses the same folder arguments as the StoreContext below, which also carries the prefix jo,
    // so the file written here is the one OpenAll reads.
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    // extraRecords goes before the user rules, so seeded learned rules sit first in the document
    // as Allowed would place them.
    std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n" + extraRecords;
    for (const auto& r : rules) xml += ruleXml(r);
    xml += "</adcontrol>\n";
    // ASSERT_TRUE in a void function returns early on failure, leaving col and rs as they were.
    ASSERT_TRUE(desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false));
    // A new collection replaces any earlier one, so a test that calls open() more than once starts
    // each pass from the file just written.
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rs = std::make_unique<store::clsXMLrecordset>(*col);
    rs->Source("adcontrol");
    // An empty filter selects every record, so Allowed sees user and learned rules alike and must
    // tell them apart itself.
    rs->Filter("");
  }

  // Builds a fresh AdControl for each call so every decision sees the current recordset and state;
  // action is passed by reference and may be overwritten with the deciding rule's action.
  std::int32_t decide(const std::string& link, const std::string& site, std::string& action, const std::string& type) {
    AdControl ad{rs.get(), state, desk.clock(), &notifier};
    return Allowed(ad, link, site, action, type);
  }

  // Fields of the records a filter selects, in document order.
  std::vector<std::string> field(const std::string& filter, const std::string& name) {
    // A separate recordset over the same collection, so reading results never moves the position
    // of rs.
    store::clsXMLrecordset look(*col);
    look.Source("adcontrol");
    look.Filter(filter);
    std::vector<std::string> out;
    // Walks from MoveFirst until Eof, giving the field values in document order; an unmatched
    // filter yields an empty vector.
    for (look.MoveFirst(); !look.Eof(); look.MoveNext()) out.push_back(look.GetField(name));
    return out;
  }
  // Selects only records marked as learned.
  std::vector<std::string> learned(const std::string& name) { return field("auto_added='Yes'", name); }
  // at(0) throws if the document has no records, which fails the calling test instead of reading
  // past the end.
  std::string firstRecord(const std::string& name) { return field("", name).at(0); }
};

// One row of the decision table: the rules to store, the call's inputs, and everything Allowed is
// expected to leave behind.
struct DecisionCase {
  const char* name;
  std::vector<Rule> rules;
  const char* link;
  const char* site;
  const char* actionIn;
  const char* type;
  // Copied into state before the call; the tests below expect class 1 to cut learned links and
  // details to 100 characters and class 2 to keep them whole.
  int platformClass;
  // One of kNoRule, kBlockedByRule, kAllowedByRule or kMatchedWithoutAction.
  std::int32_t result;
  // The rows show the caller's action taken from the deciding rule when that rule is found by site
  // or pattern, as in SiteRuleOfParentDomainBlocks turning "" into Block, while an exact rule for
  // the given site leaves it untouched, as ExactBlockRule keeps "".
  const char* actionOut;
  // The learned rule written first in the document, or "" when nothing is learned.
  const char* learnedLink;
  const char* learnedSite;
  const char* learnedType;
  const char* learnedAnnoyance;
  const char* learnedAction;
  // Refreshes the notifier counted; every row expecting one or more has a PopUp type, while the
  // Timer and Flash rows expect none even when a rule is counted.
  int refreshes;
  // The user rules' counts afterwards, in document order: shows which rule decided.
  std::vector<std::string> userCounts = {};
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

// Combines the fixture with the table's parameter so each row runs the same body.
class DecisionTable : public AllowedTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTable, DecidesRecordsAndLearns) {
  const DecisionCase& c = GetParam();
  // Set before open() so the state is in place for the whole decision.
  state.platformClass = c.platformClass;
  open(c.rules);
  std::string action = c.actionIn;
  EXPECT_EQ(decide(c.link, c.site, action, c.type), c.result);
  EXPECT_EQ(action, c.actionOut);
  EXPECT_EQ(notifier.refreshes, c.refreshes);
  // Reads the counts of every record not marked as learned, which includes rules lacking the
  // marker altogether.
  auto counts = field("not(auto_added='Yes')", "count");
  std::vector<std::string> wantCounts = c.userCounts;
  // A list with no record regains the default first rule when it is opened; it never decides here.
  if (wantCounts.empty()) wantCounts.assign(c.rules.empty() ? 1 : c.rules.size(), "");
  EXPECT_EQ(counts, wantCounts);
  auto stamps = field("not(auto_added='Yes')", "add_time");
  // Stops at the shorter list so a record missing one field cannot index past the end.
  for (std::size_t i = 0; i < counts.size() && i < stamps.size(); ++i)
    EXPECT_EQ(stamps[i], counts[i].empty() ? "" : "1/15/2026 9:00:00 AM") << "user rule " << i;
  auto links = learned("link");
  if (std::string(c.learnedLink).empty()) {
    // The streamed message is only built when the expectation fails, so front() is called only
    // when the list is non-empty.
    EXPECT_TRUE(links.empty()) << "learned " << links.front();
    return;
  }
  // ASSERT rather than EXPECT so the [0] reads below never run on an empty list.
  ASSERT_EQ(links.size(), 1u);
  // Learning inserts ahead of every user rule, so the first record of the whole document must be
  // the learned one.
  EXPECT_EQ(firstRecord("auto_added"), "Yes") << "the learned rule comes first";
  EXPECT_EQ(links[0], c.learnedLink);
  EXPECT_EQ(learned("site")[0], c.learnedSite);
  EXPECT_EQ(learned("type")[0], c.learnedType);
  EXPECT_EQ(learned("annoyance")[0], c.learnedAnnoyance);
  EXPECT_EQ(learned("action")[0], c.learnedAction);
  // A newly learned rule starts at count 1 with an empty temp and the current stamp.
  EXPECT_EQ(learned("count")[0], "1");
  EXPECT_EQ(learned("temp")[0], "");
  EXPECT_EQ(learned("add_time")[0], "1/15/2026 9:00:00 AM");
}

// 140 letters plus the 10 characters of ".x.y/p.htm" make 150, so a 100-character cut is visible.
const std::string kLong150 = std::string(140, 'a') + ".x.y/p.htm";

INSTANTIATE_TEST_SUITE_P(
    Allowed, DecisionTable,
    ::testing::Values(
        DecisionCase{"NoHostAnywhere", {}, "http://", "", "Block", "", 2, kNoRule, "Block", "", "", "", "", "", 0},
        DecisionCase{"IdontknowTakesTheSite",
                     {},
                     "idontknow",
                     "w.x.y",
                     "Block",
                     "",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     1},
        DecisionCase{"CallerActionLearnedWithoutRule",
                     {},
                     "http://w.x.y/pop.htm",
                     "w.x.y",
                     "Block",
                     "",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/pop.htm",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     1},
        DecisionCase{"NoActionNoRuleLearnsNothing",
                     {},
                     "http://w.x.y/pop.htm",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"AnnoyanceIndexForm",
                     {},
                     "http://w.x.y/",
                     "w.x.y",
                     "Block",
                     "3^SetTimeout('x()',1000)",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/",
                     "w.x.y",
                     "Timer",
                     "settimeout(~x()~,1000)",
                     "Block",
                     0},
        DecisionCase{"NonNumericIndexIsPopUp",
                     {},
                     "http://w.x.y/",
                     "w.x.y",
                     "Block",
                     "x^Detail",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/",
                     "w.x.y",
                     "PopUp",
                     "detail",
                     "Block",
                     1},
        DecisionCase{
            "AboutPages", {}, "about:blank", "about:blank", "Block", "", 2, kNoRule, "Block", "", "", "", "", "", 0},
        DecisionCase{"SiteRuleOfParentDomainBlocks",
                     {{"x.y", "All", "x.y", "Block"}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kBlockedByRule,
                     "Block",
                     "w.x.y/ad.html",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     2,
                     {"1"}},
        DecisionCase{"SiteRuleOfFullHostAllows",
                     {{"w.x.y", "All", "w.x.y", "Allow"}, {"x.y", "All", "x.y", "Block"}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "",
                     "Flash",
                     2,
                     kAllowedByRule,
                     "Allow",
                     "w.x.y/ad.html",
                     "w.x.y",
                     "Flash",
                     "",
                     "Allow",
                     0,
                     {"1", ""}},
        DecisionCase{"ExactRuleAllowsAndLearnsNothing",
                     {{"w.x.y/ad.html", "PopUp", "w.x.y", "Allow"}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "Block",
                     "",
                     2,
                     kAllowedByRule,
                     "Block",
                     "",
                     "",
                     "",
                     "",
                     "",
                     1,
                     {"1"}},
        DecisionCase{"ExactBlockRule",
                     {{"w.x.y/ad.html", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kBlockedByRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     1,
                     {"1"}},
        DecisionCase{"ExactRuleWithoutPlainActionAllows",
                     {{"w.x.y/ad.html", "PopUp", "w.x.y", ""}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "Block",
                     "",
                     2,
                     kAllowedByRule,
                     "Block",
                     "",
                     "",
                     "",
                     "",
                     "",
                     1,
                     {"1"}},
        DecisionCase{"ParentDomainExactRule",
                     {{"w.x.y/ad.html", "PopUp", "x.y", "Allow"}},
                     "http://w.x.y/ad.html",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kAllowedByRule,
                     "Allow",
                     "w.x.y/ad.html",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Allow",
                     2,
                     {"1"}},
        DecisionCase{"LinkPatternContains",
                     {{"*banner*", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/big-banner-2.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kBlockedByRule,
                     "Block",
                     "w.x.y/big-banner-2.gif",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     2,
                     {"1"}},
        DecisionCase{"LinkPatternBeginsWith",
                     {{"w.x.y/banner*", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kBlockedByRule,
                     "Block",
                     "w.x.y/banner.gif",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     2,
                     {"1"}},
        DecisionCase{"LinkPatternBeginsWithMisses",
                     {{"banner*", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"LinkPatternEndsWith",
                     {{"ban*ner.gif", "PopUp", "w.x.y", "Allow"}},
                     "http://w.x.y/big/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kAllowedByRule,
                     "Allow",
                     "w.x.y/big/banner.gif",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Allow",
                     2,
                     {"1"}},
        DecisionCase{"LinkPatternIsCaseSensitive",
                     {{"*Banner*", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"LinkWithoutDotNeverMatchesAPattern",
                     {{"*banner*", "PopUp", "w.x.y", "Block"}},
                     "banner",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"AnnoyancePattern",
                     {{"w.x.y/", "Timer", "w.x.y", "Block", "0", "*settimeout*"}},
                     "http://w.x.y/",
                     "w.x.y",
                     "",
                     "3^setTimeout(go,5)",
                     2,
                     kBlockedByRule,
                     "Block",
                     "w.x.y/",
                     "w.x.y",
                     "Timer",
                     "settimeout(go,5)",
                     "Block",
                     0,
                     {"1"}},
        DecisionCase{"AllLinksRule",
                     {{"w.x.y/anything", "PopUp", "w.x.y", "Allow", "-1"}},
                     "http://w.x.y/other.htm",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kAllowedByRule,
                     "Allow",
                     "w.x.y/other.htm",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Allow",
                     2,
                     {"1"}},
        DecisionCase{"AllLinksRuleOfOtherTypeDoesNotDecide",
                     {{"w.x.y/anything", "Flash", "w.x.y", "Allow", "-1"}},
                     "http://w.x.y/other.htm",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"PatternRuleWithoutPlainAction",
                     {{"*banner*", "PopUp", "w.x.y", "Ask"}},
                     "http://w.x.y/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kMatchedWithoutAction,
                     "Ask",
                     "w.x.y/banner.gif",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Ask",
                     2,
                     {"1"}},
        DecisionCase{"LinkPatternEndsWithLeadingStar",
                     {{"*banner.gif", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/a/top-banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kBlockedByRule,
                     "Block",
                     "w.x.y/a/top-banner.gif",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     2,
                     {"1"}},
        DecisionCase{"LeadingStarMissesWhenNotAtTheEnd",
                     {{"*banner", "PopUp", "w.x.y", "Block"}},
                     "http://w.x.y/banner.gif",
                     "w.x.y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"IndexPrefixReadAsLeadingNumber",
                     {},
                     "http://w.x.y/",
                     "w.x.y",
                     "Block",
                     "3x^go()",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/",
                     "w.x.y",
                     "Timer",
                     "go()",
                     "Block",
                     0},
        DecisionCase{"IndexOutsideTheTableNamesNoKind",
                     {},
                     "http://w.x.y/",
                     "w.x.y",
                     "Block",
                     "9^go()",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/",
                     "w.x.y",
                     "",
                     "go()",
                     "Block",
                     0},
        // The parent domain keeps the letter case the site was given in, so a lower-case parent rule misses.
        DecisionCase{"ParentDomainKeepsTheSitesCase",
                     {{"w.x.y/ad.html", "PopUp", "x.y", "Block"}},
                     "http://w.x.y/ad.html",
                     "W.X.Y",
                     "",
                     "",
                     2,
                     kNoRule,
                     "",
                     "",
                     "",
                     "",
                     "",
                     "",
                     0},
        DecisionCase{"ApostrophesAndStarsBecomeTildes",
                     {},
                     "http://w.x.y/it's*.htm",
                     "w.x.y",
                     "Block",
                     "",
                     2,
                     kNoRule,
                     "Block",
                     "w.x.y/it~s~.htm",
                     "w.x.y",
                     "PopUp",
                     "",
                     "Block",
                     1}),
    [](const ::testing::TestParamInfo<DecisionCase>& p) { return std::string(p.param.name); });

// Reopens an empty list on each pass, so at(0) is the link learned in that pass: all 150
// characters under class 2, the first 100 under class 1.
TEST_F(AllowedTest, LongLinksAreCutOnlyOnOlderSystems) {
  std::string link = "http://" + kLong150;
  for (int cls : {1, 2}) {
    state.platformClass = cls;
    open({});
    std::string action = "Block";
    decide(link, "x.y", action, "");
    std::string want = cls == 2 ? kLong150 : kLong150.substr(0, 100);
    EXPECT_EQ(learned("link").at(0), want) << "class " << cls;
  }
}

// Two blocks by the same site rule one minute apart: the learned rule for the link is updated
// rather than duplicated, and both it and the user rule end at count 2.
TEST_F(AllowedTest, SecondDecisionCarriesTheCountAndStampsTheRule) {
  open({{"x.y", "All", "x.y", "Block"}});
  for (int i = 1; i <= 2; ++i) {
    std::string action;
    EXPECT_EQ(decide("http://w.x.y/ad.html", "w.x.y", action, ""), kBlockedByRule);
    // Advances after each decision, so the second decision runs 60000 ms after the first and its
    // stamp, one minute later, replaces the first one.
    desk.loop().advance(60000);
  }
  EXPECT_EQ(learned("link"), (std::vector<std::string>{"w.x.y/ad.html"}));
  EXPECT_EQ(learned("count"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(learned("add_time"), (std::vector<std::string>{"1/15/2026 9:01:00 AM"}));
  EXPECT_EQ(field("site='x.y' and type='All'", "count"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(field("site='x.y' and type='All'", "add_time"), (std::vector<std::string>{"1/15/2026 9:01:00 AM"}));
}

TEST_F(AllowedTest, ExactRuleCountsAndStamps) {
  // The rule starts at count 4 with no stamp; matching adds one and stamps it.
  open({{"w.x.y/ad.html", "PopUp", "w.x.y", "Allow", "0", "", "4"}});
  std::string action = "Block";
  EXPECT_EQ(decide("http://w.x.y/ad.html", "w.x.y", action, ""), kAllowedByRule);
  EXPECT_EQ(field("", "count"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(field("", "add_time"), (std::vector<std::string>{"1/15/2026 9:00:00 AM"}));
}

// Seeds 300 learned rules with open()'s extraRecords, so the document already holds the cap before
// the new link is learned.
TEST_F(AllowedTest, LearnedRulesAreCappedAt300OldestFirst) {
  std::string records;
  for (int i = 0; i < 300; ++i)
    records += ruleXml({"old" + std::to_string(i) + ".x.y/", "PopUp", "old.x.y", "Block", "0", "", "1"}, true);
  open({}, records);
  std::string action = "Block";
  decide("http://w.x.y/new.htm", "w.x.y", action, "");
  auto links = learned("link");
  ASSERT_EQ(links.size(), 300u);
  // The new link goes to the front and the record last in the document is removed, keeping exactly
  // 300.
  EXPECT_EQ(links.front(), "w.x.y/new.htm");
  EXPECT_EQ(links.back(), "old298.x.y/");  // old299, the last in the document, went
}

TEST_F(AllowedTest, UserRuleWithoutMarkerStillDecidesAndSurvives) {
  // A hand-edited rule with no auto_added element at all, behind a complete record (loading adds
  // missing fields to the first record only, so this one really lacks the marker).
  open({});
  std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
  std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n" +
                    ruleXml({"other.example/", "PopUp", "other.example", "Allow"}) +
                    "\t<links><link>w.x.y/ad.html</link><type>PopUp</type><site>w.x.y</site><count>4</count>"
                    "<action>Block</action><annoyance></annoyance></links>\n</adcontrol>\n";
  ASSERT_TRUE(desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false));
  // Reopening just the adcontrol document reloads the file written over the one open() made, and
  // Source is set again so rs reads the reloaded records.
  col->Open("adcontrol", false);
  rs->Source("adcontrol");
  // The bare auto_added filter selects records that have the element at all, so zero matches
  // proves the marker is absent.
  ASSERT_EQ(field("link='w.x.y/ad.html' and auto_added", "link").size(), 0u) << "the record must lack the marker";
  std::string action = "Block";
  EXPECT_EQ(decide("http://w.x.y/ad.html", "w.x.y", action, ""), kBlockedByRule);
  // Both records are still user rules in their original order, so nothing was replaced or moved.
  EXPECT_EQ(field("not(auto_added='Yes')", "link"), (std::vector<std::string>{"other.example/", "w.x.y/ad.html"}));
  // It decided as an exact rule (counted), and learning did not take it for a learned rule to replace.
  EXPECT_EQ(field("link='w.x.y/ad.html' and not(auto_added='Yes')", "count"), (std::vector<std::string>{"5"}));
  EXPECT_TRUE(learned("link").empty());
}

// a.htm then b.htm are each learned at the front; the second a.htm moves the existing record
// forward and raises its count rather than adding another.
TEST_F(AllowedTest, RepeatedPopUpMovesToTheFront) {
  open({});
  for (const char* link : {"http://w.x.y/a.htm", "http://w.x.y/b.htm", "http://w.x.y/a.htm"}) {
    std::string action = "Block";
    decide(link, "w.x.y", action, "");
  }
  EXPECT_EQ(learned("link"), (std::vector<std::string>{"w.x.y/a.htm", "w.x.y/b.htm"}));
  EXPECT_EQ(learned("count"), (std::vector<std::string>{"2", "1"}));
}

TEST_F(AllowedTest, OlderSystemsCutTheDetailAtCharactersNotBytes) {
  state.platformClass = 1;
  open({});
  // 99 letters, then a two-byte letter that a byte cut would split.
  std::string detail = std::string(99, 'a') + "\xc3\xa9" + "zzz";
  std::string action = "Block";
  decide("http://w.x.y/", "w.x.y", action, "3^" + detail);
  // 99 letters plus the two-byte letter make 100 characters but 101 bytes, so the cut keeps that
  // letter whole and drops the zzz.
  EXPECT_EQ(learned("annoyance").at(0), std::string(99, 'a') + "\xc3\xa9");
  // The document still saves and reads back.
  ASSERT_TRUE(col->GetXMLDoc("adcontrol")->Save(""));
  col->Open("adcontrol", false);
  // After the reload, an empty KeptAside is taken as the saved file reading back whole.
  EXPECT_TRUE(col->GetXMLDoc("adcontrol")->KeptAside().empty());
  EXPECT_EQ(learned("annoyance").at(0), std::string(99, 'a') + "\xc3\xa9");
}

// Control bytes sit in both the link (\x01, \x7f) and the detail (\x02) so each learned field is
// checked after a save and reload.
TEST_F(AllowedTest, ControlCharactersFromAPageCannotSpoilTheFile) {
  open({});
  std::string action = "Block";
  decide("http://w.x.y/a\x01b\x7f.htm", "w.x.y", action, "3^x\x02y");
  ASSERT_TRUE(col->GetXMLDoc("adcontrol")->Save(""));
  col->Open("adcontrol", false);
  EXPECT_TRUE(col->GetXMLDoc("adcontrol")->KeptAside().empty());
  // The control byte in x\x02y comes back as a space.
  EXPECT_EQ(learned("annoyance").at(0), "x y");
}

// A learned record with the same link, site and type as the request still yields kNoRule, because
// only user rules decide.
TEST_F(AllowedTest, LearnedRulesNeverDecide) {
  open({}, ruleXml({"w.x.y/ad.html", "PopUp", "w.x.y", "Allow"}, true));
  std::string action;
  EXPECT_EQ(decide("http://w.x.y/ad.html", "w.x.y", action, ""), kNoRule);
}

TEST_F(AllowedTest, ApostropheInTheSiteCannotChangeTheFilter) {
  open({{"x.y", "All", "x.y", "Block"}});
  std::string action;
  // Without the quoting helper "x.y' or '1'='1" would end the literal and select every rule.
  EXPECT_EQ(decide("http://a/", "x.y' or '1'='1", action, ""), kNoRule);
  // The double-quote form is checked too, so neither quote style can end the literal in the
  // filter.
  EXPECT_EQ(decide("http://a/", "x.y\" or \"1\"=\"1", action, ""), kNoRule);
}

// A null recordset must end the decision before any store access or refresh.
TEST_F(AllowedTest, NoRecordsetMeansNoRule) {
  AdControl ad{nullptr, state, desk.clock(), &notifier};
  std::string action = "Block";
  EXPECT_EQ(Allowed(ad, "http://w.x.y/", "w.x.y", action, ""), kNoRule);
  EXPECT_EQ(notifier.refreshes, 0);
}

TEST(Address, HostSiteParentAndScheme) {
  struct Case {
    const char* address;
    bool keepFull;
    const char* host;
  } hosts[] = {
      {"http://w.x.y:8080/x", true, "w.x.y"},         {"http://abcd:81", true, "abcd:81"},
      {"http://w.x.y/a/b", true, "w.x.y/"},           {"http://w.x.y/a/b", false, "x.y/"},
      {"http://v.w.x.y/", false, "w.x.y/"},           {"http://x.y/", false, "x.y/"},
      {"http://192.168.0.1/", false, "192.168.0.1/"}, {"w.x.y", true, "w.x.y"},
  };
  // The streamed address and flag identify which row failed.
  for (const auto& c : hosts) EXPECT_EQ(HostOf(c.address, c.keepFull), c.host) << c.address << " " << c.keepFull;
  EXPECT_EQ(SiteOf("http://w.x.y:8080/x"), "w.x.y");
  EXPECT_EQ(SiteOf("http://abcd:81"), "abcd:81");
  EXPECT_EQ(SiteOf("http://w.x.y/"), "w.x.y");
  // An IP address is returned whole rather than cut to its last two parts.
  EXPECT_EQ(ParentDomain("192.168.0.1"), "192.168.0.1");
  EXPECT_EQ(ParentDomain("x.y"), "x.y");
  EXPECT_EQ(ParentDomain("a.b.c.d"), "c.d");
  EXPECT_EQ(StripScheme("HTTP://W.X.Y/A"), "HTTP://W.X.Y/A");
  EXPECT_EQ(StripScheme("https://W.X.Y/A"), "w.x.y/a");
  EXPECT_EQ(StripScheme("javascript:go()"), "javascript:go()");
}

}  // namespace
}  // namespace vornex::browser
