// The cleaning steps over the settings store, the rule files and the cache walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "doubles/Cleaning.h"
#include "doubles/CookieEngine.h"
#include "platform/sim/SimDesktop.h"
#include "shell/basSystemClean.h"

namespace vornex::shell {
namespace {
using platform::RegRoot;
using platform::RegType;

// The doubles of the cookie engine and the trace cleaning, noting what the steps asked of them
// and how the program-wide flags stood at that moment.
struct Recorder {
  // note records each call, adding " while cleaning" when state.cleaning is set and " crunching"
  // for CleanCookies when crunchCookies is set. So the expected strings pin the flags at the
  // moment of each call. onDeletehist lets a test run code inside deletehist.
  explicit Recorder(AppState& s) : state(s) {
    cleaning.onDeletehist = [this] {
      if (duringDeletehist) duringDeletehist();
    };
  }
  // The state is held by reference, so the fixture declares state before the recorder.
  AppState& state;
  std::vector<std::string> calls;
  std::function<void()> duringDeletehist;
  doubles::Say note = [this](const std::string&, const std::string& call) {
    calls.push_back(call + (state.cleaning ? " while cleaning" : "") +
                    (call.rfind("CleanCookies", 0) == 0 && state.crunchCookies ? " crunching" : ""));
  };
  // cookies and cleaning are declared after note, so note is already built when they receive it.
  doubles::CookieEngine cookies{{nullptr, note}};
  doubles::Cleaning cleaning{{nullptr, note}};
};

// Builds one cookie-control record with the given url and action; the other fields are empty or 0.
std::string cookieRule(const std::string& url, const std::string& action) {
  return "\t<links>\n\t\t<url>" + url +
         "</url>\n\t\t<protocol>http://</protocol>\n\t\t<freeze>0</freeze>\n\t\t<secure>0</secure>\n"
         "\t\t<stored_info/>\n\t\t<count/>\n\t\t<expires/>\n\t\t<action>" +
         action +
         "</action>\n\t\t<secureopen/>\n\t\t<password/>\n\t\t<special/>\n\t\t<temp/>\n\t\t<time/>\n\t</links>\n";
}

// Builds one pop-up rule whose site equals its link; auto_added "Yes" marks a learned rule.
std::string adRule(const std::string& link, const std::string& autoAdded) {
  return "\t<links>\n\t\t<link>" + link + "</link>\n\t\t<type>PopUp</type>\n\t\t<site>" + link +
         "</site>\n\t\t<count/>\n\t\t<add_time/>\n\t\t<auto_added>" + autoAdded +
         "</auto_added>\n\t\t<action>Block</action>\n\t\t<all_links>0</all_links>\n\t\t<annoyance/>\n\t\t<temp/>\n\t</"
         "links>\n";
}

class basSystemCleanTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  sim::SimProcess& proc = desk.createProcess("vornex");
  AppState state;
  store::MRegistry reg{desk.registry(), state.settingsRoot};
  Recorder recorder{state};
  basSystemClean steps{proc.platform(), state, reg, recorder.cookies, recorder.cleaning};
  store::clsXMLCol docs{store::StoreContext{desk.files(), desk.folders(), 2, "jo"}};

