// The record cursor: filters, moves, fields, adding and deleting records, saving, bulk removal,
// standalone lists, and recordsets that share one document while it changes.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "StoreFixture.h"
#include "store/DocumentTexts.h"
#include "store/XPathQuote.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

// Four ad rules, indented as the program writes them: two user rules and two learned ones.
const char* const kRules =
    "<?xml version=\"1.0\"?>\n<adcontrol>\n"
    "\t<links>\n\t\t<link>a.example/one</link>\n\t\t<type>PopUp</type>\n\t\t<site>a.example</site>\n"
    "\t\t<auto_added/>\n\t\t<action>Allow</action>\n\t\t<temp/>\n\t</links>\n"
    "\t<links>\n\t\t<link>b.example/two</link>\n\t\t<type>Flash</type>\n\t\t<site>b.example</site>\n"
    "\t\t<auto_added/>\n\t\t<action>Block</action>\n\t\t<temp/>\n\t</links>\n"
    "\t<links>\n\t\t<link>c.example/three</link>\n\t\t<type>PopUp</type>\n\t\t<site>c.example</site>\n"
    "\t\t<auto_added>Yes</auto_added>\n\t\t<action>Block</action>\n\t\t<temp/>\n\t</links>\n"
    "\t<links>\n\t\t<link>o'brien.example/four</link>\n\t\t<type>PopUp</type>\n\t\t<site>o'brien.example</site>\n"
    "\t\t<auto_added>Yes</auto_added>\n\t\t<action>Block</action>\n\t\t<temp/>\n\t</links>\n"
    "</adcontrol>\n";

// Every test starts from kRules opened as the adcontrol document. Tests that call openWith again
// replace it before making recordsets.
class RecordsetTest : public StoreTest {
 protected:
  void SetUp() override { openWith("adcontrol", kRules); }

  // An empty filter selects every record, because Filter("") expands to the bare record path.
  std::unique_ptr<clsXMLrecordset> rules(const std::string& filter = {}) {
    auto rs = std::make_unique<clsXMLrecordset>(col);
    rs->Source("adcontrol");
    rs->Filter(filter);
    return rs;
  }
  // The links of every selected record, walked the way callers walk them.
  static std::vector<std::string> walk(clsXMLrecordset& rs, const char* field = "link") {
    std::vector<std::string> out;
    // MoveFirst, then GetField until Eof. Reading stops at Eof, where GetField would give "".
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetField(field));
    return out;
  }
  using Links = std::vector<std::string>;
};

// The path is root element plus first record element, so the tab and newline text before the first
// links element is skipped.
TEST_F(RecordsetTest, TheRecordPathSkipsTheLeadingWhiteSpace) { EXPECT_EQ(rules()->RecordPath(), "adcontrol/links"); }

TEST_F(RecordsetTest, TheRecordPathIsFoundPastCommentsAndWithoutADeclaration) {
  // Comments and a processing instruction before the root, a first child that is a comment, and no
  // XML declaration all leave the path unchanged.
  openWith("adcontrol",
           "<!-- mine -->\n<?pi x?>\n<adcontrol><!-- first --><links><link>x</link><auto_added/></links></adcontrol>");
  auto rs = rules();
  EXPECT_EQ(rs->RecordPath(), "adcontrol/links");
  EXPECT_EQ(rs->RecordCount(), 1);
}

// filter is what the caller passes, expression is what Filter() reports afterwards, and links are
// the expected matches in document order.
struct FilterCase {
  std::string filter;
  std::string expression;
  std::vector<std::string> links;
};

class Filters : public RecordsetTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, BuildTheExpressionAndSelect) {
  auto rs = rules(GetParam().filter);
  EXPECT_EQ(rs->Filter(), GetParam().expression);
  EXPECT_EQ(walk(*rs), GetParam().links);
  EXPECT_EQ(rs->RecordCount(), static_cast<int>(GetParam().links.size()));
}

// A bare predicate gets wrapped as adcontrol/links[...], while text already starting with the
// record path is kept as is. xpathLiteral switches to double quotes for an apostrophe, so the
// injection-shaped value matches nothing. Comparison is case-sensitive, since A.EXAMPLE finds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Expressions, Filters,
    ::testing::Values(FilterCase{"",
                                 "adcontrol/links",
                                 {"a.example/one", "b.example/two", "c.example/three", "o'brien.example/four"}},
                      FilterCase{"type='PopUp' and auto_added = 'Yes'",
                                 "adcontrol/links[type='PopUp' and auto_added = 'Yes']",
                                 {"c.example/three", "o'brien.example/four"}},
                      FilterCase{"adcontrol/links[auto_added ='Yes']",
                                 "adcontrol/links[auto_added ='Yes']",
                                 {"c.example/three", "o'brien.example/four"}},
                      FilterCase{"contains(link,'two') or contains(link,'one')",
                                 "adcontrol/links[contains(link,'two') or contains(link,'one')]",
                                 {"a.example/one", "b.example/two"}},
                      FilterCase{"site=" + xpathLiteral("o'brien.example"),
                                 "adcontrol/links[site=\"o'brien.example\"]",
                                 {"o'brien.example/four"}},
                      FilterCase{"site=" + xpathLiteral("x' or '1'='1"), "adcontrol/links[site=\"x' or '1'='1\"]", {}},
                      FilterCase{"site='A.EXAMPLE'", "adcontrol/links[site='A.EXAMPLE']", {}},
                      FilterCase{"action != 'Block'", "adcontrol/links[action != 'Block']", {"a.example/one"}}));

