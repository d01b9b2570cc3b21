// Reading a document: every record, field and text (the white space between elements among them)
// comes back as the file held it, whatever its shape and length; texts of every kind can be
// changed, copied and freed afterwards; and the bounds that keep a document's memory in
// proportion to its file hold exactly where they are drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/LiveDocument.h"
#include "store/XmlDoc.h"
#include "store/clsXMLdom.h"

namespace vornex::store {
namespace {

std::string repeat(const std::string& s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

// A record with texts of every length the parser stores differently: short ones (kept inside
// their node), longer ones, indentation of every width (runs of up to 60 blanks are shared), and
// a text that holds markup characters.
std::string field(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}
std::string linkOf(std::size_t i) { return "site" + std::to_string(i % 37) + ".example/" + repeat("p", i % 90); }
std::string indentOf(std::size_t i) { return "\n" + repeat("\t", i % 3) + repeat(" ", i % 70); }
std::string record(std::size_t i) {
  const std::string in = indentOf(i);
  return in + "<links>" + in + " " + field("link", linkOf(i)) + in + " " + field("type", i % 2 ? "PopUp" : "Flash") +
         in + " <count/>" + in + " " + field("annoyance", "a &lt; b &amp; " + std::to_string(i)) + in + "</links>";
}
std::string ruleList(std::size_t records) {
  std::string s = "<?xml version=\"1.0\"?>\n<adcontrol>";
  for (std::size_t i = 0; i < records; ++i) s += record(i);
  return s + "\n</adcontrol>\n";
}

std::vector<xmlNode*> elementChildren(const xmlNode* parent) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = parent->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}

struct Shape {
  const char* what;
  std::string text;
};

std::vector<Shape> shapes() {
  std::vector<Shape> s;
  for (const char* name : {"passwordcontrol", "stats", "options", "configure", "adcontrol", "cookiecontrol",
                           "offendingsites", "offendingwords", "_addnew_adcontrol", "_addnew_cookiecontrol",
                           "_addnew_offendingsites", "_addnew_offendingwords"})
    s.push_back({name, clsXMLdom::LoadResourceXML(name)});
  // Longer than the pieces the parser is fed, so texts and tags lie across the joins.
  s.push_back({"a rule list of many pieces", ruleList(3000)});
  s.push_back({"a Latin-1 list of many pieces",
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<offendingwords>" +
                   repeat("\n\t<words>\n\t\t<value>caf\xe9 cr\xe8me br\xfbl\xe9\x65</value>\n\t\t<enabled>-1</enabled>"
                          "\n\t</words>",
                          3000) +
                   "\n</offendingwords>\n"});
  s.push_back({"comments, instructions and character data",
               "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<options>\n\t<?editor x?>\n\t<startup><![CDATA[<b>]]>"
               "</startup><!-- " +
                   repeat("c", 70000) + " -->\n</options>\n"});
  s.push_back({"no white space at all", "<?xml version=\"1.0\"?>\n<stats><counts><a>1</a><b/></counts></stats>\n"});
  return s;
}

class EveryShape : public ::testing::TestWithParam<Shape> {};

TEST_P(EveryShape, IsWrittenBackAsItWasRead) {
  std::string why;
  XmlDocPtr doc = parseXml(GetParam().text, &why);
  ASSERT_TRUE(doc) << why;
  EXPECT_EQ(xmlText(doc.get()), GetParam().text);
  // A copy (a snapshot) holds the same.
  EXPECT_EQ(xmlText(copyXml(doc.get()).get()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Documents, EveryShape, ::testing::ValuesIn(shapes()));

TEST(XmlDocRead, EveryRecordKeepsItsFieldsTextsAndWhiteSpace) {
  const std::size_t n = 3000;
  XmlDocPtr doc = parseXml(ruleList(n));
  ASSERT_TRUE(doc);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  std::vector<xmlNode*> records = elementChildren(root);
  ASSERT_EQ(records.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const xmlNode* r = records[i];
    ASSERT_EQ(nodeName(r), "links");
    ASSERT_NE(r->prev, nullptr);
    EXPECT_EQ(r->prev->type, XML_TEXT_NODE) << i;
    EXPECT_EQ(nodeText(r->prev), indentOf(i)) << i;
    EXPECT_EQ(nodeText(firstElementChild(r, "link")), linkOf(i)) << i;
    EXPECT_EQ(nodeText(firstElementChild(r, "type")), i % 2 ? "PopUp" : "Flash") << i;
    EXPECT_EQ(nodeText(firstElementChild(r, "count")), "") << i;
    EXPECT_EQ(nodeText(firstElementChild(r, "annoyance")), "a < b & " + std::to_string(i)) << i;
    EXPECT_EQ(elementChildren(r).size(), 4u) << i;
  }
}

// Texts the parser keeps inside their node, texts several nodes share, and texts of their own:
// each can be changed, copied into other documents and freed, in any order (the sanitizers of
// the test run see a wrong free).
TEST(XmlDocRead, TextsOfEveryKindCanBeChangedCopiedAndFreed) {
  const std::string text = ruleList(40);
  auto live = std::make_shared<LiveDocument>(parseXml(text));
  ASSERT_TRUE(live->doc());
  XmlDocPtr other = parseXml(ruleList(3));
  ASSERT_TRUE(other);
  xmlNode* root = xmlDocGetRootElement(live->doc());
  std::vector<xmlNode*> records = elementChildren(root);
  ASSERT_EQ(records.size(), 40u);

  // Copies go into a document that reads on after this one is gone, and out as detached trees.
  XmlNodePtr detached(xmlDocCopyNode(records[5], nullptr, 1));
  xmlNode* copied = xmlDocCopyNode(records[6], other.get(), 1);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(xmlAddChild(xmlDocGetRootElement(other.get()), copied), nullptr);

  for (std::size_t i = 0; i < records.size(); i += 2) {
    xmlNode* r = records[i];
    live->setText(firstElementChild(r, "type"), "Timer");                              // a short text
    live->setText(firstElementChild(r, "link"), "changed.example/" + repeat("x", i));  // a longer one
    live->setText(r->prev, "\n  ");                                                    // indentation
    live->setText(firstElementChild(r, "count"), "7");                                 // an empty field
  }
  live->retire(records[1]);
  live->retire(records[3]->prev);
  XmlDocPtr snapshot = copyXml(live->doc());
  live.reset();

  EXPECT_EQ(nodeText(firstElementChild(detached.get(), "link")), linkOf(5));
  EXPECT_EQ(nodeText(firstElementChild(copied, "annoyance")), "a < b & 6");
  ASSERT_TRUE(LiveDocument(std::move(snapshot)).doc());
  XmlDocPtr again = parseXml(xmlText(other.get()));
  ASSERT_TRUE(again);
  EXPECT_EQ(elementChildren(xmlDocGetRootElement(again.get())).size(), 4u);

  // The detached copy goes into the other document, which then goes first.
  auto otherLive = std::make_shared<LiveDocument>(std::move(other));
  ASSERT_TRUE(otherLive->insertFirst(detached.get()));
  static_cast<void>(detached.release());
  EXPECT_EQ(nodeText(firstElementChild(firstElementChild(xmlDocGetRootElement(otherLive->doc())), "link")), linkOf(5));
}

TEST(XmlDocRead, ChangedTextsAreWrittenAsChanged) {
  auto live = std::make_shared<LiveDocument>(parseXml("<?xml version=\"1.0\"?>\n<r>\n\t<a>-1</a>\n\t<b/>\n</r>\n"));
  xmlNode* root = xmlDocGetRootElement(live->doc());
  live->setText(firstElementChild(root, "a"), "0");
  live->setText(firstElementChild(root, "b"), "a text longer than sixteen bytes");
  live->setText(root->children, "\n    ");
  EXPECT_EQ(xmlText(live->doc()),
            "<?xml version=\"1.0\"?>\n<r>\n    <a>0</a>\n\t<b>a text longer than sixteen bytes</b>\n</r>\n");
}

// The bounds hold exactly where they are drawn: the densest text of each shape that the node
// bound lets through is read, one unit more is refused, and so for the attributes of one element.
struct Dense {
  const char* what;
  std::string head;  // with `headNodes` nodes
  std::size_t headNodes;
  std::string unit;  // each adds `unitNodes` nodes
  std::size_t unitNodes;
  std::string tail;  // adds no node
};

class DensestAccepted : public ::testing::TestWithParam<Dense> {};

TEST_P(DensestAccepted, OneUnitMoreIsRefused) {
  const Dense& d = GetParam();
  auto text = [&](std::size_t n) { return d.head + repeat(d.unit, n) + d.tail; };
  auto fits = [&](std::size_t n) {
    return d.headNodes + n * d.unitNodes <= maxXmlNodesFor(d.head.size() + n * d.unit.size() + d.tail.size());
  };
  std::size_t n = 0;
  while (n < 10'000'000 && fits(n + 1)) ++n;
  ASSERT_GT(n, 1000u) << d.what;
  ASSERT_LT(n, 10'000'000u) << d.what << " is no denser than the bound";
  std::string why;
  EXPECT_TRUE(parseXml(text(n), &why)) << d.what << ": " << why;
  EXPECT_FALSE(parseXml(text(n + 1), &why)) << d.what;
  EXPECT_EQ(why, "holds more elements than a document of its size") << d.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DensestAccepted,
    ::testing::Values(
        // declaration, root, <t>, its text
        Dense{"empty elements", "<?xml version=\"1.0\"?><options><t>x</t>", 4, "<a/>", 1, "</options>"},
        Dense{"indented empty elements", "<?xml version=\"1.0\"?><options>", 2, "\n<a/>", 2, "</options>"},
        Dense{"elements with text", "<?xml version=\"1.0\"?><options>", 2, "<a>x</a>", 2, "</options>"},
        Dense{"text and comments", "<?xml version=\"1.0\"?><options>", 2, "x<!---->", 2, "</options>"},
        Dense{"records with an attribute", "<?xml version=\"1.0\"?><options>", 2, "<a b=''/>", 3, "</options>"}));

TEST(XmlDocBounds, AnElementMayCarryAFewHundredAttributesAndNoMore) {
  auto withAttributes = [](std::size_t n) {
    std::string s = "<?xml version=\"1.0\"?><options><startup";
    for (std::size_t i = 0; i < n; ++i) s += " a" + std::to_string(i) + "='" + repeat("v", 20) + "'";
    return s + ">x</startup></options>";
  };
  std::string why;
  EXPECT_TRUE(parseXml(withAttributes(kMaxXmlAttributes), &why)) << why;
  EXPECT_FALSE(parseXml(withAttributes(kMaxXmlAttributes + 1), &why));
  EXPECT_EQ(why, "has an element with more attributes than any document");
  // An equals sign inside a quoted value or a text is no attribute.
  EXPECT_TRUE(parseXml("<?xml version=\"1.0\"?><options><startup a='" + repeat("=", 1000) + "'>" + repeat("=", 1000) +
                           "</startup></options>",
                       &why))
      << why;
}

}  // namespace
}  // namespace vornex::store
