// The record index: which filters it answers itself, and that what it answers is XPath's answer on
// documents where XPath's rules are easy to get wrong. (The random comparison with XPath over
// long edit sequences is IndexDifferentialTest.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreFixture.h"
#include "store/LiveDocument.h"
#include "store/RecordQuery.h"
#include "store/RecordQueryCache.h"
#include "store/XPathQuote.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

struct ShapeCase {
  std::string expression;
  bool indexed;
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreReadOrLeftToXPath) {
  EXPECT_EQ(parseRecordQuery(GetParam().expression).has_value(), GetParam().indexed) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, Shapes,
    ::testing::Values(
        // What decisions and the later lists issue.
        ShapeCase{"adcontrol/links", true},
        ShapeCase{
            "adcontrol/links[site='a' and link='b' and type='PopUp' and annoyance='' and not(auto_added = 'Yes')]",
            true},
        ShapeCase{"adcontrol/links[site='a' and all_links ='-1' and type='PopUp' and not(auto_added = 'Yes')]", true},
        ShapeCase{"cookiecontrol/links[action ='Crunch']", true},
        ShapeCase{"offendingsites/links[site='a' and enabled = '-1' and filter != '-1' and action != '-1']", true},
        ShapeCase{"cookiecontrol/links[contains(url,'a.b') or contains(url,'b')]", true},
        ShapeCase{"adcontrol/links[@deleted = 'Yes']", true}, ShapeCase{"adcontrol/links[site=\"it's\"]", true},
        ShapeCase{"adcontrol/links[site=concat('a', \"'\", 'b\"c')]", true},
        ShapeCase{"adcontrol/links['a'=site]", true},
        ShapeCase{"adcontrol/links[(site='a' or site='b') and not(temp='')]", true},
        ShapeCase{"adcontrol/links[site='a]b']", true},
        // Everything else goes to XPath.
        ShapeCase{"adcontrol/links[position() < 3]", false}, ShapeCase{"adcontrol/links[2]", false},
        ShapeCase{"adcontrol/links[site='a'][temp='']", false}, ShapeCase{"adcontrol/links[site=1]", false},
        ShapeCase{"adcontrol/links[site]", false}, ShapeCase{"adcontrol/links[x:site='a']", false},
        ShapeCase{"adcontrol/links[site=concat('a')]", false},
        ShapeCase{"adcontrol/links[starts-with(site,'a')]", false}, ShapeCase{"adcontrol/links[site='a'", false},
        ShapeCase{"adcontrol/links[site='unbalanced]", false}, ShapeCase{"adcontrol/*", false},
        ShapeCase{"/adcontrol/links", false}, ShapeCase{"adcontrol/links/link", false},
        ShapeCase{"adcontrol/links[text='a']", false},
        ShapeCase{"adcontrol/links[@other='a']", true}));  // read, then left to XPath by the index

