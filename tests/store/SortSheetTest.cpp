// The three sort sheets on a small rule document: text, number and date keys, both orders.
#include <gtest/gtest.h>

#include <vector>

#include "common/DateTime.h"
#include "store/SortSheets.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

// One <links> record. count and when stay text, so each sheet decides how to read them.
struct Row {
  std::string link;
  std::string count;
  std::string when;
};

// Builds the civil time and renders it with toGeneralText. The trailing comments below show the
// expected text, such as (2026,10,1,0,30,0) giving "10/1/2026 12:30:00 AM".
std::string general(int y, int mo, int d, int h, int mi, int s) {
  return DateTime::fromCivil(y, mo, d, h, mi, s).toGeneralText();
}

// Five rules whose document order matches none of the sorted orders below.
const std::vector<Row>& rows() {
  // Built once on first call. The document order is b, D, a, c, e.
  static const std::vector<Row> r = {
      {"b.example", "9", general(2026, 9, 30, 23, 0, 0)},    // 9/30/2026 11:00:00 PM
      {"D.example", "100", general(2026, 10, 1, 0, 30, 0)},  // 10/1/2026 12:30:00 AM
      {"a.example", "10", general(2025, 12, 31, 12, 0, 0)},  // 12/31/2025 12:00:00 PM
      {"c.example", "-2", general(2026, 10, 1, 13, 5, 9)},   // 10/1/2026 1:05:09 PM
      {"e.example", "2.5", general(2026, 10, 1, 9, 15, 0)},  // 10/1/2026 9:15:00 AM
  };
  return r;
}

// Tabs and newlines are written exactly, because the whitespace test searches for "\n\t\t" between
// child elements.
XmlDocPtr document() {
  std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
  for (const Row& r : rows())
    xml += "\t<links>\n\t\t<link>" + r.link + "</link>\n\t\t<count>" + r.count + "</count>\n\t\t<add_time>" + r.when +
           "</add_time>\n\t</links>\n";
  xml += "</adcontrol>\n";
  return parseXml(xml);
}

// Returns the link texts in document order. A null result from selectNodes gives an empty list.
// The const_cast is there only because selectNodes takes a non-const document.
std::vector<std::string> linksOf(const xmlDoc* doc) {
  std::vector<std::string> out;
  auto found = selectNodes(const_cast<xmlDoc*>(doc), "/adcontrol/links/link");
  if (found)
    for (xmlNode* n : *found) out.push_back(nodeText(n));
  return out;
}

struct SortCase {
  const char* sheet;
  const char* order;
  const char* field;
  std::vector<std::string> links;
};

class SortSheets : public ::testing::TestWithParam<SortCase> {};

// Besides the order, the sorted document must keep adcontrol as its root element.
TEST_P(SortSheets, OrderTheRecords) {
  const SortCase& c = GetParam();
  XmlDocPtr doc = document();
  XmlDocPtr sorted = applySortSheet(doc.get(), c.sheet, c.order, c.field);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(linksOf(sorted.get()), c.links) << c.sheet << " " << c.order;
  EXPECT_EQ(nodeName(xmlDocGetRootElement(sorted.get())), "adcontrol");
}

// The lower-case "sorttext" row still expects a sort, so sheet names are matched without regard to
// case. Counts as text give -2, 10, 100, 2.5, 9, which is c, a, D, e, b. As numbers they give -2,
// 2.5, 9, 10, 100, which is c, e, b, a, D.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortSheets,
    ::testing::Values(
        // Text: byte order, so upper case comes first, and "10" before "9".
        SortCase{"SORTTEXT", "ascending", "link", {"D.example", "a.example", "b.example", "c.example", "e.example"}},
        SortCase{"sorttext", "descending", "link", {"e.example", "c.example", "b.example", "a.example", "D.example"}},
        SortCase{"SORTTEXT", "ascending", "count", {"c.example", "a.example", "D.example", "e.example", "b.example"}},
        // Numbers: by value.
        SortCase{"SORTNUMBER", "ascending", "count", {"c.example", "e.example", "b.example", "a.example", "D.example"}},
        SortCase{
            "SORTNUMBER", "descending", "count", {"D.example", "a.example", "b.example", "e.example", "c.example"}},
        // Dates: year, then month 10 after month 9, then day, then the time of day (12:30 AM first).
        SortCase{
            "SORTDATE", "ascending", "add_time", {"a.example", "b.example", "D.example", "e.example", "c.example"}},
        SortCase{
            "SORTDATE", "descending", "add_time", {"c.example", "e.example", "D.example", "b.example", "a.example"}}));

struct TimeCase {
  std::string earlier;
  std::string later;
};

class DateKeys : public ::testing::TestWithParam<TimeCase> {};

// The later record comes first in the input, so only a real reordering passes.
TEST_P(DateKeys, PutTheEarlierDateFirstWhenAscending) {
  XmlDocPtr doc = parseXml("<l><r><n>later</n><t>" + GetParam().later + "</t></r><r><n>earlier</n><t>" +
                           GetParam().earlier + "</t></r></l>");
  XmlDocPtr sorted = applySortSheet(doc.get(), "SORTDATE", "ascending", "t");
  ASSERT_TRUE(sorted);
  auto names = selectNodes(sorted.get(), "/l/r/n");
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ(nodeText((*names)[0]), "earlier") << GetParam().earlier << " < " << GetParam().later;
}

