// The record index against plain XPath. Two copies of one random document are driven through the
// same random sequence of filters, moves and edits by several recordsets each: in one world the
// recordsets answer filters from the index, in the other every filter goes to libxml2's XPath.
// After every step both worlds must agree on everything a caller can see: each recordset's
// selected records (content and order), position, current record, end and beginning flags, and
// the whole document's text. Each step also asks the index and XPath directly for a random filter
// on the indexed world's document.
//
// The documents hold records that lack a field or repeat it, fields with child elements, mixed
// text, comments and CDATA, values with both kinds of quote, blanks, character references and
// non-ASCII text, records marked deleted, and nodes between the records that are not records.
//
// VORNEX_DIFF_STEPS overrides the steps per seed (10,000 by default; ten seeds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "store/LiveDocument.h"
#include "store/XPathQuote.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

const std::vector<std::string> kFields = {"site", "link", "type", "auto_added", "temp"};
// Plain values, as callers set and filter them.
const std::vector<std::string> kValues = {"",
                                          "a",
                                          "b",
                                          "a b",
                                          " a",
                                          "a ",
                                          "it's",
                                          "say \"hi\"",
                                          "both ' and \"",
                                          "\xC3\xA9",
                                          "\xE6\x97\xA5\xE6\x9C\xAC",
                                          "x&y",
                                          "<b>",
                                          "Yes",
                                          "-1",
                                          "PopUp",
                                          "ab",
                                          "acd",
                                          "\n a"};
// The same and more as they may stand in a file: escaped, as character references, with child
// elements, comments and CDATA, or as nothing at all.
const std::vector<std::string> kRawValues = {"",
                                             "a",
                                             "b",
                                             "a b",
                                             " a",
                                             "a ",
                                             "it's",
                                             "say &quot;hi&quot;",
                                             "both ' and \"",
                                             "&#233;",
                                             "\xC3\xA9",
                                             "\xE6\x97\xA5\xE6\x9C\xAC",
                                             "x&amp;y",
                                             "&lt;b&gt;",
                                             "Yes",
                                             "-1",
                                             "PopUp",
                                             "a<i>b</i>",
                                             "a<i>c</i>d",
                                             "<![CDATA[a b]]>",
                                             "a<!--note-->b",
                                             "<i/>",
                                             "&#10; a",
                                             "&#x27;s"};

class Random {
 public:
  explicit Random(unsigned seed) : gen_(seed) {}
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  std::mt19937 gen_;
};

std::string randomDocument(Random& r) {
  std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>";
  const int records = r.below(30);
  for (int i = 0; i < records; ++i) {
    if (r.chance(60)) xml += "\n\t";
    if (r.chance(5)) xml += "<!-- between -->";
    if (r.chance(5)) xml += "<other><site>a</site></other>";
    xml += "<links";
    if (r.chance(8)) xml += r.chance(50) ? " deleted=\"Yes\"" : " deleted=\"No\"";
    xml += ">";
    for (const auto& f : kFields) {
      int copies = r.chance(15) ? 0 : (r.chance(12) ? 2 : 1);
      for (int c = 0; c < copies; ++c) {
        if (r.chance(20)) xml += "\n\t\t";
        xml += "<" + f + ">" + r.pick(kRawValues) + "</" + f + ">";
      }
    }
    xml += "<count>" + std::to_string(i) + "</count></links>";
  }
  if (r.chance(50)) xml += "\n";
  return xml + "</adcontrol>\n";
}

std::string literal(Random& r, const std::string& v) {
  // The quoting helper's forms, and the plain single-quoted form callers write by hand.
  if (v.find('\'') == std::string::npos && r.chance(50)) return "'" + v + "'";
  return xpathLiteral(v);
}

std::string atom(Random& r) {
  std::string f = r.chance(5) ? "nofield" : r.pick(kFields);
  const std::string& v = r.pick(kValues);
  const char* eq = r.chance(50) ? "=" : (r.chance(50) ? " = " : " =");
  switch (r.below(9)) {
    case 0:
    case 1:
    case 2: return f + eq + literal(r, v);
    case 3: return f + (r.chance(50) ? "!=" : " != ") + literal(r, v);
    case 4: return "not(" + f + eq + literal(r, v) + ")";
    case 5: return f + "=''";
    case 6:
      return "contains(" + f + "," + (r.chance(50) ? "" : " ") +
             literal(r, r.chance(20) ? std::string() : v.substr(0, 2)) + ")";
    case 7: return literal(r, v) + eq + f;
    default: return r.chance(50) ? "@deleted = 'Yes'" : "@deleted!='Yes'";
  }
}