// The cache must read every text exactly as the reader does, whether it meets the text's shape for
// the first time or fills in a shape read from another text. Texts of one shape follow each other
// here, with literals that look like syntax, quotes of the other kind and empty literals.
TEST(RecordQueryCache, ReadsEveryTextAsTheReaderDoes) {
  const std::vector<std::string> texts = {
      "adcontrol/links",
      "adcontrol/links[site='a' and link='b' and type='PopUp' and annoyance='' and not(auto_added = 'Yes')]",
      "adcontrol/links[site='x]y' and link='and not(' and type='' and annoyance='a\"b' and not(auto_added = 'No')]",
      "adcontrol/links[site=\"it's\" and link='b' and type='PopUp' and annoyance='' and not(auto_added = 'Yes')]",
      "adcontrol/links[site=\"o'k\" and link='concat(' and type='All' and annoyance='x' and not(auto_added = '')]",
      "adcontrol/links[site=concat('a', \"'\", 'b\"c')]",
      "adcontrol/links[site=concat('x', \"'\", 'y\"')]",
      "adcontrol/links[site=concat('a')]",
      "adcontrol/links[contains(url,'a.b') or contains(url,'b')]",
      "adcontrol/links[contains(url,'') or contains(url,' or ')]",
      "adcontrol/links[@deleted = 'Yes']",
      "adcontrol/links[@deleted = 'No' ]",
      "adcontrol/links[@deleted = 'No']",
      "adcontrol/links['a'=site]",
      "adcontrol/links['site'=site]",
      "adcontrol/links[(site='a' or site='b') and not(temp='')]",
      "adcontrol/links[(site='c' or site='') and not(temp='d')]",
      "adcontrol/links[site=1 or link='a']",
      "adcontrol/links[site=1 or link='b']",
      "adcontrol/links[site='unbalanced]",
      "adcontrol/links[site='a'][temp='']",
      "adcontrol/links[site='b'][temp='c']",
      "adcontrol/links[site!='a' and site!=\"b\"]",
      "adcontrol/links[site!='c' and site!=\"d\"]",
  };
  auto same = [](const RecordQuery& a, const RecordQuery& b, const std::string& text) {
    EXPECT_EQ(a.root, b.root) << text;
    EXPECT_EQ(a.record, b.record) << text;
    EXPECT_EQ(a.top, b.top) << text;
    ASSERT_EQ(a.requiredCount, b.requiredCount) << text;
    for (int i = 0; i < a.requiredCount; ++i)
      EXPECT_EQ(a.required[static_cast<std::size_t>(i)], b.required[static_cast<std::size_t>(i)]) << text;
    ASSERT_EQ(a.terms.size(), b.terms.size()) << text;
    for (std::size_t i = 0; i < a.terms.size(); ++i) {
      EXPECT_EQ(a.terms[i].op, b.terms[i].op) << text << " term " << i;
      EXPECT_EQ(a.terms[i].name, b.terms[i].name) << text << " term " << i;
      EXPECT_EQ(a.terms[i].value, b.terms[i].value) << text << " term " << i;
      EXPECT_EQ(a.terms[i].left, b.terms[i].left) << text << " term " << i;
      EXPECT_EQ(a.terms[i].right, b.terms[i].right) << text << " term " << i;
    }
  };
  RecordQueryCache cache;
  RecordQuery cached;  // reused, as the document reuses its query
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      RecordQuery fresh;
      const bool read = parseRecordQuery(text, fresh);
      ASSERT_EQ(cache.parse(text, cached), read) << text;
      if (read) same(fresh, cached, text);
    }
  }
}

// A document where string values are not what the text looks like at first sight.
const char* const kTricky =
    "<?xml version=\"1.0\"?>\n<adcontrol>\n"
    "\t<links><site>a</site><site>b</site><temp/></links>\n"                    // repeated field
    "\t<links><site>a<i>x</i>c</site><temp>Yes</temp></links>\n"                // child element: "axc"
    "\t<links><site> a </site></links>\n"                                       // blanks kept
    "\t<links><link>x</link></links>\n"                                         // no site, no temp
    "\t<links deleted=\"Yes\"><site>&#233;</site><temp></temp></links>\n"       // character reference
    "\t<links><site><![CDATA[a]]><!-- c --></site><temp>it's</temp></links>\n"  // CDATA and comment: "a"
    "\t<other><site>a</site></other>\n"                                         // not a record
    "\t<links xmlns=\"urn:x\"><site>a</site></links>\n"                         // a record in a namespace
    "</adcontrol>\n";

class TrickyDocument : public StoreTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { openWith("adcontrol", kTricky); }
};

TEST_P(TrickyDocument, TheIndexGivesXPathsRecordsInDocumentOrder) {
  LiveDocument& live = *col.GetXMLDoc("adcontrol")->Live();
  const std::string expression = "adcontrol/links[" + GetParam() + "]";
  auto byIndex = live.select(expression);
  ASSERT_TRUE(byIndex.has_value()) << expression;
  auto byXPath = selectNodes(live.doc(), expression);
  ASSERT_TRUE(byXPath.has_value());
  EXPECT_EQ(*byIndex, *byXPath) << expression << " selects " << byXPath->size();
}

