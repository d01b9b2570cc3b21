// The page tree: building from markup, writing back as the browser wrote it, styles, removal,
// frames, text ranges, and the forgiving answers of missing members.
#include <gtest/gtest.h>

#include "platform/dom/Document.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/FrameLayout.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/ScriptVariables.h"
#include "platform/dom/Style.h"
#include "platform/dom/Url.h"
#include "platform/dom/Window.h"

using namespace vornex;
using dom::Document;
using platform::ElementPtr;

namespace {

std::shared_ptr<Document> page(const std::string& html, const std::string& url = "http://www.site.com/dir/page.html") {
  return Document::fromHtml(html, url);
}

// Records what the tree reports.
struct Recorder : dom::DomObserver {
  std::vector<std::string> lines;
  void nodeInserted(dom::Node& p, dom::Node& n, std::size_t i) override {
    lines.push_back("insert " + n.nodeName() + " into " + p.nodeName() + " at " + std::to_string(i));
  }
  void nodeRemoved(dom::Node& p, dom::Node& n, std::size_t i) override {
    lines.push_back("remove " + n.nodeName() + " from " + p.nodeName() + " at " + std::to_string(i));
  }
  void attributeChanged(dom::Node& e, const std::string& name, const std::optional<std::string>& v) override {
    lines.push_back("attr " + e.nodeName() + " " + name + "=" + v.value_or("(removed)"));
  }
  void textChanged(dom::Node& n) override { lines.push_back("text " + n.nodeValue()); }
  void methodCalled(dom::Node& e, const std::string& m) override { lines.push_back("call " + e.nodeName() + " " + m); }
  void titleChanged(Document& d) override { lines.push_back("title " + d.title()); }
};

}  // namespace

TEST(Dom, WritesMarkupAsTheBrowserOfTheTimeDid) {
  struct Case {
    const char* body;
    const char* expected;  // body's innerHTML
  };
  const Case cases[] = {
      {"<div id=\"ad1\" class='x y'>Hi</div>", "<DIV id=ad1 class=\"x y\">Hi</DIV>"},
      {"<a HREF=\"http://x.com/a?b=1&c=2\" target=_blank>go</a>",
       "<A href=\"http://x.com/a?b=1&amp;c=2\" target=_blank>go</A>"},
      {"<map name=\"m1\"><area href=\"/a\"></map>", "<MAP name=m1><AREA href=\"/a\"></MAP>"},
      {"<img src=a.gif width=1 height=\"1\" onload=\"f()\">", "<IMG src=a.gif width=1 height=1 onload=\"f()\">"},
      {"<input type=checkbox checked>", "<INPUT type=checkbox checked>"},
      {"<p>a &amp; b &lt; c</p>", "<P>a &amp; b &lt; c</P>"},
      {"<script event=\"onload\" for=\"window\">if (a < b) x();</script>",
       "<SCRIPT event=onload for=window>if (a < b) x();</SCRIPT>"},
      {"<span title=\"\">x</span>", "<SPAN title=\"\">x</SPAN>"},
      {"<div style=\"left:10px;top: 5px; z-index:3\"></div>", "<DIV style=\"LEFT: 10px; TOP: 5px; Z-INDEX: 3\"></DIV>"},
      {"<p>one</p><p>two</p>", "<P>one</P>\r\n<P>two</P>"},
      {"<b>bold</b> <i>it</i>", "<B>bold</B> <I>it</I>"},
      {"<div>\n  <p>x</p>\n</div>", "<DIV>\r\n<P>x</P></DIV>"},
      {"<!-- note --><br>", "<!-- note --><BR>"},
      {"<blink>old</blink>", "<BLINK>old</BLINK>"},
      {"<font color=\"#FF0000\">r</font><a href=\"#top\">t</a>", "<FONT color=#FF0000>r</FONT><A href=#top>t</A>"},
      {"<a href=\"#\">x</a><a href=\"#a b\">y</a><a href=\"a#b\">z</a>",
       "<A href=\"#\">x</A><A href=\"#a b\">y</A><A href=\"a#b\">z</A>"},
  };
  for (const auto& c : cases) {
    auto d = page(std::string("<html><body>") + c.body + "</body></html>");
    EXPECT_EQ(d->body()->innerHTML(), c.expected) << c.body;
  }
}

TEST(Dom, DocumentElementHoldsTheWholePage) {
  auto d = page("<title>T</title><script>var a=1;</script>hello");
  EXPECT_EQ(d->nodeName(), "#document");
  EXPECT_EQ(d->firstChild(), d->documentElement());
  EXPECT_EQ(d->documentElement()->outerHTML(),
            "<HTML><HEAD>\r\n<TITLE>T</TITLE>\r\n<SCRIPT>var a=1;</SCRIPT></HEAD>\r\n<BODY>hello</BODY></HTML>");
  EXPECT_EQ(d->title(), "T");
  EXPECT_EQ(d->documentElement()->tagName(), "HTML");
}