// The pairs cover month 9 before month 10 and a year boundary. They also cover day 9 before day
// 10, 12:30 AM before 1:00 AM, noon and 1 PM crossings, and one-second steps. The last ones use
// times without seconds, 24-hour times, and a bare date before 0:00:01.
INSTANTIATE_TEST_SUITE_P(Pairs, DateKeys,
                         ::testing::Values(TimeCase{"9/9/2026", "10/1/2026"},
                                           TimeCase{"12/31/2025 11:59:59 PM", "1/1/2026 12:00:00 AM"},
                                           TimeCase{"1/9/2026 5:00:00 PM", "1/10/2026 8:00:00 AM"},
                                           TimeCase{"1/5/2026 12:30:00 AM", "1/5/2026 1:00:00 AM"},
                                           TimeCase{"1/5/2026 11:59:59 AM", "1/5/2026 12:00:00 PM"},
                                           TimeCase{"1/5/2026 12:59:00 PM", "1/5/2026 1:00:00 PM"},
                                           TimeCase{"1/5/2026 9:05:09 AM", "1/5/2026 9:05:10 AM"},
                                           TimeCase{"1/5/2026 2:00 PM", "1/5/2026 2:01 PM"},
                                           TimeCase{"1/5/2026 13:00:00", "1/5/2026 14:00:00"},
                                           TimeCase{"1/5/2026", "1/5/2026 0:00:01 AM"}));

// D.example sorts first and must keep the "\n\t\t" whitespace between its child elements.
TEST(SortSheet, KeepsEveryRecordWithItsWhiteSpace) {
  XmlDocPtr doc = document();
  XmlDocPtr sorted = applySortSheet(doc.get(), "SORTTEXT", "ascending", "link");
  ASSERT_TRUE(sorted);
  std::string text = xmlText(sorted.get());
  EXPECT_NE(text.find("<links>\n\t\t<link>D.example</link>\n\t\t<count>100</count>"), std::string::npos) << text;
}

class SheetKeepsOtherNodes : public ::testing::TestWithParam<const char*> {};

// Notes kept in a rule file by hand survive sorting, and are not taken for records.
TEST_P(SheetKeepsOtherNodes, CommentsInstructionsAndTextAreCopiedUnchanged) {
  // The input puts comments and editor instructions before, inside and after the root. It also has
  // loose text between the two records and an attribute on the root.
  XmlDocPtr doc = parseXml(
      "<?xml version=\"1.0\"?>\n<!-- before the root -->\n<?editor top?>\n"
      "<l attr=\"kept\">\n\t<!-- about the list -->\n\t<r><n>b</n><k>2</k><t>1/2/2026</t></r>\n"
      "\t<?editor inside?>\n\tloose text\n\t<r><n>a</n><k>1</k><t>1/1/2026</t></r>\n</l>\n<!-- after the root -->\n");
  ASSERT_TRUE(doc);
  // Each sheet sorts on its own field: n for text, k for number and t for date. Under every key,
  // record a comes before b.
  const char* field = std::string(GetParam()) == "SORTTEXT" ? "n" : std::string(GetParam()) == "SORTNUMBER" ? "k" : "t";
  XmlDocPtr sorted = applySortSheet(doc.get(), GetParam(), "ascending", field);
  ASSERT_TRUE(sorted);
  std::string text = xmlText(sorted.get());
  auto names = selectNodes(sorted.get(), "/l/r/n");
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ(nodeText((*names)[0]), "a") << text;
  EXPECT_EQ(nodeText((*names)[1]), "b") << text;

  // Gives 0 when selectNodes finds nothing, so a missing node fails the count instead of crashing.
  auto count = [&](const std::string& path) {
    auto found = selectNodes(sorted.get(), path);
    return found ? found->size() : 0u;
  };
  EXPECT_EQ(count("/comment()[. = ' before the root ']"), 1u) << text;
  EXPECT_EQ(count("/processing-instruction('editor')[. = 'top']"), 1u) << text;
  EXPECT_EQ(count("/comment()[. = ' after the root ']"), 1u) << text;
  EXPECT_EQ(count("/l/comment()[. = ' about the list ']"), 1u) << text;
  EXPECT_EQ(count("/l/processing-instruction('editor')[. = 'inside']"), 1u) << text;
  EXPECT_EQ(count("/l/text()[contains(., 'loose text')]"), 1u) << text;
  EXPECT_EQ(count("/l[@attr = 'kept']"), 1u) << text;
  // In their order, the ones beside the root on their side of it.
  EXPECT_LT(text.find("before the root"), text.find("<?editor top?>")) << text;
  EXPECT_LT(text.find("<?editor top?>"), text.find("<l")) << text;
  EXPECT_GT(text.find("after the root"), text.find("</l>")) << text;
  // Inside the root, the comment must still come before the instruction, as it does in the input.
  EXPECT_LT(text.find("about the list"), text.find("<?editor inside?>")) << text;
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetKeepsOtherNodes, ::testing::Values("SORTTEXT", "SORTNUMBER", "SORTDATE"));

TEST(SortSheet, ParametersAreValuesNotExpressions) {
  XmlDocPtr doc = document();
  // Each field holds quotes, parentheses or a function call. Every one must still yield all five
  // records, and the output must contain no "root:" text.
  for (const char* field : {"link' or '1'='1", "a\"b'c", ")", "document('/etc/passwd')"}) {
    XmlDocPtr sorted = applySortSheet(doc.get(), "SORTTEXT", "ascending", field);
    ASSERT_TRUE(sorted) << field;
    EXPECT_EQ(linksOf(sorted.get()).size(), 5u);
    EXPECT_EQ(xmlText(sorted.get()).find("root:"), std::string::npos);
  }
}

// An unknown sheet name and a null document both give an empty pointer.
TEST(SortSheet, AnUnknownSheetGivesNothing) {
  XmlDocPtr doc = document();
  EXPECT_FALSE(applySortSheet(doc.get(), "SORTCOLOUR", "ascending", "link"));
  EXPECT_FALSE(applySortSheet(nullptr, "SORTTEXT", "ascending", "link"));
}

}  // namespace
}  // namespace vornex::store