  // The per-user file name is user_name.xml, for example jo_cookiecontrol.xml.
  std::string pathOf(const std::string& user, const std::string& name) const {
    return desk.sandbox().userData() + "/Ad Vornex/" + user + "_" + name + ".xml";
  }
  // Writes the file directly and then opens it in docs, so each test starts from exactly these
  // records.
  void writeDoc(const std::string& name, const std::string& records) {
    std::filesystem::create_directories(desk.sandbox().userData() + "/Ad Vornex");
    std::ofstream(pathOf("jo", name)) << "<?xml version=\"1.0\"?>\n<" << name << ">\n"
                                      << records << "</" << name << ">\n";
    docs.Open(name, false);
  }
  // The empty filter makes the recordset cover every record of the document.
  std::unique_ptr<store::clsXMLrecordset> recordset(const std::string& name) {
    auto rs = std::make_unique<store::clsXMLrecordset>(docs);
    rs->Source(name);
    rs->Filter("");
    return rs;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// CleanTypedAddresses removes the key with its three values and makes it again empty, counting 3
// cleaned items.
TEST_F(basSystemCleanTest, TypedAddressesAndSearchHistoryKeysAreMadeAgainEmpty) {
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(reg.WriteRegValue(RegRoot::CurrentUser, basSystemClean::kTypedUrlsKey, "url" + std::to_string(i),
                                  "http://site" + std::to_string(i) + ".example/", false));
  steps.CleanTypedAddresses();
  EXPECT_TRUE(desk.registry().keyExists(RegRoot::CurrentUser, basSystemClean::kTypedUrlsKey));
  EXPECT_TRUE(desk.registry().valueNames(RegRoot::CurrentUser, basSystemClean::kTypedUrlsKey).empty());
  EXPECT_EQ(state.cleanedItems, 3);

  // A key that is not there yet is simply made.
  steps.CleanSearchHistory();
  EXPECT_TRUE(desk.registry().keyExists(RegRoot::CurrentUser, basSystemClean::kSearchHistoryKey));
  EXPECT_EQ(state.cleanedItems, 3);
  EXPECT_NE(
      desk.transcript().text().find("registry: deleted key HKCU\\Software\\Microsoft\\Internet Explorer\\TypedURLs"),
      std::string::npos);
  EXPECT_TRUE(recorder.calls.empty());
}

// Both cache steps call ScanCache while cleaning is set; the history step then also calls
// deletehist. Cleaning is off again afterwards.
TEST_F(basSystemCleanTest, CacheStepsWalkTheCacheWhileCleaning) {
  steps.CleanTemporaryFiles();
  steps.CleanHistory();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                "ScanCache(false,\"\",\"\",\"\",false) while cleaning",
                                "ScanCache(false,\"\",\"\",\"\",false) while cleaning",
                                "deletehist() while cleaning",
                            }));
  EXPECT_FALSE(state.cleaning);
}

// A CleanHistory entered from inside deletehist is ignored. The outer run records its two calls
// and the nested run none, while a later plain run adds two more.
TEST_F(basSystemCleanTest, TheHistoryStepDoesNotRunTwiceAtOnce) {
  recorder.duringDeletehist = [&] { steps.CleanHistory(); };
  steps.CleanHistory();
  EXPECT_EQ(recorder.calls.size(), 2u);
  recorder.duringDeletehist = nullptr;
  steps.CleanHistory();
  EXPECT_EQ(recorder.calls.size(), 4u);
}

// Only the two rules with auto_added "Yes" are deleted, counting 2. A second run finds none, and a
// null recordset is accepted and leaves cleaning off.
TEST_F(basSystemCleanTest, LearnedAdRulesGoAndTheSecondRunFindsNone) {
  writeDoc("adcontrol", adRule("user.example", "") + adRule("learned1.example", "Yes") + adRule("user2.example", "") +
                            adRule("learned2.example", "Yes"));
  auto ads = recordset("adcontrol");
  steps.CleanAutomaticAdRules(ads.get());
  EXPECT_EQ(state.cleanedItems, 2);
  // The filter is reset so that RecordCount sees every record after the deletions.
  ads->Filter("");
  EXPECT_EQ(ads->RecordCount(), 2);
  ads->Filter("auto_added = 'Yes'");
  EXPECT_EQ(ads->RecordCount(), 0);
  steps.CleanAutomaticAdRules(ads.get());
  EXPECT_EQ(state.cleanedItems, 2);
  steps.CleanAutomaticAdRules(nullptr);
  EXPECT_FALSE(state.cleaning);
}