TEST(Dom, TagNamesTypeNamesAndNodeNames) {
  auto d = page(
      "<body><a href=x>l</a><img src=i><b>b</b><font>f</font><table><tr><td>c</td></tr></table>"
      "<object></object><embed src=m><iframe src=f></iframe><select></select><input><script></script>"
      "<span>s</span></body>");
  std::vector<std::pair<std::string, std::string>> want = {{"A", "HTMLAnchorElement"},
                                                           {"IMG", "HTMLImg"},
                                                           {"B", "HTMLPhraseElement"},
                                                           {"FONT", "HTMLFontElement"},
                                                           {"TD", "HTMLTableCell"},
                                                           {"TBODY", "HTMLTableSection"},
                                                           {"OBJECT", "HTMLObjectElement"},
                                                           {"EMBED", "HTMLEmbed"},
                                                           {"IFRAME", "HTMLIFrame"},
                                                           {"SELECT", "HTMLSelectElement"},
                                                           {"INPUT", "HTMLInputElement"},
                                                           {"SCRIPT", "HTMLScriptElement"},
                                                           {"BODY", "HTMLBody"},
                                                           {"SPAN", "HTMLSpanElement"}};
  for (const auto& [tag, type] : want) {
    auto list = d->getElementsByTagName(tag);
    ASSERT_FALSE(list.empty()) << tag;
    EXPECT_EQ(list[0]->typeName(), type);
    EXPECT_EQ(list[0]->nodeName(), tag);
  }
  auto text = d->getElementsByTagName("A")[0]->firstChild();
  EXPECT_EQ(text->nodeName(), "#text");
  EXPECT_EQ(text->nodeValue(), "l");
  EXPECT_EQ(text->tagName(), "");
  EXPECT_EQ(text->typeName(), "HTMLDOMTextNode");
  auto fs = page("<frameset><frame src=a></frameset>");
  EXPECT_EQ(fs->body()->typeName(), "HTMLFrameSetSite");
  EXPECT_EQ(fs->getElementsByTagName("frame")[0]->typeName(), "HTMLFrameElement");
}

TEST(Dom, AttributesWithTheFlagsForm) {
  auto d = page(
      "<body><a id=l1 href=\"../x/y.html\" Data-Ad=\"7\">x</a><img id=i src=\"/p.gif?a=1\" WIDTH=\"120px\"></body>");
  auto a = d->getElementById("l1");
  EXPECT_EQ(a->getAttribute("href"), "http://www.site.com/x/y.html");
  EXPECT_EQ(a->getAttribute("href", 2), "../x/y.html");
  EXPECT_EQ(a->getAttribute("HREF", 2), "../x/y.html");
  EXPECT_EQ(a->getAttribute("HREF", 1), std::nullopt);
  EXPECT_EQ(a->getAttribute("data-ad"), "7");
  EXPECT_EQ(a->getAttribute("missing"), std::nullopt);
  auto img = d->getElementById("i");
  EXPECT_EQ(img->getAttribute("Width", 2), "120px");
  EXPECT_EQ(img->getAttribute("src"), "http://www.site.com/p.gif?a=1");
  EXPECT_TRUE(img->setAttribute("Alt", "pic"));
  EXPECT_EQ(img->getAttribute("alt"), "pic");
  EXPECT_EQ(img->outerHTML(), "<IMG id=i src=\"/p.gif?a=1\" width=120px alt=pic>");
  EXPECT_TRUE(img->removeAttribute("ALT"));
  EXPECT_FALSE(img->removeAttribute("alt"));
}

TEST(Dom, AddressPropertiesReadAsFullAddresses) {
  auto d = page(
      "<body background=\"bg.gif\"><object id=o src=\"movie.swf\" data=\"/d.swf\"></object>"
      "<img id=e src=\"\"><a id=a href=\"\">x</a><a id=n>y</a><iframe id=f src=\" \"></iframe></body>");
  struct Case {
    const char* id;  // empty: the body
    const char* property;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"o", "src", "http://www.site.com/dir/movie.swf"},
      {"o", "data", "http://www.site.com/d.swf"},
      {"", "background", "http://www.site.com/dir/bg.gif"},
      {"e", "src", ""},  // an empty address is not the page's own
      {"a", "href", ""},
      {"n", "href", ""},
      {"f", "src", ""},
  };
  for (const auto& c : cases) {
    auto el = *c.id ? d->getElementById(c.id) : d->body();
    EXPECT_EQ(el->property(c.property), c.want) << c.id << "." << c.property;
  }
  EXPECT_EQ(d->getElementById("o")->getAttribute("src"), "http://www.site.com/dir/movie.swf");
  EXPECT_EQ(d->getElementById("e")->getAttribute("src"), "");
  EXPECT_EQ(d->getElementById("e")->getAttribute("src", 2), "");
  EXPECT_EQ(d->getElementById("a")->toString(), "");
}

TEST(Dom, PropertiesByName) {
  auto d = page(
      "<body onload=\"alert('hi')\"><a id=a href=\"http://ad.net/c\" target=_BLANK onclick=\"go()\">x</a>"
      "<input id=t><input id=b type=BUTTON name=n1 value=v onclick=\"w()\">"
      "<select id=s><option value=1>one<option value=2 selected>two</select>"
      "<script id=sc event=onload for=window defer>var x = 1;</script>"
      "<meta id=m http-equiv=Refresh content=\"5;url=http://x/\"><object id=o codebase=\"http://cab/x.cab\"></object>"
      "<embed id=e src=\"http://f/m.swf\" type=\"application/x-shockwave-flash\"></body>");
  auto body = d->body();
  EXPECT_EQ(body->property("onload"), "alert('hi')");
  EXPECT_EQ(body->property("onunload"), std::nullopt);
  EXPECT_EQ(body->property("onbeforeunload"), std::nullopt);
  auto a = d->getElementById("a");
  EXPECT_EQ(a->property("href"), "http://ad.net/c");
  EXPECT_EQ(a->property("TARGET"), "_BLANK");
  EXPECT_EQ(a->property("onclick"), "go()");
  EXPECT_EQ(d->getElementById("t")->property("Type"), "text");
  auto b = d->getElementById("b");
  EXPECT_EQ(b->property("Type"), "button");
  EXPECT_EQ(b->property("Name"), "n1");
  EXPECT_EQ(b->property("value"), "v");
  EXPECT_EQ(d->getElementById("s")->property("value"), "2");
  auto sc = d->getElementById("sc");
  EXPECT_EQ(sc->property("text"), "var x = 1;");
  EXPECT_EQ(sc->property("event"), "onload");
  EXPECT_EQ(sc->property("htmlFor"), "window");
  EXPECT_EQ(sc->property("defer"), "True");
  auto m = d->getElementById("m");
  EXPECT_EQ(m->property("httpEquiv"), "Refresh");
  EXPECT_EQ(m->property("content"), "5;url=http://x/");
  EXPECT_EQ(d->getElementById("o")->property("codeBase"), "http://cab/x.cab");
  EXPECT_EQ(d->getElementById("e")->property("src"), "http://f/m.swf");
  EXPECT_EQ(d->getElementById("e")->property("value"), std::nullopt);
  EXPECT_EQ(a->property("noSuchThing"), std::nullopt);
  EXPECT_EQ(a->toString(), "http://ad.net/c");
  EXPECT_EQ(body->toString(), "[object]");
}