// An unparsable filter leaves an empty selection with Eof and Bof both true, not the four records
// from before.
TEST_F(RecordsetTest, AnInvalidFilterSelectsNothingInsteadOfKeepingTheOldSelection) {
  auto rs = rules();
  rs->Filter("site='unbalanced");
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->Bof());
}

TEST_F(RecordsetTest, RecordCountOnAFreshRecordsetCountsAllRecords) {
  // Source alone already selects every record and makes the first current, so Bof is true and
  // fields can be read without calling Filter.
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 4);
  EXPECT_EQ(rs.GetField("link"), "a.example/one");
}

// The walk goes: position 0; MoveNext lands on the second record; MoveLast gives position 3;
// MoveNext past the end gives Eof and empty fields; MovePrevious from Eof returns to the last
// record. MovePrevious before the first record gives Eof, not Bof.
TEST_F(RecordsetTest, MovesWalkTheSelection) {
  auto rs = rules();
  EXPECT_EQ(rs->Position(), 0);
  rs->MoveNext();
  EXPECT_EQ(rs->GetField("link"), "b.example/two");
  rs->MoveLast();
  EXPECT_EQ(rs->Position(), 3);
  EXPECT_EQ(rs->GetField("link"), "o'brien.example/four");
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->GetField("link"), "");
  rs->MovePrevious();
  EXPECT_EQ(rs->GetField("link"), "o'brien.example/four");
  rs->MoveFirst();
  rs->MovePrevious();
  EXPECT_TRUE(rs->Eof());
  rs->MoveFirst();
  EXPECT_EQ(rs->GetField("link"), "a.example/one");
}

// With no records both flags are true, and MoveLast cannot leave Eof.
TEST_F(RecordsetTest, AnEmptySelectionIsBothEofAndBof) {
  auto rs = rules("site='none.example'");
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->Bof());
  rs->MoveLast();
  EXPECT_TRUE(rs->Eof());
}

TEST_F(RecordsetTest, FieldsReadAndWrite) {
  auto rs = rules("site='b.example'");
  EXPECT_EQ(rs->GetField("action"), "Block");
  // A field that doesn't exist and an empty element (auto_added/) both read as "".
  EXPECT_EQ(rs->GetField("no_such_field"), "");
  EXPECT_EQ(rs->GetField("auto_added"), "");
  rs->SetField("action", "Allow");
  EXPECT_TRUE(rs->Changed());
  EXPECT_EQ(rs->GetField("action"), "Allow");
  // Everyone sharing the document sees it.
  EXPECT_EQ(col.GetXMLDoc("adcontrol")->value("action"), "Allow");
  // The edit is made in the shared document, not a copy, so a second recordset filtering afresh
  // reads it.
  EXPECT_EQ(rules("site='b.example'")->GetField("action"), "Allow");
}

// Whatever a field held, it ends up holding exactly the new text as one text node (none for an
// empty text), and a text node some selection holds keeps its old text.
TEST_F(RecordsetTest, SettingAFieldLeavesExactlyTheNewText) {
  struct Case {
    const char* before;  // the link field's content in the file
    std::string value;
    const char* after;  // the field as written
  } cases[] = {
      {"a.example/one", "x", "<link>x</link>"},
      {"a.example/one", "", "<link/>"},
      {"", "x", "<link>x</link>"},
      {"", "", "<link/>"},
      {"a<i>b</i>c", "x", "<link>x</link>"},
      {"a<!-- c --><![CDATA[b]]>", "x", "<link>x</link>"},
      {"a.example/one", "a<b&c", "<link>a&lt;b&amp;c</link>"},
      {"a.example/one",
       std::string("a\x01"
                   "b"),
       "<link>a b</link>"},
  };
  // Each case reopens the document so the link field starts out holding c.before.
  for (const auto& c : cases) {
    openWith("adcontrol", std::string("<?xml version=\"1.0\"?>\n<adcontrol><links><link>") + c.before +
                              "</link><site>a.example</site></links></adcontrol>\n");
    auto rs = rules("site='a.example'");
    ASSERT_FALSE(rs->Eof()) << c.before;
    rs->SetField("link", c.value);
    // Old child elements, comments and CDATA all go, leaving a single text node. Markup characters
    // are escaped on save, and a control byte such as 0x01 is replaced by a space.
    EXPECT_EQ(nodeXml(firstElementChild(rs->Current(), "link")), c.after) << c.before << " <- " << c.value;
    // The new text must also be found by a fresh filter, so the edit reaches what filtering
    // searches.
    EXPECT_EQ(rules("link=" + xpathLiteral(c.value))->RecordCount(), 1) << c.before << " <- " << c.value;
  }
  // This selection holds the link text node "a b" left by the last case. SetField then puts a new
  // node in the field and does not edit the held one, which is why the two reads below differ.
  auto texts = rules("adcontrol/links/link/text()");
  ASSERT_EQ(texts->RecordCount(), 1);
  auto rs = rules("site='a.example'");
  rs->SetField("link", "y");
  EXPECT_EQ(nodeText(texts->Current()), "a b");
  EXPECT_EQ(rs->GetField("link"), "y");
}

