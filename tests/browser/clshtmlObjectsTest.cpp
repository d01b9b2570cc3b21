// The active element classifier: for each element type it knows, what it answers about the
// page's active element; the embedded-source search; calls by a name it does not know.
#include <gtest/gtest.h>

#include "browser/clshtmlObjects.h"
#include "platform/dom/Document.h"
#include "platform/sim/SimDesktop.h"

using namespace vornex;
using browser::clshtmlObjects;

namespace {

class ClassifierTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  std::shared_ptr<sim::SimBrowser> browser;

  // Opens the page in a window and focuses the element with that id (none: nothing focused).
  void load(const std::string& html, const std::string& focusId = {},
            const std::string& url = "http://pages.example/p.html") {
    // Defining the page at the address makes opening that address load this HTML; the wait below
    // lets the page load before focusing.
    desk.browsers().pages().define(url, html);
    browser = desk.browsers().open(url);
    desk.loop().pumpPending();
    ASSERT_TRUE(browser->topDocument());
    if (!focusId.empty()) focus(browser->topDocument(), focusId);
  }
  static void focus(const std::shared_ptr<dom::Document>& d, const std::string& id) {
    auto e = std::static_pointer_cast<dom::Node>(d->getElementById(id));
    ASSERT_TRUE(e) << id;
    d->setActiveElement(e);
  }
  // Runs "My" + typeName as the new-window check does and answers the link.
  std::string classify(const std::string& typeName, bool* foundInside = nullptr) {
    clshtmlObjects c;
    c.SetBrowser(browser);
    c.SetTypeName(typeName);
    EXPECT_TRUE(c.CallByName("My" + typeName)) << typeName;
    if (foundInside) *foundInside = c.FoundInside();
    return c.Link();
  }
};

// A focusId of "" focuses nothing; link is the expected answer.
struct Case {
  const char* what;
  const char* html;
  const char* focusId;
  const char* typeName;
  const char* link;
};