TEST(Dom, SettingHandlersScriptTextAndDeferredFlag) {
  auto d = page(
      "<body onload=\"alert(1)\"><script id=s>setTimeout(\"ad()\",10000);</script><a id=a onclick=x()>l</a></body>");
  auto body = d->body();
  EXPECT_TRUE(body->setProperty("onload", ""));
  EXPECT_EQ(body->property("onload"), "");
  auto s = d->getElementById("s");
  EXPECT_TRUE(s->setProperty("defer", "True"));
  EXPECT_TRUE(s->setProperty("text", "setTimeout(\"ad()\",1000);"));
  EXPECT_EQ(s->outerHTML(), "<SCRIPT id=s defer>setTimeout(\"ad()\",1000);</SCRIPT>");
  EXPECT_TRUE(s->setProperty("defer", "False"));
  EXPECT_EQ(s->property("defer"), "False");
  auto a = d->getElementById("a");
  EXPECT_TRUE(a->setProperty("onClick", "junk"));
  EXPECT_EQ(a->outerHTML(), "<A id=a onclick=junk>l</A>");
}

TEST(Dom, StyleRoundTrip) {
  auto d = page(
      "<body><div id=f style=\"position:absolute; left: 120px;top:30px;Z-Index: 5; VISIBILITY: "
      "visible\">x</div></body>");
  auto f = d->getElementById("f");
  auto st = f->style();
  EXPECT_EQ(st->left(), "120px");
  EXPECT_EQ(st->top(), "30px");
  EXPECT_EQ(st->position(), "absolute");
  EXPECT_EQ(st->zIndex(), "5");
  EXPECT_EQ(st->visibility(), "visible");
  EXPECT_EQ(st->display(), "");
  EXPECT_EQ(st->width(), "");
  EXPECT_TRUE(st->set("visibility", "hidden"));
  EXPECT_TRUE(st->set("display", "none"));
  EXPECT_TRUE(st->set("zIndex", "0"));
  EXPECT_TRUE(st->set("left", ""));
  EXPECT_EQ(f->getAttribute("style", 2),
            "POSITION: absolute; TOP: 30px; Z-INDEX: 0; VISIBILITY: hidden; DISPLAY: none");
  EXPECT_EQ(f->outerHTML(),
            "<DIV id=f style=\"POSITION: absolute; TOP: 30px; Z-INDEX: 0; VISIBILITY: hidden; DISPLAY: none\">x</DIV>");
  // Setting the attribute sets the style.
  f->setAttribute("style", "font-size: 80%");
  EXPECT_EQ(f->style()->fontSize(), "80%");
  EXPECT_EQ(f->style()->get("FontSize"), "80%");
  EXPECT_EQ(dom::cssPropertyName("backgroundColor"), "background-color");
  EXPECT_EQ(dom::cssPropertyName("borderTopWidth"), "border-top-width");
}