// Changed turns true even though the document text is byte-for-byte the same.
TEST_F(RecordsetTest, SettingAMissingFieldChangesNothingButIsStillAChange) {
  auto rs = rules("site='b.example'");
  std::string before = xmlText(col.GetXMLDoc("adcontrol")->Document());
  rs->SetField("no_such_field", "x");
  EXPECT_TRUE(rs->Changed());
  EXPECT_EQ(xmlText(col.GetXMLDoc("adcontrol")->Document()), before);
}

// Update saves nothing until a change. After saving it clears Changed, so a second Update writes
// nothing. The saved file holds the whole document, untouched records included.
TEST_F(RecordsetTest, UpdateSavesTheWholeDocumentOnlyAfterAChange) {
  auto rs = rules("site='a.example'");
  std::size_t before = writes();
  rs->Update();
  EXPECT_EQ(writes(), before);
  rs->SetField("temp", "Yes");
  rs->Update();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_FALSE(rs->Changed());
  std::string file = readRaw(pathOf("adcontrol"));
  EXPECT_NE(file.find("<temp>Yes</temp>"), std::string::npos);
  EXPECT_NE(file.find("o'brien.example/four"), std::string::npos);
  rs->Update();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(rs->FilePath(), pathOf("adcontrol"));
}

TEST_F(RecordsetTest, AddNewInsertsAFirstRecordFromTheTemplate) {
  auto rs = rules("auto_added = 'Yes'");
  rs->MoveNext();
  rs->AddNew("link", "new.example/x");
  // The new record comes from the template's defaults (type All, action Block). It becomes current
  // at the same position, 1, but RecordCount stays 2 until the next Filter picks it up.
  EXPECT_TRUE(rs->CurrentInDocument());
  EXPECT_EQ(rs->GetField("link"), "new.example/x");
  EXPECT_EQ(rs->GetField("type"), "All");
  EXPECT_EQ(rs->GetField("action"), "Block");
  EXPECT_EQ(rs->Position(), 1);
  EXPECT_EQ(rs->RecordCount(), 2);  // seen after the next filter only
  rs->SetField("auto_added", "Yes");
  rs->SetField("site", "new.example");

  // The new record is inserted as the root's first child, ahead of the indenting text, so it comes
  // first in document order.
  xmlNode* root = xmlDocGetRootElement(col.GetXMLDoc("adcontrol")->Document());
  EXPECT_EQ(root->children->type, XML_ELEMENT_NODE);  // before the leading white space
  EXPECT_EQ(nodeText(firstElementChild(root->children, "link")), "new.example/x");

  rs->Filter("auto_added = 'Yes'");
  EXPECT_EQ(walk(*rs), (Links{"new.example/x", "c.example/three", "o'brien.example/four"}));
}

TEST_F(RecordsetTest, AddNewWithAFieldTheTemplateLacksInsertsNothing) {
  // When the template lacks the named field nothing is inserted. The current record is a detached
  // copy: it can be read and written, but the document is unchanged and the next Filter still
  // finds four records.
  auto rs = rules();
  std::string before = xmlText(col.GetXMLDoc("adcontrol")->Document());
  rs->AddNew("no_such_field", "x");
  EXPECT_FALSE(rs->Eof());
  EXPECT_FALSE(rs->CurrentInDocument());
  EXPECT_EQ(rs->GetField("type"), "All");
  rs->SetField("link", "lost.example");
  EXPECT_EQ(rs->GetField("link"), "lost.example");
  EXPECT_EQ(xmlText(col.GetXMLDoc("adcontrol")->Document()), before);
  rs->Filter("");
  EXPECT_EQ(rs->RecordCount(), 4);
}

