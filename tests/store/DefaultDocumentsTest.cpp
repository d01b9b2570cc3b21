// The built-in default documents and add-new templates, checked against the tables they are
// written from: every section or record in order, every setting or field with its default, the
// layout of the files (declaration, tab indentation), and the kinds of the default hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Text.h"
#include "store/XmlDoc.h"
#include "store/clsXMLdom.h"

namespace vornex::store {
namespace {

// A value that is a host or domain name of the implementer's choosing: not empty, and a reserved
// example name.
const std::string kHost = "<host>";

// One expected child of a record: its tag and its text. A value of kHost accepts any name that
// isHost passes, and kHost + "/" accepts such a name followed by one slash. Any other value must
// match exactly.
struct Field {
  std::string name;
  std::string value;
};

// One expected record or section: its tag and its fields in the order the table lists them.
struct Element {
  std::string name;
  std::vector<Field> fields;
};

// What one built-in resource must hold. Records are always compared by position. Only the fields
// inside each record are compared as a sorted list when fieldOrderCounts is false.
struct DefaultCase {
  // Name passed to LoadResourceXML. With its underscores removed, it is also the parameter's test
  // name.
  std::string resource;
  std::string root;  // empty for a template, whose root is the record itself
  // Settings keep their order; the fields of a record carry no order, only a set.
  bool fieldOrderCounts;
  // Expected records in document order. For a template this is the single record that is itself
  // the root.
  std::vector<Element> children;
};

// Builds an ad-control rule with 8 fixed fields, then password only when asked, then the annoyance
// tag, then temp. That gives 10 fields without password and 11 with it. The third default rule
// passes "Annoyance", so the name comparison expects that capitalised tag there.
std::vector<Field> adRule(const std::string& type, const std::string& action, const std::string& allLinks,
                          bool password, const char* annoyance = "annoyance") {
  std::vector<Field> f = {{"link", kHost},  {"type", type},     {"site", kHost},    {"count", ""},
                          {"add_time", ""}, {"auto_added", ""}, {"action", action}, {"all_links", allLinks}};
  if (password) f.push_back({"password", ""});
  f.push_back({annoyance, ""});
  f.push_back({"temp", ""});
  return f;
}

// An offending-site record: host, filter flag, enabled fixed at "-1", and the action flag.
std::vector<Field> site(const std::string& filter, const std::string& action) {
  return {{"site", kHost}, {"filter", filter}, {"enabled", "-1"}, {"action", action}};
}

// An offending-words record. The phrase is the value, and enabled and block_page are both "-1".
Element words(const std::string& value) {
  return {"words", {{"value", value}, {"enabled", "-1"}, {"block_page", "-1"}}};
}

// The ten names shared by the stats counts and the configure switches, in the order both documents
// list them.
const char* const kCounterNames[] = {"stop_popup_ads",
                                     "stop_flash_ads",
                                     "stop_floating_ads",
                                     "stop_dialogbox_ads",
                                     "stop_msgbox_ads",
                                     "cancel_timer_ads",
                                     "cancel_3rd_party_activity_ads",
                                     "remove_web_bugs",
                                     "crunch_cookies",
                                     "block_offending_content"};

// Every counter starts at "0".
std::vector<Field> counters() {
  std::vector<Field> out;
  for (const char* n : kCounterNames) out.push_back({n, "0"});
  return out;
}

// "enabled" comes first, then the same ten names, for 11 fields. Only stop_popup_ads is on ("-1");
// every other switch is "0".
std::vector<Field> switches() {
  std::vector<Field> out = {{"enabled", "-1"}};
  for (const char* n : kCounterNames) out.push_back({n, std::string(n) == "stop_popup_ads" ? "-1" : "0"});
  return out;
}

// One case per built-in resource. The four settings documents check field order. The rule lists
// and the four _addnew_ templates compare fields as sets. Templates have an empty root because
// their top element is the record itself.
std::vector<DefaultCase> cases() {
  return {
      {"options",
       "options",
       true,
       {{"startup",
         {{"start_on_boot", "-1"},
          {"show_in_tray", "-1"},
          {"show_ad_notifier", "-1"},
          {"show_cleaning_notifier", "-1"},
          {"zero_counters", "0"},
          {"play_sound", "-1"},
          {"power_block", "0"},
          {"home_page", ""},
          {"home_page_lock", ""},
          {"disable_messenger_ads", "-1"},
          {"disable_animated_ads", "-1"},
          {"disable_script_errors", "-1"},
          {"show_content_control", "0"},
          {"DoNotReuseWindows", "0"}}},
        {"cleaning",
         {{"cookie_control_all", "0"},
          {"cookie_control_crunched", "0"},
          {"ad_control_auto_rules", "-1"},
          {"temporary_internet_files", "-1"},
          {"address_bar", "0"},
          {"history_links", "0"},
          {"search_companion", "0"}}},
        {"cookies",
         {{"max_crunched_sites", "100"},
          {"minutes_allow_1st_party", ""},
          {"ask_what_to_do", "0"},
          {"smart_allow", "-1"}}},
        {"cleaningtempfolder",
         {{"enable_tempfolder_cleaning", ""},
          {"lastcleantemp", ""},
          {"tempfiles_stamp", "dateaccessed"},
          {"tempfiles_older", "168"},
          {"tempfolder_interval", "24"},
          {"send_recyclebin", "-1"},
          {"tempfolder_files", "*.tmp\n*.log\n*.mst\nis*\nvb*\n"}}}}},
      {"passwordcontrol",
       "passwordcontrol",
       true,
       {{"options",
         {{"pcenable", "0"},
          {"username", ""},
          {"exp_internet", "-1"},
          {"exp_windows", "0"},
          {"exp_inactivity", "0"},
          {"exp_inactivity_minutes", "30"},
          {"exp_when", "1"},
          {"exp_every_minutes", "30"},
          {"mnu_stats", "0"},
          {"mnu_options", "0"},
          {"mnu_adcontrol", "0"},
          {"mnu_cookiecontrol", "0"},
          {"mnu_offendingsites", "-1"},
          {"mnu_exit", "-1"},
          {"mnu_disable", "-1"},
          {"mnu_update", "-1"},
          {"mnu_configure", "-1"},
          {"dwn_block", "0"},
          {"dwn_ext", "EXE ZIP ARJ RAR LZH VBS JS BAT"}}}}},
      {"stats", "stats", true, {{"counts", counters()}}},
      {"configure", "configure", true, {{"enabled_features", switches()}}},
      {"adcontrol",
       "adcontrol",
       false,
       {{"links", adRule("PopUp", "Allow", "0", false)},
        {"links", adRule("PopUp", "Allow", "-1", true)},
        {"links", adRule("Flash", "Allow", "-1", true, "Annoyance")},
        {"links", adRule("Flash", "Allow", "0", true)},
        {"links", adRule("PopUp", "Block", "-1", true)}}},
      {"cookiecontrol",
       "cookiecontrol",
       false,
       {{"links",
         {{"url", kHost + "/"},
          {"protocol", ""},
          {"freeze", "0"},
          {"secure", "0"},
          {"stored_info", ""},
          {"count", ""},
          {"expires", ""},
          {"action", "Allow"},
          {"secureopen", ""},
          {"password", ""},
          {"special", ""},
          {"temp", ""},
          {"time", ""}}}}},
      {"offendingsites",
       "offendingsites",
       false,
       {{"links", site("0", "-1")},
        {"links", site("0", "0")},
        {"links", site("0", "0")},
        {"links", site("0", "0")},
        {"links", site("-1", "0")},
        {"links", site("-1", "0")}}},
      {"offendingwords",
       "offendingwords",
       false,
       {words("18 years or older to enter this website"), words("adult content"), words("adult material"),
        words("adult site"), words("hardcore"), words("least 18 years of age"), words("porn"),
        words("under 18 years of age"), words("under 21 years of age")}},
      {"_addnew_adcontrol",
       "",
       false,
       {{"links",
         {{"link", ""},
          {"type", "All"},
          {"site", ""},
          {"count", ""},
          {"add_time", ""},
          {"auto_added", ""},
          {"action", "Block"},
          {"all_links", ""},
          {"password", ""},
          {"annoyance", ""},
          {"temp", ""}}}}},
      {"_addnew_cookiecontrol",
       "",
       false,
       {{"links",
         {{"url", ""},
          {"protocol", "http://"},
          {"freeze", "0"},
          {"secure", "0"},
          {"stored_info", ""},
          {"count", ""},
          {"expires", ""},
          {"action", ""},
          {"secureopen", ""},
          {"password", ""},
          {"special", ""},
          {"temp", ""},
          {"time", ""}}}}},
      {"_addnew_offendingsites",
       "",
       false,
       {{"links", {{"site", ""}, {"filter", "-1"}, {"enabled", "-1"}, {"action", "-1"}}}}},
      {"_addnew_offendingwords", "", false, {words("")}},
  };
}

// Keeps only element nodes, in order, so the whitespace text nodes between tags are skipped here.
// The layout test still reaches them through prev and last.
std::vector<xmlNode*> elementChildren(const xmlNode* n) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = n->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}

bool isHost(const std::string& v) {
  return !v.empty() && text::endsWith(v, ".example") && v.find_first_of(" /:") == std::string::npos;
}

class DefaultDocuments : public ::testing::TestWithParam<DefaultCase> {};

// Parses the resource, then picks the records. For each record it checks the tag and that there
// are no attributes. It checks that every field is a leaf and that the field names match in order
// or as a sorted list. It checks that no tag repeats, and then compares each value.
TEST_P(DefaultDocuments, HoldTheirTableInFull) {
  const DefaultCase& c = GetParam();
  std::string text = clsXMLdom::LoadResourceXML(c.resource);
  XmlDocPtr doc = parseXml(text);
  ASSERT_TRUE(doc) << c.resource;
  xmlNode* top = xmlDocGetRootElement(doc.get());
  ASSERT_NE(top, nullptr);

  std::vector<xmlNode*> children;
  // A template's root is its only record. Any other document is checked for its root tag, and its
  // element children are the records.
  if (c.root.empty()) {
    children = {top};
  } else {
    EXPECT_EQ(nodeName(top), c.root);
    children = elementChildren(top);
  }
  // Asserted rather than expected, so the loop below never indexes past the shorter of the two
  // lists.
  ASSERT_EQ(children.size(), c.children.size()) << c.resource;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Element& want = c.children[i];
    const std::string where = c.resource + " " + want.name + " #" + std::to_string(i + 1);
    EXPECT_EQ(nodeName(children[i]), want.name) << where;
    // Records carry no attributes; all data sits in child elements.
    EXPECT_EQ(children[i]->properties, nullptr) << where;

    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    for (xmlNode* f : elementChildren(children[i])) {
      names.push_back(nodeName(f));
      // A repeated tag keeps only its last text in this map. The set-size check below catches that
      // case separately.
      values[nodeName(f)] = nodeText(f);
      // A field with element children would be a nested record, which no table has.
      EXPECT_TRUE(elementChildren(f).empty()) << where << " " << nodeName(f);
    }
    std::vector<std::string> wantNames;
    for (const Field& f : want.fields) wantNames.push_back(f.name);
    // Sorting both lists makes the comparison ignore order but still count every name, so a
    // missing or extra field shows up as unequal lists.
    if (!c.fieldOrderCounts) {
      std::sort(names.begin(), names.end());
      std::sort(wantNames.begin(), wantNames.end());
    }
    EXPECT_EQ(names, wantNames) << where;
    // Sorting alone would let two equal names pass if the table listed the same name twice, so
    // duplicates are counted explicitly.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << where << ": a field twice";

    for (const Field& f : want.fields) {
      auto it = values.find(f.name);
      // A missing field has already failed the name comparison, so it is skipped here rather than
      // reported twice.
      if (it == values.end()) continue;
      if (f.value == kHost) {
        EXPECT_TRUE(isHost(it->second)) << where << " " << f.name << " = " << it->second;
      } else if (f.value == kHost + "/") {
        // The cookie URL must be a host plus one trailing slash. For example "a.example/" loses
        // its last character to become "a.example", which isHost accepts.
        EXPECT_TRUE(text::endsWith(it->second, "/") && isHost(it->second.substr(0, it->second.size() - 1)))
            << where << " " << f.name << " = " << it->second;
      } else {
        EXPECT_EQ(it->second, f.value) << where << " " << f.name;
      }
    }
  }
}