// A declaration is found whatever form its name is written in: the browser's capitals, small
// letters, the script's run-together or camel-case name, blanks around it.
TEST(Dom, StyleDeclarationsAreFoundByTheirCssName) {
  struct Case {
    const char* style;
    const char* asked;
    const char* value;
  };
  const Case cases[] = {
      {"LEFT: 10px; TOP: 20px", "left", "10px"},
      {"left:10px;top:20px", "Top", "20px"},
      {"Z-INDEX: 3", "zIndex", "3"},
      {"zindex: 4", "z-index", "4"},
      {"zIndex: 5", "ZINDEX", "5"},
      {"borderTopWidth: 2px", "border-top-width", "2px"},
      {"BORDERTOPWIDTH: 2px", "borderTopWidth", ""},  // one word in capitals is no camel-case name
      {" \tWIDTH\t : 7px", "width", "7px"},
      {"WIDTH: 1px; width: 2px", "width", "2px"},  // the last one is in force
      {"MIN-WIDTH: 9px", "width", ""},
      {"WIDTHX: 9px", "width", ""},
  };
  for (const Case& c : cases) {
    auto d = page(std::string("<body><div id=f style=\"") + c.style + "\">x</div></body>");
    auto f = d->getElementById("f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->style()->get(c.asked), c.value) << c.style << " / " << c.asked;
  }
}

TEST(Dom, TreeNavigation) {
  auto d = page("<body><div id=c><img id=i1><p>t</p><img id=i2></div></body>");
  auto i2 = d->getElementById("i2");
  EXPECT_EQ(i2->previousSibling()->tagName(), "P");
  EXPECT_EQ(i2->parentElement()->id(), "c");
  EXPECT_EQ(d->getElementById("i1")->previousSibling(), nullptr);
  auto c = d->getElementById("c");
  EXPECT_TRUE(c->hasChildNodes());
  ASSERT_EQ(c->childNodes().size(), 3u);
  EXPECT_EQ(c->getElementsByTagName("img").size(), 2u);
  EXPECT_EQ(c->getElementsByTagName("*").size(), 3u);
  EXPECT_TRUE(c->contains(i2));
  EXPECT_FALSE(i2->contains(c));
  EXPECT_EQ(d->documentElement()->parentElement(), nullptr);
  EXPECT_EQ(i2->ownerDocument().get(), d.get());
  // Blank text between blocks is not a node; between inline elements it is.
  auto d2 = page("<body><div id=x></div>\n  <img id=y> <b>z</b></body>");
  EXPECT_EQ(d2->getElementById("y")->previousSibling()->tagName(), "DIV");
  EXPECT_EQ(d2->getElementById("y")->nextSibling()->nodeName(), "#text");
}

TEST(Dom, CollectionsAndLookUps) {
  auto d = page(
      "<head><script src=a.js></script></head><body><img name=pic><div id=Box></div>"
      "<script>x</script><img id=two></body>");
  EXPECT_EQ(d->images().size(), 2u);
  EXPECT_EQ(d->scripts().size(), 2u);
  EXPECT_EQ(d->all().size(), 8u);  // HTML HEAD SCRIPT BODY IMG DIV SCRIPT IMG
  EXPECT_EQ(d->all()[0]->tagName(), "HTML");
  EXPECT_EQ(d->getElementById("Box")->tagName(), "DIV");
  EXPECT_EQ(d->getElementById("box")->tagName(), "DIV");  // letter case aside, as the browser did
  EXPECT_EQ(d->getElementById("pic")->tagName(), "IMG");  // by name, as the browser did
  EXPECT_EQ(d->getElementById("nothing"), nullptr);
  EXPECT_EQ(d->getElementById(""), nullptr);
}

TEST(Dom, DocumentProperties) {
  auto d = page("<title>  My   Page </title><body>x</body>", "http://WWW.Site.com:8080/a%20b/c.html?q=%41");
  EXPECT_EQ(d->typeName(), "HTMLDocument");
  EXPECT_EQ(d->locationHref(), "http://WWW.Site.com:8080/a%20b/c.html?q=%41");
  EXPECT_EQ(d->URL(), d->locationHref());
  EXPECT_EQ(d->URLUnencoded(), "http://WWW.Site.com:8080/a b/c.html?q=A");
  EXPECT_EQ(d->domain(), "www.site.com");
  EXPECT_EQ(d->title(), "My Page");
  EXPECT_EQ(d->readyState(), "uninitialized");
  EXPECT_EQ(d->activeElement(), d->body());
  EXPECT_EQ(page("", "about:blank")->domain(), "");
  EXPECT_FALSE(d->hasFocus());
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  EXPECT_TRUE(d->setTitle("New"));
  EXPECT_EQ(d->title(), "New");
  EXPECT_EQ(r.lines.back(), "title New");
  auto notitle = page("<body></body>");
  EXPECT_TRUE(notitle->setTitle("Made"));
  EXPECT_EQ(notitle->title(), "Made");
}

TEST(Dom, InnerAndOuterText) {
  auto d = page(
      "<body><div id=d><p>Hello <b>big</b>   world</p><p>Line<br>two</p><script>no()</script>"
      "<style>.x{}</style></div></body>");
  auto div = d->getElementById("d");
  EXPECT_EQ(div->innerText(), "Hello big world\r\nLine\r\ntwo");
  EXPECT_EQ(div->outerText(), div->innerText());
  EXPECT_EQ(d->scripts()[0]->innerText(), "no()");
  EXPECT_TRUE(div->setInnerText("a < b"));
  EXPECT_EQ(div->innerHTML(), "a &lt; b");
  EXPECT_TRUE(div->setOuterText("gone"));
  EXPECT_EQ(d->body()->innerHTML(), "gone");
}

TEST(Dom, InnerAndOuterHtmlSetters) {
  auto d = page("<body><div id=d>x</div></body>");
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  auto div = d->getElementById("d");
  EXPECT_TRUE(div->setInnerHTML("<span id=s>new</span><img src=a>"));
  EXPECT_EQ(div->innerHTML(), "<SPAN id=s>new</SPAN><IMG src=a>");
  EXPECT_EQ(d->getElementById("s")->ownerDocument().get(), d.get());
  EXPECT_EQ(r.lines.front(), "remove #text from DIV at 0");
  EXPECT_TRUE(div->setOuterHTML("<p id=p>para</p>"));
  EXPECT_EQ(d->body()->innerHTML(), "<P id=p>para</P>");
  EXPECT_EQ(d->getElementById("d"), nullptr);
  // Table parts are read in the context of their parent.
  auto t = page("<body><table><tbody id=tb></tbody></table></body>");
  EXPECT_TRUE(t->getElementById("tb")->setInnerHTML("<tr><td>c</td></tr>"));
  EXPECT_EQ(t->getElementById("tb")->innerHTML(), "<TR>\r\n<TD>c</TD></TR>");
}

TEST(Dom, Removal) {
  auto d = page("<body><div id=outer><span id=a>1</span><div id=inner><b>2</b>3</div></div></body>");
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  auto inner = d->getElementById("inner");
  // Shallow removal leaves the children in the element's place.
  EXPECT_TRUE(inner->removeNode(false));
  EXPECT_EQ(d->getElementById("outer")->innerHTML(), "<SPAN id=a>1</SPAN><B>2</B>3");
  EXPECT_EQ(inner->parentElement(), nullptr);
  EXPECT_FALSE(inner->removeNode(true));  // already out of the page
  // Deep removal takes everything.
  auto outer = d->getElementById("outer");
  EXPECT_TRUE(outer->removeNode(true));
  EXPECT_EQ(d->body()->innerHTML(), "");
  EXPECT_EQ(d->getElementById("a"), nullptr);
  // The removed node is still usable.
  EXPECT_EQ(outer->getElementsByTagName("SPAN").size(), 1u);
  EXPECT_EQ(r.lines.front(), "remove DIV from DIV at 1");
  EXPECT_EQ(r.lines.back(), "remove DIV from BODY at 0");
  // removeChild only takes a child of its own.
  auto d2 = page("<body><p id=p><i id=i>x</i></p><u id=u></u></body>");
  EXPECT_FALSE(d2->body()->removeChild(d2->getElementById("i")));
  EXPECT_TRUE(d2->getElementById("p")->removeChild(d2->getElementById("i")));
  auto text = d2->getElementById("p");
  EXPECT_FALSE(text->hasChildNodes());
}

TEST(Dom, RemovingWhileWalkingASnapshot) {
  auto d = page("<body><img id=a><img id=b><img id=c></body>");
  for (auto& img : d->images()) EXPECT_TRUE(img->removeNode(true));
  EXPECT_TRUE(d->images().empty());
}

TEST(Dom, TextNodes) {
  auto d = page("<body><p id=p>some text</p></body>");
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  auto t = d->getElementById("p")->firstChild();
  EXPECT_TRUE(t->setNodeValue("other"));
  EXPECT_EQ(r.lines.back(), "text other");
  EXPECT_EQ(t->parentElement()->id(), "p");
  // Element members of a text node answer empty and change nothing.
  EXPECT_EQ(t->getAttribute("id"), std::nullopt);
  EXPECT_FALSE(t->setAttribute("id", "x"));
  EXPECT_EQ(t->style(), nullptr);
  EXPECT_EQ(t->innerHTML(), "");
  EXPECT_EQ(t->outerHTML(), "other");
  EXPECT_FALSE(t->hasChildNodes());
  EXPECT_TRUE(t->removeNode(true));
  EXPECT_EQ(d->getElementById("p")->innerHTML(), "");
}

TEST(Dom, TextRangeFindsAndNamesTheHolder) {
  auto d = page(
      "<body><p id=p1>Intro</p><p id=p2>This has <b id=b>ADULT content</b> here.</p>"
      "<p id=p3>More adult\n   content.</p><script>adult content</script></body>");
  auto range = d->body()->createTextRange();
  ASSERT_TRUE(range->findText("adult content", 1073741823, 0));
  EXPECT_EQ(range->text(), "ADULT content");
  EXPECT_EQ(range->parentElement()->id(), "b");
  // The same range finds the same text again until that text is gone.
  ASSERT_TRUE(range->findText("adult content"));
  EXPECT_EQ(range->parentElement()->id(), "b");
  EXPECT_TRUE(d->getElementById("b")->firstChild()->removeNode(true));
  ASSERT_TRUE(range->findText("adult content"));
  EXPECT_EQ(range->parentElement()->id(), "p3");  // blanks in the page match one blank
  EXPECT_TRUE(d->getElementById("p3")->removeNode(true));
  EXPECT_FALSE(range->findText("adult content"));  // script text is not page text
  // Text across elements names their common holder.
  auto r2 = d->createTextRange();
  ASSERT_TRUE(r2->findText("has here"));
  EXPECT_EQ(r2->parentElement()->id(), "p2");
  // Case and whole words.
  auto r3 = d->createTextRange();
  EXPECT_FALSE(r3->findText("INTRO", 1, 4));
  EXPECT_TRUE(r3->findText("Intro", 1, 4));
  EXPECT_FALSE(d->createTextRange()->findText("ntro", 1, 2));
  EXPECT_FALSE(d->createTextRange()->findText(""));
}

TEST(Dom, TextRangeStopsAtBlockBoundaries) {
  auto d = page(
      "<body><p id=a>one</p><p id=b>two <b>three</b></p><div>four<br>five</div><span>six</span> "
      "<span id=s>seven</span></body>");
  struct Case {
    const char* text;
    bool found;
  };
  const Case cases[] = {{"one two", false},  {"onetwo", false},   {"two three", true}, {"four five", false},
                        {"six seven", true}, {"five six", false}, {"one", true}};
  for (const auto& c : cases) EXPECT_EQ(d->createTextRange()->findText(c.text), c.found) << c.text;
  EXPECT_EQ(d->createTextRange()->text(), "one\r\ntwo three\r\nfour\r\nfive\r\nsix seven");
  auto r = d->createTextRange();
  ASSERT_TRUE(r->findText("two three"));
  EXPECT_EQ(r->text(), "two three");
  EXPECT_EQ(r->parentElement()->id(), "b");
}

TEST(Dom, TextRangeCollapseMovesOn) {
  auto d = page("<body><p id=a>word</p><p id=b>word</p></body>");
  auto r = d->createTextRange();
  ASSERT_TRUE(r->findText("word"));
  EXPECT_EQ(r->parentElement()->id(), "a");
  r->collapse(false);
  ASSERT_TRUE(r->findText("word"));
  EXPECT_EQ(r->parentElement()->id(), "b");
  r->collapse(false);
  EXPECT_FALSE(r->findText("word"));
  ASSERT_TRUE(r->findText("word", -1));
  EXPECT_EQ(r->parentElement()->id(), "b");
}

TEST(Dom, FramesHaveTheirOwnDocumentAndWindow) {
  auto top = page("<frameset><frame name=left src=l.html><frame name=right src=r.html></frameset>");
  auto topWin = std::make_shared<dom::Window>();
  topWin->setDocument(top);
  auto frameEls = top->frameElements();
  ASSERT_EQ(frameEls.size(), 2u);
  for (auto& f : frameEls) {
    auto w = std::make_shared<dom::Window>(f->getAttribute("name").value_or(""));
    w->setParent(topWin);
    w->setDocument(Document::fromHtml("<body>" + w->name() + "</body>", f->getAttribute("src").value_or("")));
    f->setContentWindow(w);
  }
  auto frames = top->frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]->name(), "left");
  EXPECT_EQ(frames[1]->locationURL(), "http://www.site.com/dir/r.html");
  EXPECT_EQ(frames[1]->document()->body()->innerText(), "right");
  EXPECT_EQ(frames[1]->document()->parentWindow(), frames[1]);
  EXPECT_EQ(frames[0]->parent(), topWin);
  EXPECT_EQ(topWin->frames().size(), 2u);
  EXPECT_EQ(top->parentWindow(), topWin);
  EXPECT_EQ(topWin->typeName(), "HTMLWindow2");
  EXPECT_EQ(frameEls[0]->contentWindow(), frames[0]);
}

