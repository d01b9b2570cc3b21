// Hostile pages: nesting hundreds of thousands of levels deep, elements with a hundred thousand
// attributes, formatting elements the parser keeps and copies again and again. The tree stops
// nesting at the parser's depth (the rest goes flat, in order, into the deepest element), keeps a
// bounded number of attributes and of formatting elements; ordinary sloppy pages that close
// nothing are built exactly as before. How long hostile pages take is measured in
// bench/bench_hostile.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/HtmlWriter.h"

using namespace vornex;
using dom::Document;
using dom::HtmlParser;

namespace {

std::size_t depthOf(const dom::Node& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const dom::Node*, std::size_t>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [n, d] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, d);
    for (const auto& c : n->children()) todo.push_back({c.get(), d + 1});
  }
  return deepest;
}

std::shared_ptr<dom::Node> rootOf(const std::shared_ptr<Document>& d) {
  return std::dynamic_pointer_cast<dom::Node>(d->documentElement());
}

// How many x the page's text holds: none of the text may go.
std::size_t xs(Document& d) {
  std::string text = d.body()->innerText();
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), 'x'));
}

std::string repeat(const std::string& s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

TEST(HtmlLimits, APageNestedThreeHundredThousandLevelsDeepIsBuiltFlatBelowTheLimit) {
  const std::string html = repeat("<div>", 300000) + "bottom" + repeat("</div>", 300000);
  auto d = Document::fromHtml(html, "http://deep.example/");
  // Only the tags within the markup depth reached the parser; the tree holds no more.
  EXPECT_LE(d->getElementsByTagName("DIV").size(), HtmlParser::kMaxMarkupDepth);
  auto root = rootOf(d);
  ASSERT_TRUE(root);
  EXPECT_LE(depthOf(*root), HtmlParser::kMaxDepth + 1);
  EXPECT_NE(d->body()->innerText().find("bottom"), std::string::npos);
}

TEST(HtmlLimits, BelowTheDepthLimitTheRestGoesFlatInDocumentOrder) {
  // HTML and BODY are levels 1 and 2: the 510th DIV is at the limit.
  std::string html;
  for (int i = 1; i <= 515; ++i) html += "<div id=d" + std::to_string(i) + ">";
  html += "<span>x</span>tail";
  auto d = Document::fromHtml(html, "http://deep.example/");
  auto root = rootOf(d);
  EXPECT_EQ(depthOf(*root), HtmlParser::kMaxDepth + 1);
  auto last = d->getElementById("d510");
  ASSERT_TRUE(last);
  auto* node = dynamic_cast<dom::Node*>(last.get());
  std::vector<std::string> kids;
  for (const auto& c : node->children())
    kids.push_back(c->nodeName() + (c->findAttribute("id") ? c->findAttribute("id")->value : ""));
  EXPECT_EQ(kids, (std::vector<std::string>{"DIVd511", "DIVd512", "DIVd513", "DIVd514", "DIVd515", "SPAN", "#text",
                                            "#text"}));
  // Below the limit nothing changed.
  ASSERT_TRUE(d->getElementById("d509"));
  EXPECT_EQ(dynamic_cast<dom::Node*>(d->getElementById("d509").get())->children().size(), 1u);
}

TEST(HtmlLimits, AnElementKeepsItsFirstAttributesOnly) {
  std::string tag = "<p id=first";
  for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + "=\"v>\"";
  tag += " title=lost>text</p>";
  auto d = Document::fromHtml(tag, "http://attrs.example/");
  auto p = d->getElementById("first");
  ASSERT_TRUE(p);
  auto* node = dynamic_cast<dom::Node*>(p.get());
  EXPECT_EQ(node->attributes().size(), HtmlParser::kMaxAttributes);
  EXPECT_EQ(node->findAttribute("a254")->value, "v>");  // quoted '>' never ends the tag
  EXPECT_EQ(node->findAttribute("title"), nullptr);
  EXPECT_EQ(p->innerText(), "text");
}

TEST(HtmlLimits, SloppyPagesThatCloseNothingAreBuiltInFull) {
  struct Case {
    const char* what;
    std::string html;
    const char* tag;
    std::size_t count;
  };
  const std::size_t n = 3 * HtmlParser::kMaxMarkupDepth;
  for (const Case& c :
       {Case{"paragraphs", repeat("<p>para", n), "P", n}, Case{"list items", "<ul>" + repeat("<li>item", n), "LI", n},
        Case{"table cells", "<table>" + repeat("<tr><td>a<td>b", n), "TD", 2 * n},
        Case{"options", "<select>" + repeat("<option>o", n), "OPTION", n},
        Case{"definitions", "<dl>" + repeat("<dt>t<dd>d", n), "DD", n},
        Case{"fonts left open in paragraphs", repeat("<p><font color=red>x", n), "P", n},
        // The parser keeps three alike and opens them again in every paragraph.
        Case{"fonts left open in paragraphs, copied", repeat("<p><font color=red>x", n), "FONT", 4 * n - 6},
        // The parser takes the bold out of the block, and a copy of it goes inside.
        Case{"bold across a block", repeat("<b><div>x</b></div>", n), "B", 2 * n},
        Case{"bold across a block, as divs", repeat("<b><div>x</b></div>", n), "DIV", n},
        Case{"links across blocks", repeat("<a href=a><div>x</a></div>", n), "A", 2 * n},
        Case{"void elements", repeat("<br><img src=a.gif><input>", n), "IMG", n},
        Case{"self-closed drawings", "<svg>" + repeat("<path d='M0'/>", n) + "</svg>", "PATH", n},
        Case{"tags inside a script", "<script>" + repeat("<div>", n) + "</script><div id=x>x</div>", "DIV", 1},
        Case{"tags inside a comment", "<!--" + repeat("<div>", n) + "--><div>x</div>", "DIV", 1}}) {
    auto d = Document::fromHtml(c.html, "http://sloppy.example/");
    EXPECT_EQ(d->getElementsByTagName(c.tag).size(), c.count) << c.what;
  }
}

TEST(HtmlLimits, TagsPastTheMarkupDepthAreLeftOutWithTheirEndTagsButNotTheirText) {
  const std::size_t n = HtmlParser::kMaxMarkupDepth + 100;
  std::string html = repeat("<b>", n) + "deep" + repeat("</b>", n) + "<i>after</i>";
  auto d = Document::fromHtml(html, "http://deep.example/");
  EXPECT_LE(depthOf(*rootOf(d)), HtmlParser::kMaxDepth + 1);
  std::string text = d->body()->innerText();
  EXPECT_NE(text.find("deep"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
  EXPECT_EQ(d->getElementsByTagName("I").size(), 1u);
}

// Formatting elements the parser keeps in its list: a page can have it keep thousands and copy
// every one wherever text follows, or make it keep elements open that our count takes for closed.
TEST(HtmlLimits, FormattingElementsThePageLeavesOpenAreBounded) {
  const auto distinctBold = [](std::size_t n, std::size_t from) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += "<b a" + std::to_string(from + k) + ">";
    return s;
  };
  {
    // Rounds of a paragraph holding distinct bold tags, closed by its end tag, then text.
    std::string html;
    const std::size_t rounds = 40;
    for (std::size_t r = 0; r < rounds; ++r) html += "<p>" + distinctBold(200, r * 200) + "</p>x";
    auto d = Document::fromHtml(html, "http://bold.example/");
    // The first round's bold tags, and the parser's copies of them after the paragraph.
    EXPECT_EQ(d->getElementsByTagName("B").size(), 2 * HtmlParser::kMaxFormatting);
    EXPECT_EQ(d->getElementsByTagName("P").size(), rounds);
    EXPECT_EQ(xs(*d), rounds);
  }
  {
    // A handful of distinct bold tags the parser copies into every paragraph that follows.
    const std::string html = "<p>" + distinctBold(HtmlParser::kMaxFormatting, 0) + repeat("<p>x", 20000);
    auto d = Document::fromHtml(html, "http://bold.example/");
    const std::size_t bold = d->getElementsByTagName("B").size();
    EXPECT_GT(bold, 20 * HtmlParser::kMaxFormatting);  // copied as long as the budget lasts
    EXPECT_LE(bold, HtmlParser::copyBudget(html.size()) + 2 * HtmlParser::kMaxFormatting);
    EXPECT_EQ(d->getElementsByTagName("P").size(), 20001u);
    EXPECT_EQ(xs(*d), 20000u);
  }
  {
    // Attributes of the formatting elements kept, together.
    std::string wide = "<i";
    for (int k = 0; k < 40; ++k) wide += " a" + std::to_string(k) + "=1";
    auto d = Document::fromHtml("<p>" + wide + " n=1>" + wide + " n=2>" + wide + " n=3>x", "http://wide.example/");
    EXPECT_EQ(d->getElementsByTagName("I").size(), HtmlParser::kMaxFormattingAttributes / 41);
    EXPECT_EQ(xs(*d), 1u);
  }
  {
    // Bold across a block, then an end tag the parser ignores: the SPAN stays open there, and so
    // every SPAN nests in the one before. Past the markup depth they are left out.
    const std::size_t n = 3 * HtmlParser::kMaxMarkupDepth;
    auto d = Document::fromHtml(repeat("<b><div>x</b></div><span></b>", n), "http://span.example/");
    EXPECT_LE(d->getElementsByTagName("SPAN").size(), HtmlParser::kMaxMarkupDepth);
    EXPECT_LE(depthOf(*rootOf(d)), HtmlParser::kMaxDepth + 1);
    EXPECT_EQ(xs(*d), n);
  }
}

TEST(HtmlLimits, FragmentsKeepTheSameLimits) {
  auto nodes = HtmlParser::parseFragment("DIV", repeat("<span>", 2000) + "x");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_LE(depthOf(*nodes[0]), HtmlParser::kMaxDepth + 1);
}

}  // namespace