// AddNew with every field at once makes what AddNew with the first field and SetField with each
// other one make: the same document, the same current record and position, the same changed flag.
struct AddNewFieldsCase {
  // Used by PrintTo and by the name generator as the readable test name.
  const char* name;
  const char* filter;
  // The position the recordset is left on before AddNew, which both runs must share.
  int moves;  // MoveNext calls before adding
  std::vector<std::pair<std::string, std::string>> fields;
};

// Lets gtest print a failing case by name instead of dumping its bytes.
void PrintTo(const AddNewFieldsCase& c, std::ostream* os) { *os << c.name; }

class AddNewFields : public RecordsetTest, public ::testing::WithParamInterface<AddNewFieldsCase> {
 protected:
  // A snapshot of everything the two ways of adding could differ in: document text, current record
  // markup, position, flags, and the learned records.
  struct Seen {
    std::string document, current;
    std::int32_t position;
    bool changed, inDocument, eof;
    std::vector<std::string> learned;
  };
  // The learned list comes from a fresh recordset, so the comparison also covers what later
  // filters see, not just the cursor state.
  Seen look(clsXMLCol& c, clsXMLrecordset& rs) {
    Seen s{xmlText(c.GetXMLDoc("adcontrol")->Document()),
           rs.Current() ? nodeXml(rs.Current()) : std::string(),
           rs.Position(),
           rs.Changed(),
           rs.CurrentInDocument(),
           rs.Eof(),
           {}};
    clsXMLrecordset after(c);
    after.Source("adcontrol");
    after.Filter("auto_added='Yes'");
    s.learned = walk(after);
    return s;
  }
};

TEST_P(AddNewFields, MakeWhatAddNewAndSetFieldMake) {
  const AddNewFieldsCase& c = GetParam();
  // One field at a time, in a store of its own over the same file.
  clsXMLCol stepwise{StoreContext{desk.files(), desk.folders(), 2, "jo"}};
  stepwise.Open("adcontrol", false);
  clsXMLrecordset one(stepwise);
  one.Source("adcontrol");
  one.Filter(c.filter);
  for (int i = 0; i < c.moves; ++i) one.MoveNext();
  one.AddNew(c.fields.front().first, c.fields.front().second);
  // Every field after the first goes through SetField, matching what the span overload has to
  // reproduce.
  for (std::size_t i = 1; i < c.fields.size(); ++i) one.SetField(c.fields[i].first, c.fields[i].second);

  auto all = rules(c.filter);
  for (int i = 0; i < c.moves; ++i) all->MoveNext();
  std::vector<clsXMLrecordset::FieldText> fields;
  for (const auto& [f, v] : c.fields) fields.push_back({f, v});
  // The span overload takes every field at once; the comparison below requires the same end state
  // as the stepwise run.
  all->AddNew(std::span<const clsXMLrecordset::FieldText>(fields));

  Seen a = look(stepwise, one), b = look(col, *all);
  EXPECT_EQ(b.document, a.document);
  EXPECT_EQ(b.current, a.current);
  EXPECT_EQ(b.position, a.position);
  EXPECT_EQ(b.changed, a.changed);
  EXPECT_EQ(b.inDocument, a.inDocument);
  EXPECT_EQ(b.eof, a.eof);
  EXPECT_EQ(b.learned, a.learned);
}

INSTANTIATE_TEST_SUITE_P(
    Recordset, AddNewFields,
    ::testing::Values(
        AddNewFieldsCase{"ALearnedRule",
                         "auto_added='Yes'",
                         1,
                         {{"link", "new.example/x"},
                          {"type", "PopUp"},
                          {"annoyance", ""},
                          {"site", "new.example"},
                          {"add_time", "1/15/2026 9:00:00 AM"},
                          {"auto_added", "Yes"},
                          {"action", "Block"},
                          {"count", "1"},
                          {"temp", ""}}},
        AddNewFieldsCase{"OneFieldOnly", "", 0, {{"link", "only.example"}}},
        // A value the template has replaced by an empty one, and one set twice: the last wins.
        AddNewFieldsCase{"EmptiedAndRepeated", "", 2, {{"site", "s.example"}, {"type", ""}, {"site", "t.example"}}},
        AddNewFieldsCase{"AFieldTheTemplateLacksIsPassedOver",
                         "",
                         0,
                         {{"link", "a.example"}, {"no_such_field", "x"}, {"action", "Allow"}}},
        // Without the first field nothing goes in; the others still fill the copy that stays current.
        AddNewFieldsCase{
            "WithoutTheFirstFieldNothingGoesIn", "", 0, {{"no_such_field", "x"}, {"link", "lost.example"}}},
        // Text a page hands in that XML can't hold is made savable the same way.
        AddNewFieldsCase{"TextThatNeedsCleaning",
                         "site='a.example'",
                         0,
                         {{"link", std::string("bad\x01\xff link")}, {"annoyance", "a < b & \"c\""}}}),
    [](const ::testing::TestParamInfo<AddNewFieldsCase>& i) { return std::string(i.param.name); });

