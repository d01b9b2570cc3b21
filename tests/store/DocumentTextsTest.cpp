// The documents made from text: the emptied rule lists, the floating-layer list and the browser
// list, which must read back as exactly what was put in, whatever the sites and addresses hold.
#include <gtest/gtest.h>

#include <vector>

#include "StoreFixture.h"
#include "store/DocumentTexts.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

// Collects the text of each node the XPath path matches, in document order; a failed selection and
// an empty match both give an empty vector.
std::vector<std::string> texts(xmlDoc* doc, const std::string& path) {
  std::vector<std::string> out;
  auto found = selectNodes(doc, path);
  if (found)
    for (xmlNode* n : *found) out.push_back(nodeText(n));
  return out;
}

TEST(browsersXml, IsBuiltAsTheConfigurationPagesReadIt) {
  // With no entries the result is only the Latin-1 declaration and an empty browsers element, with
  // no showing element.
  EXPECT_EQ(browsersXml({}), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><browsers></browsers>");
  // Each pair becomes one showing element in the order given; the link goes inside a CDATA
  // section, so the & in the query string stays raw.
  EXPECT_EQ(browsersXml({{"a.example", "http://a.example/x?y=1&z=2"}, {"b.example", "http://b.example/"}}),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><browsers>"
            "<showing><site>a.example</site><link><![CDATA[http://a.example/x?y=1&z=2]]></link></showing>"
            "<showing><site>b.example</site><link><![CDATA[http://b.example/]]></link></showing>"
            "</browsers>");
}

// One browser entry to write and parse back; `what` names the case in failure messages.
struct EntryCase {
  const char* what;
  std::string site;
  std::string address;
  // What reads back when it differs from what went in (characters XML can't carry).
  std::string siteRead;
  // An empty siteRead or addressRead means the value must read back unchanged. For example, the
  // Latin-1 byte \xe9 reads back as UTF-8 \xc3\xa9, and \x01 reads back as a space.
  std::string addressRead;
};

// Lets gtest name each parameter by its description instead of printing the struct's bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }

class BrowserEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(BrowserEntries, ReadBackAsTheyWent) {
  const EntryCase& c = GetParam();
  // A fixed first entry checks that the tested entry neither disturbs its neighbour nor changes
  // the order.
  std::string xml = browsersXml({{"first.example", "http://first.example/"}, {c.site, c.address}});
  XmlDocPtr doc = parseXml(xml);
  ASSERT_TRUE(doc) << c.what << ": " << xml;
  EXPECT_EQ(texts(doc.get(), "/browsers/showing/site"),
            (std::vector<std::string>{"first.example", c.siteRead.empty() ? c.site : c.siteRead}))
      << c.what;
  EXPECT_EQ(texts(doc.get(), "/browsers/showing/link"),
            (std::vector<std::string>{"http://first.example/", c.addressRead.empty() ? c.address : c.addressRead}))
      << c.what;
  // Exactly two showing elements: markup in a site or address must not split or add records.
  EXPECT_EQ(texts(doc.get(), "/browsers/showing").size(), 2u) << c.what;
}

// The ]]> cases check that a CDATA end inside an address cannot close the link's section early.
INSTANTIATE_TEST_SUITE_P(
    Texts, BrowserEntries,
    ::testing::Values(
        EntryCase{"plain", "a.example", "http://a.example/page.html", "", ""},
        EntryCase{"end of a section in the address", "a.example", "http://a.example/?q=]]>", "", ""},
        EntryCase{"several section ends", "a.example", "]]>]]]]>>]]", "", ""},
        EntryCase{"a section that spells its own end", "a.example", "x]]><![CDATA[y]]>z", "", ""},
        EntryCase{"markup in the site", "<b>&amp;</b>", "http://a.example/<script>", "", ""},
        EntryCase{"an element smuggled into the site", "x</site><link>evil</link><site>y", "z", "", ""},
        EntryCase{"characters outside ASCII", "caf\xc3\xa9.example", "http://caf\xc3\xa9.example/\xe2\x82\xac", "", ""},
        EntryCase{"Latin-1 bytes", "caf\xe9", "http://a.example/\xe9", "caf\xc3\xa9", "http://a.example/\xc3\xa9"},
        EntryCase{"carriage returns", "a\r\nb", "c\r\nd", "", ""},
        EntryCase{"control characters",
                  std::string("a\x01"
                              "b"),
                  std::string("c\x1f"
                              "d"),
                  "a b", "c d"},
        EntryCase{"empty", "", "", "", ""}));

TEST(EmptyListTexts, HoldOneRecordWithoutFieldsAndNoText) {
  for (std::string_view text : {kEmptyAdControlXml, kEmptyCookieControlXml}) {
    // Both texts must begin with the Latin-1 declaration.
    EXPECT_EQ(text.substr(0, kLatin1Declaration.size()), kLatin1Declaration);
    XmlDocPtr doc = parseXml(text);
    ASSERT_TRUE(doc) << text;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_NE(root, nullptr);
    // The root's first child is a links element with no children: one record with no fields.
    EXPECT_EQ(nodeName(root->children), "links");
    EXPECT_EQ(root->children->children, nullptr);
    // Cast to a node, the whole document's text is empty.
    EXPECT_EQ(nodeText(reinterpret_cast<xmlNode*>(doc.get())), "");
  }
  EXPECT_EQ(kEmptyAdControlXml.substr(kLatin1Declaration.size()), "<adcontrol><links></links></adcontrol>");
  EXPECT_EQ(kEmptyCookieControlXml.substr(kLatin1Declaration.size()), "<cookiecontrol><links></links></cookiecontrol>");
}

// An emptied list is used for the rest of the run; saved as it is, the next opening brings back
// the default rules.
struct EmptiedCase {
  // `name` is used as the collection key and the root element name; `field` is read back;
  // `defaultValue` is its value once the defaults return.
  const char* name;
  std::string_view text;
  const char* field;
  const char* defaultValue;
};

class EmptiedLists : public StoreTest, public ::testing::WithParamInterface<EmptiedCase> {};

TEST_P(EmptiedLists, WorkAsAListAndComeBackWithTheDefaultsWhenReopened) {
  const EmptiedCase& c = GetParam();
  col.Open(c.name, false);
  clsXMLrecordset rs(col);
  rs.Source(c.name);
  XmlDocPtr empty = parseXml(c.text);
  rs.LoadDocument(empty.get());
  // Loading the emptied text sets the record path to the root name followed by /links.
  EXPECT_EQ(rs.RecordPath(), std::string(c.name) + "/links");
  rs.Filter("");
  // An empty filter selects the single field-less record, so the count is 1 and its field is
  // empty.
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetField(c.field), "");
  ASSERT_TRUE(col.GetXMLDoc(c.name)->Save());

  clsXMLdom& again = col.Open(c.name, false);
  // When the saved empty list is reopened, it is moved to a ".empty" file and the default rules
  // take its place.
  EXPECT_EQ(again.KeptAside(), pathOf(c.name) + ".empty");
  EXPECT_EQ(again.value(c.field), c.defaultValue);
  // The recordset is filtered again so it reads the reopened document, not the emptied one.
  rs.Filter("");
  EXPECT_EQ(rs.GetField(c.field), c.defaultValue);
}