std::string predicate(Random& r, int depth = 0) {
  std::string p = atom(r);
  int more = r.below(4);
  for (int i = 0; i < more; ++i) {
    if (depth < 2 && r.chance(10)) p += " and (" + predicate(r, depth + 1) + ")";
    else if (r.chance(12)) p += " or " + atom(r);
    else p += " and " + atom(r);
  }
  if (r.chance(8)) p = "not(" + p + ")";
  return p;
}

std::string randomFilter(Random& r) {
  switch (r.below(20)) {
    case 0: return "";
    case 1: return "adcontrol/links";
    case 2: return "adcontrol/links[" + predicate(r) + "]";
    case 3: {
      // Shapes the index leaves to XPath.
      static const std::vector<std::string> others = {"position() < 3",
                                                      "count(site) > 1",
                                                      "site",
                                                      "adcontrol/links[2]",
                                                      "adcontrol/*",
                                                      "site='a'][1",
                                                      "adcontrol/links[site='a'][temp='']",
                                                      "starts-with(site,'a')",
                                                      "site=1",
                                                      "other/links",
                                                      "adcontrol/links[site='unbalanced]"};
      return r.pick(others);
    }
    default: return predicate(r);
  }
}

// A record as a caller tells it from others: its name, its marker and all its text.
std::string fingerprint(const xmlNode* n) {
  if (n == nullptr) return "none";
  std::string out = nodeName(n);
  if (n->type == XML_ELEMENT_NODE && xmlHasProp(n, reinterpret_cast<const xmlChar*>("deleted")) != nullptr) out += "@";
  return out + ":" + nodeText(n);
}

// One recordset's state as a caller sees it.
std::string describe(const clsXMLrecordset& rs) {
  std::string out = "position " + std::to_string(rs.Position()) + (rs.Eof() ? " eof" : "") + (rs.Bof() ? " bof" : "");
  out += "\ncurrent " + fingerprint(rs.Current()) + "\nselected:";
  for (const xmlNode* n : rs.Selected()) out += "\n  " + fingerprint(n);
  return out;
}

struct World {
  World(sim::SimDesktop& desk, const std::string& user, bool indexed)
      : col(StoreContext{desk.files(), desk.folders(), 2, user}) {
    for (int i = 0; i < 3; ++i) {
      sets.push_back(std::make_unique<clsXMLrecordset>(col));
      sets.back()->UseIndex(indexed);
    }
  }
  void open(const std::string& xml, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
    col.Open("adcontrol", false);
    for (auto& rs : sets) rs->Source("adcontrol");
  }
  clsXMLdom& doc() { return *col.GetXMLDoc("adcontrol"); }

  clsXMLCol col;
  std::vector<std::unique_ptr<clsXMLrecordset>> sets;
};

class IndexDifferential : public StoreTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::string pathFor(const std::string& user) const { return dataFolder() + "/" + user + "_adcontrol.xml"; }
};