// Checks the exact declaration, then one newline and the root's start tag. Each record must be
// preceded by a newline and one tab, and each field by a newline and two tabs. The root must end
// with a bare newline before its closing tag.
TEST_P(DefaultDocuments, AreLaidOutWithTabsUnderTheDeclaration) {
  const DefaultCase& c = GetParam();
  std::string text = clsXMLdom::LoadResourceXML(c.resource);
  EXPECT_TRUE(text::startsWith(text, "<?xml version=\"1.0\"?>\n<")) << c.resource;
  XmlDocPtr doc = parseXml(text);
  ASSERT_TRUE(doc);
  xmlNode* top = xmlDocGetRootElement(doc.get());
  // Templates hold the record alone, its fields indented as in a list.
  const std::string outer = "\n\t";
  const std::string inner = "\n\t\t";
  // Same record choice as in the content test: the root alone for a template, otherwise its
  // element children.
  std::vector<xmlNode*> records = c.root.empty() ? std::vector<xmlNode*>{top} : elementChildren(top);
  for (xmlNode* rec : records) {
    if (!c.root.empty()) {
      // A record written directly after the preceding tag has no text sibling. Asserting here
      // stops the test before nodeText would read a null prev.
      ASSERT_NE(rec->prev, nullptr);
      EXPECT_EQ(nodeText(rec->prev), outer) << c.resource;
    }
    for (xmlNode* f : elementChildren(rec)) {
      ASSERT_NE(f->prev, nullptr);
      EXPECT_EQ(nodeText(f->prev), inner) << c.resource << " " << nodeName(f);
    }
  }
  if (!c.root.empty()) {
    // The last child of the root must be the text before its closing tag, not an element.
    EXPECT_EQ(nodeText(top->last), "\n") << c.resource;
  }
}