INSTANTIATE_TEST_SUITE_P(Lists, EmptiedLists,
                         ::testing::Values(EmptiedCase{"adcontrol", kEmptyAdControlXml, "link", "www.advornex.example"},
                                           EmptiedCase{"cookiecontrol", kEmptyCookieControlXml, "url",
                                                       "payment-service.example/"}));

// A list parsed from text has no file behind it: Standalone is true, and no writes happen even
// after records are added.
TEST_F(StoreTest, AFloatListIsAStandaloneListOfUrlAndTemp) {
  clsXMLrecordset rs(col);
  rs.OpenXML(std::string(kFloatControlXml));
  rs.Source("floatcontrol");
  EXPECT_TRUE(rs.Standalone());
  // Called with no argument, Filter returns the current filter; for this list the default is
  // floatcontrol/floats.
  EXPECT_EQ(rs.Filter(), "floatcontrol/floats");
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.AddNew("url", "id1,1,2,3,4");
  rs.SetField("temp", "Yes");
  EXPECT_EQ(rs.GetField("url"), "id1,1,2,3,4");
  EXPECT_EQ(rs.GetField("temp"), "Yes");
  // Adding with an unknown field leaves the current record outside the document.
  rs.AddNew("no_such_field", "x");
  EXPECT_FALSE(rs.CurrentInDocument());
  EXPECT_EQ(writes(), 0u);
}

}  // namespace
}  // namespace vornex::store