TEST(Dom, GeometryAndElementFromPoint) {
  auto d = page(
      "<body><div id=layer style=\"position:absolute;left:100px;top:50px;width:200px;height:100px\">"
      "<img id=inner style=\"left:10px;top:10px\" width=20 height=20></div>"
      "<div id=over style=\"left:150px;top:60px;width:10px;height:10px;z-index:5\"></div>"
      "<div id=under style=\"left:150px;top:60px;width:10px;height:10px\"></div><p id=flow>text</p></body>");
  auto w = std::make_shared<dom::Window>();
  w->setDocument(d);
  w->setClientSize(800, 600);
  EXPECT_EQ(d->documentElement()->offsetWidth(), 800);
  EXPECT_EQ(d->documentElement()->offsetHeight(), 600);
  EXPECT_EQ(d->getElementById("layer")->offsetWidth(), 200);
  EXPECT_EQ(d->getElementById("inner")->offsetHeight(), 20);
  EXPECT_EQ(d->getElementById("flow")->offsetWidth(), 0);
  EXPECT_EQ(d->elementFromPoint(101, 51)->id(), "layer");
  EXPECT_EQ(d->elementFromPoint(115, 65)->id(), "inner");  // placed within its placed parent
  EXPECT_EQ(d->elementFromPoint(155, 65)->id(), "over");   // the higher layer wins
  EXPECT_EQ(d->elementFromPoint(5, 5), d->body());
  EXPECT_EQ(d->elementFromPoint(900, 5), nullptr);
  EXPECT_EQ(d->elementFromPoint(-1, 5), nullptr);
}