// Even with no Filter yet, AddNew inserts into the document; the next Filter("") shows the new
// record first.
TEST_F(RecordsetTest, AddNewBeforeAnyFilterStillAddsTheRecord) {
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  rs.AddNew("link", "first.example");
  EXPECT_TRUE(rs.CurrentInDocument());
  rs.Filter("");
  EXPECT_EQ(rs.GetField("link"), "first.example");
}

TEST_F(RecordsetTest, AddNewUsesTheTemplateOfEachDocument) {
  struct TemplateCase {
    const char* doc;
    const char* field;
    const char* other;
    const char* otherValue;
  };
  // Loads every document, so each name in the table has its own template whose default fields the
  // check reads.
  col.OpenAll(false);
  for (const TemplateCase& c : {TemplateCase{"cookiecontrol", "url", "protocol", "http://"},
                                TemplateCase{"offendingsites", "site", "filter", "-1"},
                                TemplateCase{"offendingwords", "value", "block_page", "-1"},
                                TemplateCase{"adcontrol", "link", "type", "All"}}) {
    clsXMLrecordset rs(col);
    rs.Source(c.doc);
    rs.Filter("");
    int before = rs.RecordCount();
    rs.AddNew(c.field, "added");
    EXPECT_EQ(rs.GetField(c.other), c.otherValue) << c.doc;
    rs.Filter("");
    EXPECT_EQ(rs.RecordCount(), before + 1) << c.doc;
    EXPECT_EQ(rs.GetField(c.field), "added") << c.doc;
  }
}

TEST_F(RecordsetTest, DeleteRemovesTheCurrentRecordAndFiltersAgain) {
  auto rs = rules("auto_added = 'Yes'");
  rs->MoveNext();
  // Delete returns true and filters again, so with one learned record left, position goes from 1
  // back to 0.
  EXPECT_TRUE(rs->Delete());
  EXPECT_EQ(rs->Position(), 0);
  EXPECT_EQ(walk(*rs), (Links{"c.example/three"}));
  // The record is taken out of the document outright, not marked with a deleted attribute.
  EXPECT_EQ(xmlText(col.GetXMLDoc("adcontrol")->Document()).find("deleted"), std::string::npos);
  EXPECT_EQ(rules()->RecordCount(), 3);
}

TEST_F(RecordsetTest, DeletingTheLastMatchingRecordLeavesEof) {
  auto rs = rules("site='b.example'");
  rs->Delete();
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->Bof());
}

TEST_F(RecordsetTest, TrimmingFromTheEndWithMoveLastAndDelete) {
  auto rs = rules();
  // Each Delete filters again, so RecordCount drops by one per pass, and the loop ends with the
  // first two records.
  while (rs->RecordCount() > 2) {
    rs->MoveLast();
    rs->Delete();
  }
  EXPECT_EQ(walk(*rs), (Links{"a.example/one", "b.example/two"}));
}

// At Eof there is no current record, so Delete removes nothing and all four stay.
TEST_F(RecordsetTest, DeleteWithoutACurrentRecordRemovesNothing) {
  auto rs = rules();
  rs->MoveLast();
  rs->MoveNext();
  rs->Delete();
  EXPECT_EQ(rs->RecordCount(), 4);
}

struct ContainsCase {
  const char* what;
  std::string filter;
  // The "no current record" cases move past their single match to Eof.
  int moves;  // MoveNext calls after the filter
  const char* text;
  bool found;
};

void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.what; }

class ContainsSearch : public RecordsetTest, public ::testing::WithParamInterface<ContainsCase> {};

// Contains first searches the current record's markup, then the whole document text, and the
// search is case-sensitive. At Eof on a non-empty selection it still searches the document. On an
// empty selection it returns false even for text the document holds.
TEST_P(ContainsSearch, LooksAtTheCurrentRecordThenTheWholeDocument) {
  const ContainsCase& c = GetParam();
  auto rs = rules(c.filter);
  for (int i = 0; i < c.moves; ++i) rs->MoveNext();
  EXPECT_EQ(rs->Contains(c.text), c.found) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsSearch,
    ::testing::Values(
        ContainsCase{"in the current record", "site='a.example'", 0, "a.example/one", true},
        ContainsCase{"markup of the current record", "site='a.example'", 0, "<action>Allow</action>", true},
        ContainsCase{"only in another record of the document", "site='a.example'", 0, "b.example/two", true},
        ContainsCase{"in a record outside the selection", "auto_added = 'Yes'", 1, "a.example/one", true},
        ContainsCase{"nowhere", "site='a.example'", 0, "z.example", false},
        ContainsCase{"case counts", "site='a.example'", 0, "A.EXAMPLE", false},
        ContainsCase{"no current record", "site='a.example'", 1, "b.example/two", true},
        ContainsCase{"no current record, nowhere", "site='a.example'", 1, "z.example", false},
        ContainsCase{"empty selection", "site='none.example'", 0, "a.example", false}));