class ClassifierTable : public ClassifierTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ClassifierTable, AnswersTheLinkOfTheActiveElement) {
  const Case& c = GetParam();
  load(c.html, c.focusId);
  EXPECT_EQ(classify(c.typeName), c.link) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    EveryElementType, ClassifierTable,
    ::testing::Values(
        Case{"anchor: its address", R"(<body><a id=a href="/go.html">go</a></body>)", "a", "HTMLAnchorElement",
             "http://pages.example/go.html"},
        Case{"anchor asked of a focused image: nothing", R"(<body><img id=i src="x.gif"></body>)", "i",
             "HTMLAnchorElement", ""},
        Case{"list box: the selected value",
             R"(<body><select id=s><option value=one>1<option selected value="http://b.example/">2</select></body>)",
             "s", "HTMLSelectElement", "http://b.example/"},
        Case{"embed: its source", R"(<body><embed id=e src="http://ads.example/m.swf"></body>)", "e", "HTMLEmbed",
             "http://ads.example/m.swf"},
        Case{"object: its source", R"(<body><object id=o src="http://ads.example/o.swf"></object></body>)", "o",
             "HTMLObjectElement", "http://ads.example/o.swf"},
        Case{"object with data only", R"(<body><object id=o data="http://ads.example/d.swf"></object></body>)", "o",
             "HTMLObjectElement", "http://ads.example/d.swf"},
        Case{"image: its source", R"(<body><img id=i src="/pic.gif"></body>)", "i", "HTMLImg",
             "http://pages.example/pic.gif"},
        Case{"iframe: its source", R"(<body><iframe id=f src="http://ads.example/f.html"></iframe></body>)", "f",
             "HTMLIFrame", "http://ads.example/f.html"},
        Case{"frame: its source",
             R"(<frameset cols="50%,50%"><frame id=f src="/left.html"><frame src="/right.html"></frameset>)", "f",
             "HTMLFrame", "http://pages.example/left.html"},
        Case{"script: its src", R"(<head><script id=s src="http://ads.example/pop.js"></script></head><body></body>)",
             "s", "HTMLScriptElement", "http://ads.example/pop.js"},
        Case{"text input: nothing", R"(<body><input id=t type=text name=q></body>)", "t", "HTMLInputElement", ""},
        Case{"input without a type is a text input", R"(<body><input id=t name=q></body>)", "t", "HTMLInputElement",
             ""},
        Case{"button input: its handler",
             R"X(<body><input id=b type=button value=Go onclick="window.open('x.html')"></body>)X", "b",
             "HTMLInputElement", "window.open('x.html')"},
        Case{"submit input without a handler: its type", R"(<body><input id=b type=SUBMIT></body>)", "b",
             "HTMLInputElement", "submit"},
        Case{"image input: its source", R"(<body><input id=b type=image src="/b.gif"></body>)", "b", "HTMLInputElement",
             "http://pages.example/b.gif"},
        Case{"table cell with a background",
             R"(<body><table><tr><td id=c background="/bg.gif">x</td></tr></table></body>)", "c", "HTMLTableCell",
             "http://pages.example/bg.gif"},
        Case{"table cell holding a script",
             R"(<body><table><tr><td id=c><script src="http://ads.example/c.js"></script></td></tr></table></body>)",
             "c", "HTMLTableCell", "http://ads.example/c.js"},
        Case{"table cell: the page's embedded object, its codeBase first",
             R"(<body><table><tr><td id=c>x</td></tr></table>)"
             R"(<object src="http://ads.example/o.swf" codebase="http://ads.example/cab/"></object></body>)",
             "c", "HTMLTableCell", "http://ads.example/cab/"},
        Case{"body: the first embedded script of the body",
             R"(<body><embed src="http://ads.example/e.swf"><script src="http://ads.example/b.js"></script></body>)",
             "", "HTMLbody", "http://ads.example/b.js"},
        Case{"body reported as HTMLBody reaches MyHTMLbody",
             R"(<body><iframe src="http://ads.example/if.html"></iframe></body>)", "", "HTMLBody",
             "http://ads.example/if.html"},
        Case{"body: a script of the head when the body has none",
             R"(<head><script src="http://ads.example/h.js"></script></head><body><p>x</p></body>)", "", "HTMLbody",
             "http://ads.example/h.js"},
        Case{"body with nothing embedded: nothing", R"(<body><p>plain</p></body>)", "", "HTMLbody", ""},
        Case{"nothing focused: Unknown", R"(<body><script src="http://ads.example/n.js"></script></body>)", "",
             "Nothing", "Unknown"}));

TEST_F(ClassifierTest, AnUnknownTypeNameHasNoMethodAndLeavesTheLinkEmpty) {
  load("<body><p id=p>x</p></body>", "p");
  clshtmlObjects c;
  c.SetBrowser(browser);
  c.SetTypeName("HTMLParaElement");
  // An unknown type has no method: CallByName reports false, the link stays empty, and HasMethod
  // ignores case in the names it does know.
  EXPECT_FALSE(c.CallByName("MyHTMLParaElement"));
  EXPECT_EQ(c.Link(), "");
  EXPECT_FALSE(clshtmlObjects::HasMethod("MyHTMLParaElement"));
  EXPECT_TRUE(clshtmlObjects::HasMethod("myhtmlanchorelement"));
}