TEST_F(basSystemCleanTest, CrunchedCookieRules) {
  struct Case {
    bool crunching, removeRules, pauseRequested;
    bool cookiesCleaned;
    std::int32_t rulesLeft;
  };
  // Traced from the table: cookies are cleaned only while crunching. The "Crunch" rule is removed
  // only when removeRules is set and no pause is requested. The first case removes b.example
  // alone, leaving 2 rules and 1 cleaned item.
  const std::vector<Case> cases = {
      {true, true, false, true, 2},
      {false, true, false, false, 2},
      {true, false, false, true, 3},
      {true, true, true, true, 3},
  };
  for (const auto& c : cases) {
    // The document is written again for each case, so one case's deletions do not carry into the
    // next.
    writeDoc("cookiecontrol",
             cookieRule("a.example", "Allow") + cookieRule("b.example", "Crunch") + cookieRule("c.example", "1_Hour"));
    auto cookies = recordset("cookiecontrol");
    state.crunchCookies = c.crunching;
    state.pauseRequest = c.pauseRequested;
    state.cleanedItems = 0;
    recorder.calls.clear();
    steps.CleanCrunchedCookieRules(c.removeRules, cookies.get());
    EXPECT_EQ(recorder.calls, c.cookiesCleaned ? std::vector<std::string>{"CleanCookies(true) while cleaning crunching"}
                                               : std::vector<std::string>{})
        << c.crunching << c.removeRules << c.pauseRequested;
    cookies->Filter("");
    EXPECT_EQ(cookies->RecordCount(), c.rulesLeft);
    EXPECT_EQ(state.cleanedItems, 3 - c.rulesLeft);
    EXPECT_FALSE(state.cleaning);
  }
}

// The recordset is filtered to one rule, and the documents now name "ann" instead of "jo".
TEST_F(basSystemCleanTest, AllCookieRulesGoBackToTheDefaultsInTheFileThatWasOpened) {
  writeDoc("cookiecontrol", cookieRule("a.example", "Allow") + cookieRule("b.example", "Crunch"));
  auto cookies = recordset("cookiecontrol");
  // The recordset in use stands on one rule, filtered.
  cookies->Filter("url = 'b.example'");
  ASSERT_EQ(cookies->RecordCount(), 1);
  // Since start-up the documents have come to name another user (the password account's).
  docs.SetUserName("ann");
  state.crunchCookies = false;

  // cookies is an lvalue unique_ptr, so the call takes it by reference and can reseat it. The
  // defaults, which hold one rule, replace all rules in the file opened for "jo"; no file is made
  // for "ann". CleanCookies runs while crunching and cleaning are set, and both are off
  // afterwards.
  steps.CleanAllCookieRules(docs, cookies);

  // The recordset is a fresh one over the whole document: no filter, at its first record.
  ASSERT_TRUE(cookies);
  store::clsXMLrecordset fresh(docs);
  fresh.Source("cookiecontrol");
  fresh.Filter("");
  EXPECT_EQ(cookies->Filter(), fresh.Filter());
  EXPECT_EQ(cookies->Position(), fresh.Position());
  EXPECT_FALSE(cookies->Eof());
  EXPECT_EQ(cookies->Source(), "cookiecontrol");
  EXPECT_EQ(cookies->RecordCount(), 1);
  EXPECT_EQ(cookies->GetField("url"), "payment-service.example/");
  std::string file = read(pathOf("jo", "cookiecontrol"));
  EXPECT_NE(file.find("payment-service.example/"), std::string::npos) << file;
  EXPECT_EQ(file.find("b.example"), std::string::npos) << file;
  EXPECT_FALSE(std::filesystem::exists(pathOf("ann", "cookiecontrol")));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"CleanCookies(true) while cleaning crunching"}));
  EXPECT_FALSE(state.crunchCookies);
  EXPECT_FALSE(state.cleaning);
}

}  // namespace
}  // namespace vornex::shell
