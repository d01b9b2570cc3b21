// The record index: which filters it answers itself, and that what it answers is XPath's answer on
// documents where XPath's rules are easy to get wrong. (The random comparison with XPath over
// long edit sequences is IndexDifferentialTest.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreFixture.h"
#include "store/LiveDocument.h"
#include "store/RecordQuery.h"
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
  EXPECT_EQ(ParseRecordQuery(GetParam().expression).has_value(), GetParam().indexed) << GetParam().expression;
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
  auto byXPath = SelectNodes(live.doc(), expression);
  ASSERT_TRUE(byXPath.has_value());
  EXPECT_EQ(*byIndex, *byXPath) << expression << " selects " << byXPath->size();
}

INSTANTIATE_TEST_SUITE_P(Predicates, TrickyDocument,
                         ::testing::Values("site='a'", "site='b'", "site!='a'", "not(site='a')", "site=''", "temp=''",
                                           "not(temp='')", "temp!=''", "site='axc'", "site=' a '",
                                           "site='a ' or site=' a'", "site='\xC3\xA9'", "contains(site,'x')",
                                           "contains(site,'')", "contains(temp,'')", "contains(site,'b')",
                                           "@deleted='Yes'", "@deleted!='Yes'", "not(@deleted='Yes')",
                                           "temp=" + XPathLiteral("it's"), "'a'=site and not(temp='Yes')", "nofield=''",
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