// The floating-layer lists ask whether a signature is listed while any record is current.
TEST_F(RecordsetTest, AStandaloneListFindsAnEntryWhileAnotherRecordIsCurrent) {
  clsXMLrecordset rs(col);
  // A list made from literal text instead of a file. After two AddNew calls, Filter("") keeps the
  // first selection, which is the list's own entry with an empty url, yet Contains still finds
  // both added entries in the document.
  rs.OpenXML(std::string(kFloatControlXml));
  rs.Source("floatcontrol");
  rs.AddNew("url", "sig-1");
  rs.AddNew("url", "sig-2");
  rs.Filter("");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.GetField("url"), "");
  EXPECT_TRUE(rs.Contains("<url>sig-1</url>"));
  EXPECT_TRUE(rs.Contains("<url>sig-2</url>"));
  EXPECT_FALSE(rs.Contains("<url>sig-3</url>"));
}

TEST_F(RecordsetTest, CopyWithoutSelectionAndLoadDocumentRemoveTheSelectedRecords) {
  auto cleaner = rules("auto_added = 'Yes'");
  auto reader = rules();
  // The copy is a separate document without the selected records; the shared one keeps all four
  // until LoadDocument puts the copy in its place.
  XmlDocPtr copy = cleaner->CopyWithoutSelection();
  EXPECT_EQ(col.GetXMLDoc("adcontrol")->Document() != copy.get(), true);
  EXPECT_EQ(reader->RecordCount(), 4);  // the shared document is untouched so far
  cleaner->LoadDocument(copy.get());
  EXPECT_EQ(cleaner->RecordPath(), "adcontrol/links");
  // The reader sees the replacement only at its next Filter.
  reader->Filter("");
  EXPECT_EQ(walk(*reader), (Links{"a.example/one", "b.example/two"}));
}