TEST(Dom, ElementFromPointPassesOverWhatDoesNotShow) {
  auto d = page(
      "<body><div id=shown style=\"left:0px;top:0px;width:100px;height:100px\"></div>"
      "<div id=gone style=\"display:none\"><div id=inGone "
      "style=\"left:0px;top:0px;width:100px;height:100px\"></div></div>"
      "<div id=hidden style=\"visibility:hidden;left:0px;top:0px;width:50px;height:50px;z-index:3\">"
      "<div id=inHidden style=\"left:0px;top:0px;width:10px;height:10px\"></div>"
      "<div id=shownAgain style=\"visibility:visible;left:20px;top:20px;width:10px;height:10px\"></div></div>"
      "<div id=none style=\"display:NONE;left:0px;top:60px;width:10px;height:10px;z-index:9\"></div></body>");
  auto w = std::make_shared<dom::Window>();
  w->setDocument(d);
  w->setClientSize(800, 600);
  struct Case {
    int x, y;
    const char* want;
  };
  const Case cases[] = {{5, 5, "shown"}, {25, 25, "shownAgain"}, {40, 40, "shown"}, {5, 65, "shown"}};
  for (const auto& c : cases) EXPECT_EQ(d->elementFromPoint(c.x, c.y)->id(), c.want) << c.x << "," << c.y;
}

TEST(Dom, ElementFromPointOnADeepPage) {
  // Each DIV sits one pixel right of its parent: the last one holding a point wins. As deep as a
  // page nests (HTML and BODY take two levels).
  constexpr int kDepth = static_cast<int>(dom::HtmlParser::kMaxDepth) - 2;
  std::string html = "<body>";
  for (int i = 1; i <= kDepth; ++i)
    html += "<div id=d" + std::to_string(i) + " style=\"left:1px;top:0px;width:10px;height:10px\">";
  auto d = page(html);
  auto w = std::make_shared<dom::Window>();
  w->setDocument(d);
  w->setClientSize(800, 600);
  EXPECT_EQ(d->elementFromPoint(5, 5)->id(), "d5");
  EXPECT_EQ(d->elementFromPoint(300, 5)->id(), "d300");
  auto deepest = std::static_pointer_cast<dom::Node>(d->getElementById("d" + std::to_string(kDepth)));
  EXPECT_EQ(deepest->box(), (platform::Rect{kDepth, 0, 10, 10}));
}