// The same step on both worlds: `act` gets the world and the random choices made once for both.
TEST_P(IndexDifferential, TheIndexGivesXPathsAnswerAtEveryStep) {
  int steps = 10000;
  if (const char* s = std::getenv("VORNEX_DIFF_STEPS")) steps = std::atoi(s);
  Random r(GetParam());
  World indexed(desk, "ix", true), plain(desk, "xp", false);
  auto fresh = [&] {
    std::string xml = randomDocument(r);
    indexed.open(xml, pathFor("ix"));
    plain.open(xml, pathFor("xp"));
  };
  fresh();
  std::string trail;  // the last steps, to read a failure by
  int answeredByIndex = 0;
  for (int step = 0; step < steps; ++step) {
    const int k = r.below(3);
    const int op = r.below(100);
    std::string what;
    if (step % 700 == 699) {
      fresh();
      what = "new document";
    } else if (op < 35) {
      std::string f = randomFilter(r);
      what = "filter " + f;
      indexed.sets[k]->Filter(f);
      plain.sets[k]->Filter(f);
    } else if (op < 50) {
      int move = r.below(4);
      what = "move " + std::to_string(move);
      for (World* w : {&indexed, &plain}) {
        auto& rs = *w->sets[k];
        if (move == 0) rs.MoveNext();
        else if (move == 1) rs.MovePrevious();
        else if (move == 2) rs.MoveFirst();
        else rs.MoveLast();
      }
    } else if (op < 66) {
      std::string f = r.chance(5) ? "nofield" : (r.chance(10) ? "count" : r.pick(kFields));
      std::string v = r.pick(kValues);
      what = "set " + f + " to " + v;
      indexed.sets[k]->SetField(f, v);
      plain.sets[k]->SetField(f, v);
    } else if (op < 74) {
      std::string f = r.chance(10) ? "nofield" : r.pick(kFields);
      std::string v = r.pick(kValues), v2 = r.pick(kValues);
      what = "add " + f + " = " + v;
      for (World* w : {&indexed, &plain}) {
        w->sets[k]->AddNew(f, v);
        w->sets[k]->SetField("auto_added", v2);
      }
    } else if (op < 82) {
      what = "delete";
      indexed.sets[k]->Delete();
      plain.sets[k]->Delete();
    } else if (op < 86) {
      std::string f = r.chance(30) ? std::string("auto_added='Yes'") : randomFilter(r);
      int keep = r.below(5);
      what = "trim " + f + " to " + std::to_string(keep);
      for (World* w : {&indexed, &plain}) {
        auto& rs = *w->sets[k];
        rs.Filter(f);
        for (int n = rs.RecordCount(); n > keep;) {
          rs.MoveLast();
          rs.Delete();
          int left = rs.RecordCount();
          if (left >= n) break;
          n = left;
        }
      }
    } else if (op < 90) {
      static const std::vector<std::string> tags = {"site", "link", "temp", "links", "i", "count"};
      std::string tag = r.chance(3) ? std::string("adcontrol") : r.pick(tags);
      std::string v = r.pick(kValues);
      what = "value " + tag + " = " + v;
      indexed.doc().value(tag, v);
      plain.doc().value(tag, v);
    } else if (op < 93) {
      what = "snapshot";
      indexed.doc().Snapshot();
      plain.doc().Snapshot();
    } else if (op < 95) {
      what = "rollback";
      indexed.doc().Rollback();
      plain.doc().Rollback();
    } else if (op < 97) {
      what = "copy without selection, load";
      int to = r.below(3);
      for (World* w : {&indexed, &plain}) {
        XmlDocPtr copy = w->sets[k]->CopyWithoutSelection();
        if (copy) w->sets[to]->LoadDocument(copy.get());
      }
    } else if (op < 99 && r.chance(10)) {
      // Rare: writing a file costs far more than a step.
      what = "save and reload";
      for (World* w : {&indexed, &plain}) {
        w->doc().Save();
        w->col.Open("adcontrol", false);
      }
    } else if (op == 99 && r.chance(10)) {
      what = "reset to the defaults";
      indexed.col.Open("adcontrol", true);
      plain.col.Open("adcontrol", true);
    } else {
      what = "nothing";
    }
    trail += "\n" + std::to_string(step) + " [" + std::to_string(k) + "] " + what;
    if (trail.size() > 4000) trail.erase(0, trail.size() - 3000);

    ASSERT_EQ(xmlText(indexed.doc().Document()), xmlText(plain.doc().Document())) << trail;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(describe(*indexed.sets[i]), describe(*plain.sets[i])) << "recordset " << i << trail;
      ASSERT_EQ(indexed.sets[i]->Filter(), plain.sets[i]->Filter()) << trail;
    }
    // The index itself, asked directly on the document as it now is.
    std::string f = randomFilter(r);
    std::string expression =
        f.rfind("adcontrol/", 0) == 0 ? f : (f.empty() ? "adcontrol/links" : "adcontrol/links[" + f + "]");
    if (auto byIndex = indexed.doc().Live()->select(expression)) {
      ++answeredByIndex;
      auto byXPath = selectNodes(indexed.doc().Document(), expression);
      ASSERT_TRUE(byXPath) << expression << trail;
      ASSERT_EQ(*byIndex, *byXPath) << expression << trail;
    }
  }
  // Most filters are shapes the index answers: the comparison is about the index, not XPath twice.
  EXPECT_GT(answeredByIndex, steps / 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, IndexDifferential, ::testing::Range(1u, 11u));

}  // namespace
}  // namespace vornex::store