TEST_F(RecordsetTest, AListEmptiedOfEveryRecordStillFiltersAndAdds) {
  auto rs = rules();
  // Selecting every record and copying without them leaves just the root. RecordPath survives, and
  // AddNew still has its template to add from.
  XmlDocPtr empty = rs->CopyWithoutSelection();
  rs->LoadDocument(empty.get());
  EXPECT_EQ(rs->RecordPath(), "adcontrol/links");
  rs->Filter("");
  EXPECT_EQ(rs->RecordCount(), 0);
  rs->AddNew("link", "again.example");
  rs->Filter("link='again.example'");
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(RecordsetTest, AddNewAfterTheDocumentWasReplacedAddsToTheDocumentInUse) {
  auto rs = rules("auto_added = 'Yes'");
  XmlDocPtr copy = rs->CopyWithoutSelection();
  rs->LoadDocument(copy.get());
  // AddNew goes into the document loaded by LoadDocument, and Update saves that document to the
  // file.
  rs->AddNew("link", "kept.example");
  rs->SetField("auto_added", "Yes");
  rs->Update();
  EXPECT_NE(readRaw(pathOf("adcontrol")).find("kept.example"), std::string::npos);
  rs->Filter("auto_added = 'Yes'");
  EXPECT_EQ(walk(*rs), (Links{"kept.example"}));
}

// Recordsets over one document keep working while another changes it under them; their next
// filter brings them up to date.
TEST_F(RecordsetTest, AStaleSelectionSurvivesAnotherRecordsetsDelete) {
  auto walker = rules();
  // The walker keeps reading the deleted node. Its SetField lands on that detached node, and
  // MoveNext continues from the old selection to the third record. Only Filter brings the count
  // down to 3.
  walker->MoveNext();  // on b.example/two
  auto other = rules("site='b.example'");
  other->Delete();
  EXPECT_EQ(walker->GetField("link"), "b.example/two");
  walker->SetField("temp", "Yes");  // reaches no document, harms nothing
  walker->MoveNext();
  EXPECT_EQ(walker->GetField("link"), "c.example/three");
  walker->Filter("");
  EXPECT_EQ(walker->RecordCount(), 3);
}

TEST_F(RecordsetTest, AStaleSelectionSurvivesTheDocumentBeingReplaced) {
  auto walker = rules();
  walker->MoveLast();
  // The shared document is replaced while the walker is on the last record. It still reads that
  // record, and its Delete acts on the old document, so the fresh one keeps z.example.
  XmlDocPtr fresh = parseXml("<?xml version=\"1.0\"?>\n<adcontrol><links><link>z.example</link></links></adcontrol>");
  col.GetXMLDoc("adcontrol")->LoadDocument(fresh.get());
  EXPECT_EQ(walker->GetField("link"), "o'brien.example/four");
  walker->Delete();  // works on the document its selection came from
  walker->Filter("");
  EXPECT_EQ(walk(*walker), (Links{"z.example"}));
}

TEST_F(RecordsetTest, AStaleSelectionSurvivesASettingThatReplacesRecords) {
  auto walker = rules();
  walker->MoveNext();
  // Setting the root element's text removes every record at once; the walker's held record stays
  // readable, and its next Filter finds none.
  col.GetXMLDoc("adcontrol")->value("adcontrol", "");
  EXPECT_EQ(walker->GetField("link"), "b.example/two");
  walker->Filter("");
  EXPECT_EQ(walker->RecordCount(), 0);
}

TEST_F(RecordsetTest, AStaleSelectionSurvivesReopeningAndRollback) {
  clsXMLdom& d = *col.GetXMLDoc("adcontrol");
  auto walker = rules();
  // After Rollback the walker still reads "changed.example", so Rollback puts in other nodes and
  // leaves the held node as it was. Open with true gives a document whose first link differs from
  // the file's, which the walker sees only after Filter.
  d.Snapshot();
  d.value("link", "changed.example");
  d.Rollback();
  EXPECT_EQ(walker->GetField("link"), "changed.example");
  col.Open("adcontrol", true);
  EXPECT_EQ(walker->GetField("link"), "changed.example");
  walker->Filter("");
  EXPECT_EQ(walker->GetField("link"), "www.advornex.example");
}

// An idle recordset must not make the document keep every record that others add and remove.
TEST_F(RecordsetTest, RemovedRecordsAreKeptOnlyWhileASelectionHoldsThem) {
  auto idle = rules();  // holds the four records of the file
  auto active = rules();
  LiveDocument& live = *col.GetXMLDoc("adcontrol")->Live();
  // Each cycle adds a record at the front, refilters and deletes the last one. The first four
  // cycles delete the file's records, which the idle selection holds, so they are kept; later
  // deletions are held by no selection and are freed. After 300 cycles the document holds
  // cycle296..cycle299, newest first.
  for (int i = 0; i < 300; ++i) {
    active->AddNew("link", "cycle" + std::to_string(i) + ".example");
    active->SetField("temp", "Yes");
    active->Filter("");
    active->MoveLast();
    active->Delete();
    ASSERT_LE(live.retiredCount(), 4u) << "cycle " << i;
  }
  EXPECT_EQ(active->RecordCount(), 4);
  // The four records of the file are gone from the document, but the idle selection still reads them.
  EXPECT_EQ(live.retiredCount(), 4u);
  EXPECT_EQ(walk(*idle), (Links{"a.example/one", "b.example/two", "c.example/three", "o'brien.example/four"}));
  // Refiltering releases the idle hold on the four removed records, so nothing is kept any more.
  idle->Filter("");
  EXPECT_EQ(live.retiredCount(), 0u);
  EXPECT_EQ(walk(*idle), (Links{"cycle299.example", "cycle298.example", "cycle297.example", "cycle296.example"}));
}

// A selection of nodes inside records keeps the records they lie in, and nothing else.
TEST_F(RecordsetTest, ARecordIsKeptWhileASelectionHoldsANodeInsideIt) {
  // Four text nodes, one inside each link, and each one keeps its whole record alive after the
  // record leaves the document.
  auto texts = rules("adcontrol/links/link/text()");
  ASSERT_EQ(texts->RecordCount(), 4);
  LiveDocument& live = *col.GetXMLDoc("adcontrol")->Live();
  auto other = rules("site='b.example'");
  other->Delete();
  // The deleted record is kept because a text node in it is still selected.
  EXPECT_EQ(live.retiredCount(), 1u);
  other->Filter("site='c.example'");
  other->SetField("action", "Allow");  // the old text is held by no one: freed at once
  EXPECT_EQ(live.retiredCount(), 1u);
  col.GetXMLDoc("adcontrol")->value("adcontrol", "");  // every record taken out at once
  EXPECT_EQ(live.retiredCount(), 4u);
  other->Filter("");
  // Refiltering other changes nothing, because texts still holds nodes inside all four removed
  // records.
  EXPECT_EQ(live.retiredCount(), 4u);
  // Each current node is a text node inside a removed record. Contains still finds ".example/",
  // and SetField on a text node throws nothing.
  for (texts->MoveFirst(); !texts->Eof(); texts->MoveNext()) {
    EXPECT_TRUE(texts->Contains(".example/"));
    texts->SetField("link", "x");
  }
  texts->Filter("");
  // Only when texts refilters are the four records freed, and an empty document gives no matches.
  EXPECT_EQ(live.retiredCount(), 0u);
  EXPECT_EQ(texts->RecordCount(), 0);
}

TEST_F(RecordsetTest, ARecordsetOverAMissingDocumentSelectsNothing) {
  // With no such document, Filter selects nothing, AddNew and Update do nothing, and FilePath is
  // "".
  clsXMLrecordset rs(col);
  rs.Source("nothing");
  rs.Filter("x='1'");
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.RecordCount(), 0);
  rs.AddNew("link", "x");
  rs.Update();
  EXPECT_EQ(rs.FilePath(), "");
}