// Names each parameter after its resource. For example "_addnew_adcontrol" becomes
// "addnewadcontrol".
INSTANTIATE_TEST_SUITE_P(Tables, DefaultDocuments, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<DefaultCase>& param) {
                           std::string n = param.param.resource;
                           n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                           return n;
                         });

// What the table says of the default ad hosts beyond their kinds.
TEST(DefaultDocuments, AdRulesBelongToTheirSites) {
  // Each rule's link must equal its site or be a subdomain of it. For example, link
  // "ads.a.example" with site "a.example" passes because it ends with ".a.example".
  XmlDocPtr doc = parseXml(clsXMLdom::LoadResourceXML("adcontrol"));
  ASSERT_TRUE(doc);
  std::vector<xmlNode*> recs = elementChildren(xmlDocGetRootElement(doc.get()));
  // Five rules, matching the adcontrol table above.
  ASSERT_EQ(recs.size(), 5u);
  std::vector<std::string> sites;
  for (xmlNode* r : recs) {
    std::string link = nodeText(firstElementChild(r, "link"));
    std::string site = nodeText(firstElementChild(r, "site"));
    EXPECT_TRUE(link == site || text::endsWith(link, "." + site)) << link << " in " << site;
    sites.push_back(site);
  }
  // Records 2 and 3 are two hosts of one maker; the others are each their own.
  EXPECT_EQ(sites[1], sites[2]);
  // Sharing a site must not mean sharing a link, or the two records would be the same rule twice.
  EXPECT_NE(nodeText(firstElementChild(recs[1], "link")), nodeText(firstElementChild(recs[2], "link")));
  std::set<std::string> distinct(sites.begin(), sites.end());
  // Five sites with exactly one shared pair leave four distinct names.
  EXPECT_EQ(distinct.size(), 4u);
}

TEST(DefaultDocuments, OffendingSitesAreSixDifferentSites) {
  // Six links records, read here by their site tags through an XPath, none repeated.
  XmlDocPtr doc = parseXml(clsXMLdom::LoadResourceXML("offendingsites"));
  ASSERT_TRUE(doc);
  auto found = selectNodes(doc.get(), "/offendingsites/links/site");
  ASSERT_TRUE(found);
  std::set<std::string> sites;
  for (xmlNode* n : *found) sites.insert(nodeText(n));
  // A set drops repeats, so a size of 6 means each of the six records names its own host.
  EXPECT_EQ(sites.size(), 6u);
}

}  // namespace
}  // namespace vornex::store