INSTANTIATE_TEST_SUITE_P(Predicates, TrickyDocument,
                         ::testing::Values("site='a'", "site='b'", "site!='a'", "not(site='a')", "site=''", "temp=''",
                                           "not(temp='')", "temp!=''", "site='axc'", "site=' a '",
                                           "site='a ' or site=' a'", "site='\xC3\xA9'", "contains(site,'x')",
                                           "contains(site,'')", "contains(temp,'')", "contains(site,'b')",
                                           "@deleted='Yes'", "@deleted!='Yes'", "not(@deleted='Yes')",
                                           "temp=" + xpathLiteral("it's"), "'a'=site and not(temp='Yes')", "nofield=''",
                                           "not(nofield='')"));

TEST_F(StoreTest, ADocumentWithEntityReferencesNeverReachesTheIndex) {
  // Entity content is refused at load (it can stand for gigabytes of text), so neither the index
  // nor XPath ever meets an entity reference: the file is kept aside and the defaults answer.
  clsXMLdom& d = openWith("adcontrol",
                          "<?xml version=\"1.0\"?>\n<!DOCTYPE adcontrol [<!ENTITY e \"ab\">]>\n"
                          "<adcontrol><links><site>&e;</site></links><links><site>ab</site></links></adcontrol>\n");
  EXPECT_EQ(d.WhyNotUsed(), "declares entities");
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  rs.Filter("site='ab'");
  EXPECT_EQ(rs.RecordCount(), 0);
}

TEST_F(StoreTest, TheIndexFollowsEveryChangeWithoutBeingBuiltAgain) {
  openWith("adcontrol", "<?xml version=\"1.0\"?>\n<adcontrol><links><site>a</site><auto_added/></links></adcontrol>\n");
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  rs.Filter("site='a'");
  ASSERT_EQ(rs.RecordCount(), 1);
  LiveDocument* live = col.GetXMLDoc("adcontrol")->Live().get();
  const std::size_t built = live->indexBytes();
  EXPECT_GT(built, 0u);
  rs.SetField("site", "b");
  rs.AddNew("link", "new");
  rs.SetField("site", "a");
  rs.Filter("site='a'");
  EXPECT_EQ(rs.GetField("link"), "new");
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.Filter("site='b'");
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.Delete();
  rs.Filter("site='b'");
  EXPECT_EQ(rs.RecordCount(), 0);
  col.GetXMLDoc("adcontrol")->value("site", "c");  // the first site element: the new record's
  rs.Filter("site='c'");
  EXPECT_EQ(rs.GetField("link"), "new");
  EXPECT_EQ(col.GetXMLDoc("adcontrol")->Live().get(), live);
}

// A notifier refresh can run a decision between AddNew and the trim: a second recordset's filters
// and deletes in between leave the first one's next steps right.
TEST_F(StoreTest, ChangesFromAnotherRecordsetInTheMiddleAreSeen) {
  openWith("adcontrol",
           "<?xml version=\"1.0\"?>\n<adcontrol><links><site>a</site><auto_added>Yes</auto_added></links>"
           "<links><site>b</site><auto_added>Yes</auto_added></links></adcontrol>\n");
  clsXMLrecordset outer(col), inner(col);
  outer.Source("adcontrol");
  inner.Source("adcontrol");
  outer.Filter("auto_added='Yes'");
  outer.AddNew("site", "c");
  inner.Filter("site='a'");
  inner.Delete();
  inner.Filter("auto_added='Yes'");  // the new record is not learned yet
  EXPECT_EQ(inner.RecordCount(), 1);
  outer.SetField("auto_added", "Yes");
  outer.Filter("auto_added='Yes'");
  EXPECT_EQ(outer.RecordCount(), 2);
  EXPECT_EQ(outer.GetField("site"), "c");
  outer.MoveLast();
  outer.Delete();
  EXPECT_EQ(outer.RecordCount(), 1);
  EXPECT_EQ(outer.GetField("site"), "c");
  inner.Filter("");
  EXPECT_EQ(inner.RecordCount(), 1);
}

}  // namespace
}  // namespace vornex::store