TEST(Dom, FramesetLengthsSplitThePageArea) {
  struct Case {
    const char* list;
    int total;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"", 300, {300}},
      {"100,*", 356, {100, 256}},
      {"25%,75%", 632, {158, 474}},
      {"*,2*", 300, {100, 200}},
      {"*,*,*", 100, {33, 33, 34}},
      {"100,50%,*", 400, {100, 200, 100}},
      {"200,200", 300, {200, 100}},  // more than there is: cut from the end
      {"100,100", 300, {100, 200}},  // nothing relative: the rest goes to the last
      {"80%,80%", 100, {80, 20}},
      {" 50 , x* ,", 100, {50, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(dom::splitFrameLengths(c.list, c.total), c.want) << c.list;
}

TEST(Dom, ReadyStatesAndImageComplete) {
  auto d = page("<body><img id=i><object id=o></object></body>");
  auto img = std::static_pointer_cast<dom::Node>(d->getElementById("i"));
  EXPECT_EQ(img->readyState(), "uninitialized");
  EXPECT_EQ(img->property("complete"), "False");
  d->setReadyState(platform::kInteractive);
  EXPECT_EQ(img->readyState(), "interactive");
  EXPECT_EQ(img->property("readyState"), "interactive");
  EXPECT_EQ(d->getElementById("o")->readyStateValue(), 3);
  d->setReadyState(platform::kComplete);
  EXPECT_EQ(img->property("complete"), "True");
  EXPECT_EQ(img->readyStateValue(), 4);
  img->setImageComplete(false);
  EXPECT_EQ(img->property("complete"), "False");
  EXPECT_EQ(img->readyState(), "loading");
}

// An element goes through the states of its own loading: once the page has been parsed (the page
// interactive), one that fetches nothing is complete, while one that fetches something arrives with
// the page. Before that, and after the page is complete, each reads as the page does.
TEST(Dom, ElementsThatFetchNothingAreCompleteOnceThePageIsParsed) {
  auto d = page(
      "<html><head><meta id=meta http-equiv=refresh content=\"5;url=next.html\"><link id=css rel=stylesheet "
      "href=a.css><script id=inline>var a = 1;</script><script id=file src=a.js></script></head><body>"
      "<div id=div><p id=p>text</p></div><img id=img src=a.gif><object id=object></object><embed id=embed "
      "src=a.swf><iframe id=iframe></iframe><input id=button type=button><input id=picture type=image "
      "src=b.gif></body></html>");
  struct Case {
    const char* id;
    const char* whileLoading;
    const char* onceParsed;
  } cases[] = {
      {"meta", "loading", "complete"},     {"inline", "loading", "complete"},    {"div", "loading", "complete"},
      {"p", "loading", "complete"},        {"button", "loading", "complete"},    {"css", "loading", "interactive"},
      {"file", "loading", "interactive"},  {"img", "loading", "interactive"},    {"object", "loading", "interactive"},
      {"embed", "loading", "interactive"}, {"iframe", "loading", "interactive"}, {"picture", "loading", "interactive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = d->getElementById(c.id);
    ASSERT_NE(e, nullptr);
    d->setReadyState(platform::kLoading);
    EXPECT_EQ(e->readyState(), c.whileLoading);
    d->setReadyState(platform::kInteractive);
    EXPECT_EQ(e->readyState(), c.onceParsed);
    d->setReadyState(platform::kComplete);
    EXPECT_EQ(e->readyState(), "complete");
  }
  EXPECT_EQ(d->documentElement()->readyState(), "complete");
  d->setReadyState(platform::kLoading);
  EXPECT_EQ(d->documentElement()->readyState(), "loading");
}

// Looking for texts in an element's markup gives what a search of its outerHTML gives, also for a
// text that runs across the places where the writing stops to look, and for several texts at once.
TEST(Dom, MarkupSearchAnswersAsTheWrittenMarkupDoes) {
  std::string html = "<html><head><title>Long</title></head><body>";
  for (int i = 0; i < 400; ++i)
    html += "<div id=d" + std::to_string(i) + " style=\"left:" + std::to_string(i) + "px\"><p>Paragraph " +
            std::to_string(i) + " &amp; more</p></div>";
  html += "<script>setTimeout('go()', 5000)</script></body></html>";
  auto d = page(html);
  auto root = d->documentElement();
  const std::string markup = root->outerHTML();
  ASSERT_GT(markup.size(), 3u * 8192u);
  std::vector<std::string> texts = {"<HTML>",      "setTimeout(",   "Paragraph 399", "&amp; more</P>",
                                    "absent text", "SCRIPT event=", "LEFT: 12px",    "</HTML>"};
  // Texts that start a little before and end a little after every multiple of 8192 written.
  for (std::size_t at = 8192; at < markup.size(); at += 8192)
    for (std::size_t back : {1u, 5u, 11u}) texts.push_back(markup.substr(at - back, 2 * back));
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(root->outerHTMLContains(t), markup.find(t) != std::string::npos);
  }
  EXPECT_TRUE(root->outerHTMLContainsAny({"absent text", "Paragraph 3"}));
  EXPECT_FALSE(root->outerHTMLContainsAny({"absent text", "also absent"}));
  EXPECT_FALSE(root->outerHTMLContainsAny({}));
  EXPECT_TRUE(root->outerHTMLContains(""));
  EXPECT_EQ(d->getElementById("d7")->outerHTMLContains("Paragraph 7 "), true);
  EXPECT_EQ(d->getElementById("d7")->outerHTMLContains("Paragraph 8 "), false);
}

// A style property reads as the style's declarations say: the last one of it with a value, its
// name in any of its written forms, line breaks in the value read as blanks.
TEST(Dom, StylePropertiesReadAsTheDeclarationsSay) {
  auto d = page(
      "<body><div id=a style=\"LEFT: 10px; left: 20px; left: ; Z-Index: 3; font-family: 'a;b' ; "
      "background-image: url(x;y.gif); top:\n5px\"></div></body>");
  auto style = d->getElementById("a")->style();
  EXPECT_EQ(style->get("left"), "20px");
  EXPECT_EQ(style->get("zIndex"), "3");
  EXPECT_EQ(style->get("z-index"), "3");
  EXPECT_EQ(style->get("fontFamily"), "'a;b'");
  EXPECT_EQ(style->get("backgroundImage"), "url(x;y.gif)");
  EXPECT_EQ(style->get("top"), "5px");
  EXPECT_EQ(style->get("width"), "");
  EXPECT_EQ(style->cssText(), "LEFT: 20px; Z-INDEX: 3; FONT-FAMILY: 'a;b'; BACKGROUND-IMAGE: url(x;y.gif); TOP: 5px");
}

TEST(Dom, MethodsByName) {
  auto d = page(
      "<body><object id=f classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"><param name=movie value=ad.swf>"
      "</object><object id=other></object><div id=scrollcontainer></div></body>");
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  auto f = std::static_pointer_cast<dom::Node>(d->getElementById("f"));
  EXPECT_TRUE(f->callMethod("LoadMovie", {"0", ""}));
  EXPECT_EQ(f->loadedMovie(), "");
  EXPECT_EQ(r.lines.back(), "call OBJECT LoadMovie");
  EXPECT_FALSE(d->getElementById("other")->callMethod("LoadMovie", {"0", ""}));
  // Script methods are answered by the page's host.
  auto sc = d->getElementById("ScrollContainer");
  EXPECT_FALSE(sc->callMethod("Resizing"));
  d->setScriptMethodHandler([](dom::Node& e, const std::string& m, const std::vector<std::string>&) {
    return e.id() == "scrollcontainer" && m == "Resizing";
  });
  EXPECT_TRUE(sc->callMethod("Resizing"));
  EXPECT_EQ(r.lines.back(), "call DIV Resizing");
}

TEST(Dom, ObserverHearsEveryEditButNotTheBuild) {
  auto d = page("<body><div id=d></div></body>");
  auto rec = std::make_shared<Recorder>();
  auto& r = *rec;
  d->setObserver(rec);
  auto div = d->getElementById("d");
  div->setAttribute("title", "t");
  div->style()->set("left", "5px");
  div->removeAttribute("title");
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"attr DIV title=t", "attr DIV style=LEFT: 5px", "attr DIV title=(removed)"}));
}