TEST_F(RecordsetTest, AStandaloneListWorksOnItsOwnDocumentAndIsNeverSaved) {
  clsXMLrecordset rs(col);
  rs.OpenXML(std::string(kFloatControlXml));
  rs.Source("floatcontrol");
  // A standalone list uses its root name as RecordPath and floats as its record element. It is
  // never written to disk and never registered in the collection.
  EXPECT_TRUE(rs.Standalone());
  EXPECT_EQ(rs.RecordPath(), "floatcontrol");
  EXPECT_EQ(rs.Filter(), "floatcontrol/floats");
  rs.Filter("");
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.AddNew("url", "id1,10,20,30,40");
  EXPECT_EQ(rs.GetField("url"), "id1,10,20,30,40");
  EXPECT_TRUE(rs.CurrentInDocument());
  rs.Filter("");
  // Filter on a standalone list keeps its first selection, so the added entry is not counted and
  // the list's own empty entry stays current.
  EXPECT_EQ(rs.RecordCount(), 1);  // the selection is never evaluated again
  EXPECT_EQ(rs.GetField("url"), "");
  rs.MoveNext();
  EXPECT_TRUE(rs.Contains("id1,10,20,30,40"));
  std::size_t before = writes();
  rs.SetField("url", "x");
  rs.Update();
  EXPECT_EQ(writes(), before);
  EXPECT_EQ(col.GetXMLDoc("floatcontrol"), nullptr);
}

// A collecting list is walked over everything added to it, and a record deleted from it goes.
TEST_F(RecordsetTest, AStandaloneListRequeriedWalksItsEntriesAndLosesDeletedOnes) {
  clsXMLrecordset rs(col);
  rs.OpenXML(std::string(kFloatControlXml));
  rs.Source("floatcontrol");
  rs.AddNew("url", "a,1,2,3,4");
  rs.AddNew("url", "b,1,2,3,4");
  // Unlike Filter, Requery re-evaluates: three entries, the added ones newest first and the list's
  // own empty one last.
  rs.Requery();
  EXPECT_EQ(rs.RecordCount(), 3);
  std::vector<std::string> urls;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) urls.push_back(rs.GetField("url"));
  EXPECT_EQ(urls, (std::vector<std::string>{"b,1,2,3,4", "a,1,2,3,4", ""}));
  rs.MoveFirst();
  // Deleting the first entry filters again; "a" becomes current and "b" is gone from the document.
  EXPECT_TRUE(rs.Delete());
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.GetField("url"), "a,1,2,3,4");
  EXPECT_FALSE(rs.Contains("b,1,2,3,4"));
}

TEST_F(RecordsetTest, OpenXmlDoesNothingOnceATemplateIsLoaded) {
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  // Once Source has loaded a document's template, OpenXML is ignored, whether given empty text or
  // a full list.
  rs.OpenXML("");
  EXPECT_FALSE(rs.Standalone());
  rs.OpenXML(std::string(kFloatControlXml));
  EXPECT_FALSE(rs.Standalone());
  rs.Filter("");
  rs.AddNew("link", "t.example");
  rs.Filter("link='t.example'");
  EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(RecordsetTest, AStandaloneListFromBrokenTextIsEmpty) {
  clsXMLrecordset rs(col);
  // Text that doesn't parse gives an empty list. AddNew then has nothing to insert into, so Eof
  // stays true.
  rs.OpenXML("<floatcontrol><floats>");
  rs.Source("floatcontrol");
  rs.Filter("");
  EXPECT_TRUE(rs.Bof());
  rs.AddNew("url", "x");
  EXPECT_TRUE(rs.Eof());
}

TEST_F(RecordsetTest, FilterSelectingOtherKindsOfNodesIsHarmless) {
  // The union also selects attributes, namespace nodes and the document node. The count is five,
  // the four text nodes plus the document node.
  auto rs = rules(
      "adcontrol/links/@deleted | adcontrol/links/link/text() | adcontrol/links/namespace::* | adcontrol/links/../..");
  EXPECT_EQ(rs->RecordCount(), 5);  // four texts and the document node
  // Field reads, writes and searches on non-record nodes, then Delete and CopyWithoutSelection,
  // must all finish without failing.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    rs->GetField("link");
    rs->SetField("link", "x");
    rs->Contains("x");
  }
  rs->MoveFirst();
  rs->Delete();
  XmlDocPtr copy = rs->CopyWithoutSelection();
  EXPECT_TRUE(copy);
}

}  // namespace
}  // namespace vornex::store