TEST_F(ClassifierTest, SettingTheTypeNameClearsTheLink) {
  load(R"(<body><a id=a href="http://x.example/">x</a></body>)", "a");
  clshtmlObjects c;
  c.SetBrowser(browser);
  c.SetTypeName("HTMLAnchorElement");
  ASSERT_TRUE(c.CallByName("MyHTMLAnchorElement"));
  EXPECT_EQ(c.Link(), "http://x.example/");
  // Setting a new type name clears the previous link, so a stale answer never survives a change of
  // type.
  c.SetTypeName("HTMLImg");
  EXPECT_EQ(c.Link(), "");
  EXPECT_EQ(c.TypeName(), "HTMLImg");
}

TEST_F(ClassifierTest, FoundInsideTellsWhetherTheSearchMetASearchedTag) {
  bool inside = true;
  load(R"(<body><p>nothing embedded</p></body>)");
  EXPECT_EQ(classify("HTMLbody", &inside), "");
  // FoundInside is false when the search met none of the tags it looks for.
  EXPECT_FALSE(inside);
  // A script without a src is met but answers nothing.
  load(R"(<body><script>var a = 1;</script></body>)");
  EXPECT_EQ(classify("HTMLbody", &inside), "");
  EXPECT_TRUE(inside);
}

TEST_F(ClassifierTest, FindTagSourceSkipsElementsWithoutSourceAndPrefersAnObjectsCodeBase) {
  load(R"(<body><div id=d><object></object><object src="/o.swf" codebase="/cab/"></object>)"
       R"(<script></script><script src="/s.js"></script></div></body>)");
  clshtmlObjects c;
  auto d = browser->topDocument()->getElementById("d");
  // The object without src is skipped, and the second object's codebase is preferred to its src,
  // resolved against the page.
  EXPECT_EQ(c.FindTagSource(d, "object"), "http://pages.example/cab/");
  EXPECT_EQ(c.FindTagSource(d, "script"), "http://pages.example/s.js");
  EXPECT_EQ(c.FindTagSource(d, "embed"), "");
  // In the embedded search, scripts come before objects, so the answer is the script's source even
  // though an object with a codebase comes first.
  EXPECT_EQ(c.FindEmbeddedSource(d), "http://pages.example/s.js");
  EXPECT_TRUE(c.FoundInside());
  // A null element answers "".
  EXPECT_EQ(c.FindTagSource(platform::ElementPtr(), "script"), "");
}

TEST_F(ClassifierTest, FrameSetAnswersItsFirstFrame) {
  desk.browsers().pages().define("http://pages.example/a.html", "<body>a</body>");
  load(R"(<frameset id=fs cols="50%,50%"><frame name=one src="a.html"><frame name=two src="b.html"></frameset>)", "fs");
  // A frameset answers the loaded address of its first frame.
  EXPECT_EQ(classify("HTMLFrameSetSite"), "http://pages.example/a.html");
}

TEST_F(ClassifierTest, FrameAnswersWhatItsOwnPageHasActiveElseItsSource) {
  desk.browsers().pages().define("http://pages.example/in.html",
                                 R"(<body><a id=inner href="http://ads.example/framed.html">x</a></body>)");
  load(R"(<frameset cols="50%,50%"><frame id=f1 name=one src="in.html"><frame id=f2 name=two src="b.html"></frameset>)",
       "f1");
  // The frame's page has its body active: that says nothing, so the frame's source answers.
  EXPECT_EQ(classify("HTMLFrameElement"), "http://pages.example/in.html");
  auto frames = browser->topWindow()->frames();
  ASSERT_FALSE(frames.empty());
  // Focusing the anchor inside the frame's own page makes the frame answer that anchor's address
  // instead.
  focus(std::static_pointer_cast<dom::Document>(frames[0]->document()), "inner");
  EXPECT_EQ(classify("HTMLFrameElement"), "http://ads.example/framed.html");
}

TEST_F(ClassifierTest, ObjectOfAWindowWithoutAPageIsTheWindowItself) {
  sim::BrowserOpenOptions o;
  o.kind = sim::BrowserKind::Explorer;
  browser = desk.browsers().open("/tmp", o);
  desk.loop().pumpPending();
  ASSERT_FALSE(browser->document());
  // A folder window has no document, so the object check answers the window's own location, which
  // is not empty.
  EXPECT_EQ(classify("HTMLObjectElement"), browser->locationURL());
  EXPECT_FALSE(browser->locationURL().empty());
}

}  // namespace