TEST(Dom, ScriptVariablesDeclaredPlainly) {
  std::map<std::string, double> vars;
  dom::readScriptVariables(
      "var delay = 5000;\nvar neg=-2; var f = 1.5e3\nvar hex = 0x10;\nvar s = 'x';\nvar e = a * 2;\n"
      "myvar = 3;\nvar last = 7; var delay = 6000;",
      vars);
  EXPECT_EQ(vars["delay"], 6000);
  EXPECT_EQ(vars["neg"], -2);
  EXPECT_EQ(vars["f"], 1500);
  EXPECT_EQ(vars["hex"], 16);
  EXPECT_EQ(vars.count("s"), 0u);
  EXPECT_EQ(vars.count("e"), 0u);
  EXPECT_EQ(vars.count("myvar"), 0u);
  EXPECT_EQ(vars["last"], 7);
  auto d = page("<script>var wait = 12000;</script><script src=x.js>var ignored = 1;</script>");
  auto w = std::make_shared<dom::Window>();
  w->setDocument(d);
  EXPECT_EQ(w->scriptVariable("wait"), 12000);
  EXPECT_EQ(w->scriptVariable("WAIT"), 12000);
  EXPECT_EQ(w->scriptVariable("ignored"), std::nullopt);
  EXPECT_EQ(w->scriptVariable("nothing"), std::nullopt);
}

TEST(Dom, Addresses) {
  struct Case {
    const char* base;
    const char* ref;
    const char* want;
  };
  const Case cases[] = {
      {"http://h.com/a/b.html", "c.gif", "http://h.com/a/c.gif"},
      {"http://h.com/a/b.html", "/c.gif", "http://h.com/c.gif"},
      {"http://h.com/a/b.html", "../c.gif", "http://h.com/c.gif"},
      {"http://h.com/a/b/c.html", "./../d/./e.gif?x=../y", "http://h.com/a/d/e.gif?x=../y"},
      {"http://h.com/a/b.html?q", "?r", "http://h.com/a/b.html?r"},
      {"http://h.com/a/b.html#f", "#g", "http://h.com/a/b.html#g"},
      {"https://h.com/", "//cdn.net/x.js", "https://cdn.net/x.js"},
      {"http://h.com", "x", "http://h.com/x"},
      {"http://h.com/a/", "javascript:void(0)", "javascript:void(0)"},
      {"about:blank", "x.html", "x.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(dom::resolveUrl(c.base, c.ref), c.want) << c.base << " + " << c.ref;
  EXPECT_EQ(dom::hostOfUrl("http://user@Ads.Net:81/x"), "ads.net");
  EXPECT_EQ(dom::hostOfUrl("javascript:alert(1)"), "");
  EXPECT_EQ(dom::hostOfUrl("file:///tmp/x"), "");
}

TEST(Dom, DeepPagesDoNotExhaustTheStack) {
  std::string html = "<body>";
  for (int i = 0; i < 20000; ++i) html += "<div>";
  html += "deep";
  auto d = page(html);
  // Start tags past the markup depth are left out; their content stays.
  EXPECT_EQ(d->getElementsByTagName("DIV").size(), dom::HtmlParser::kMaxMarkupDepth);
  EXPECT_NE(d->documentElement()->outerHTML().find("deep"), std::string::npos);
  EXPECT_EQ(d->body()->innerText(), "deep");
}
