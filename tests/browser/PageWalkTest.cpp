// The page walk on real pages of the simulated browser: which documents a walk covers (frames,
// about:blank, the same address again), Flash movies, web bugs, floating layers, the removal step
// with its rules, and the helpers it shares with the other handler parts.
#include <gtest/gtest.h>

#include <functional>

#include "PageWalkFixture.h"
#include "common/ErrorLog.h"

namespace vornex::testing {
namespace {

using browser::clsIEBrowser;

constexpr const char* kFlashPage =
    "<html><head><title>Movies</title></head><body><p>News</p>"
    "<embed id=banner src=\"http://media.ads.example/banner.swf\" type=\"application/x-shockwave-flash\" width=468 "
    "height=60>"
    "<object id=movie classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=300 height=250>"
    "<param name=movie value=\"http://media.ads.example/tower.swf\"></object>"
    "<embed id=sound src=\"http://www.news.example/tune.mid\" type=\"audio/midi\">"
    "</body></html>";

// --- which documents a walk covers ------------------------------------------------------------

TEST_F(PageWalkTest, OneFrameIsWalkedAsOneDocumentAndTwoFramesOneByOne) {
  desk.browsers().pages().define("http://www.news.example/a.html", "<body>a</body>");
  desk.browsers().pages().define("http://www.news.example/b.html", "<body>b</body>");
  open("http://www.news.example/one.html", "<frameset><frame name=a src=a.html></frameset>");
  handler->filterPending = true;
  handler->ProcessDocument(page(), false, false);
  EXPECT_EQ(guard.checked, (std::vector<std::string>{"http://www.news.example/one.html"}));
  EXPECT_EQ(handler->lastProcessedHref, "http://www.news.example/one.html");
  EXPECT_FALSE(handler->filterPending);

  guard.checked.clear();
  open("http://www.news.example/two.html",
       "<frameset cols=\"50%,50%\"><frame name=a src=a.html><frame name=b src=b.html></frameset>");
  handler->filterPending = true;
  handler->ProcessDocument(page(), false, false);
  EXPECT_EQ(guard.checked,
            (std::vector<std::string>{"http://www.news.example/a.html", "http://www.news.example/b.html"}));
}

TEST_F(PageWalkTest, AFrameOfEachOfTwoFramesLosesItsMovie) {
  desk.browsers().pages().define("http://www.news.example/a.html", kFlashPage);
  desk.browsers().pages().define("http://www.news.example/b.html", "<body>b</body>");
  open("http://www.news.example/two.html",
       "<frameset cols=\"50%,50%\"><frame name=a src=a.html><frame name=b src=b.html></frameset>");
  handler->ProcessDocument(page(), false, false);
  auto frameDoc = page()->frames()[0]->document();
  EXPECT_EQ(frameDoc->getElementById("banner"), nullptr);
  EXPECT_EQ(frameDoc->getElementById("movie"), nullptr);
  EXPECT_EQ(counter(state::kFlash), 2);
}

// The top page is walked when its download completes; a frame from another site completes after
// that and is walked then, while the top page completing again is not walked twice.
TEST_F(PageWalkTest, AFrameFromAnotherSiteIsWalkedWhenItCompletesAfterThePage) {
  desk.browsers().pages().define(
      "http://partner.example/box.html",
      "<body><p>partner</p><img id=bug src=\"http://count.tracker.example/c.gif\" width=0 height=0></body>");
  open("http://www.news.example/",
       "<body><p>story</p><iframe name=box src=\"http://partner.example/box.html\">"
       "</iframe></body>");
  handler->filterPending = true;
  handler->ProcessDocument(page(), false, false);
  auto frame = page()->frames()[0];
  auto box = frame->document();
  ASSERT_NE(box->getElementById("bug"), nullptr);
  handler->DocumentComplete(std::static_pointer_cast<platform::IBrowserObject>(frame),
                            "http://partner.example/box.html");
  EXPECT_EQ(box->getElementById("bug"), nullptr);
  EXPECT_EQ(counter(state::kWebBug), 1);

  guard.checked.clear();
  handler->filterPending = true;
  handler->lastProcessedHref = "http://www.news.example/";
  handler->ProcessDocument(page(), false, false);
  EXPECT_TRUE(guard.checked.empty());
}

TEST_F(PageWalkTest, AboutBlankIsNeverWalked) {
  window = desk.browsers().open("about:blank");
  desk.loop().pumpPending();
  handler->m_shvIE = window;
  handler->filterPending = true;
  handler->DocumentComplete(window, "about:blank");
  EXPECT_TRUE(guard.checked.empty());
  EXPECT_TRUE(handler->filterPending);
}

TEST_F(PageWalkTest, TheSameAddressAgainOnlyLosesItsNewMovies) {
  open("http://www.news.example/",
       "<body><p id=p>text</p><img id=bug src=\"http://count.other.example/c.gif\" width=0></body>");
  handler->ProcessDocument(page(), false, false);
  EXPECT_FALSE(present("bug"));
  // A movie put in later goes; the page is not walked for anything else again.
  page()->body()->setInnerHTML(kFlashPage);
  page()->body()->setInnerHTML(page()->body()->innerHTML() +
                               "<img id=bug2 src=\"http://count.other.example/d.gif\" width=0>");
  guard.checked.clear();
  handler->ProcessDocument(page(), false, false);
  EXPECT_FALSE(present("banner"));
  EXPECT_TRUE(present("bug2"));
  EXPECT_TRUE(guard.checked.empty());
}

TEST_F(PageWalkTest, ALoadingPageOnlyLosesItsMoviesAndIsWalkedAgainLater) {
  open("http://www.news.example/", kFlashPage);
  window->topDocument()->setReadyState(platform::kLoading);
  handler->lastProcessedHref = "http://www.news.example/";
  handler->ProcessDocument(page(), false, false);
  EXPECT_FALSE(present("banner"));
  EXPECT_EQ(handler->lastProcessedHref, "");
}

TEST_F(PageWalkTest, NothingIsWalkedWhileTheQuickDisableKeyIsHeld) {
  open("http://www.news.example/", kFlashPage);
  host.keyHeld = true;
  handler->ProcessDocument(page(), false, false);
  EXPECT_TRUE(present("banner"));
  EXPECT_TRUE(present("movie"));
}

TEST_F(PageWalkTest, TheWalkClearsTheStatusTextUnlessAskedToKeepIt) {
  open("http://www.news.example/", "<body>x</body>");
  window->setStatusText("Done");
  handler->ProcessDocument(page(), true, false);
  EXPECT_EQ(window->statusText(), "Done");
  handler->lastProcessedHref.clear();
  handler->ProcessDocument(page(), false, false);
  EXPECT_EQ(window->statusText(), "");
}

// --- Flash ------------------------------------------------------------------------------------

TEST_F(PageWalkTest, AFlashObjectIsStoppedHiddenAndRemovedAndAnEmbedHiddenAndRemoved) {
  open("http://www.news.example/", kFlashPage);
  auto object = std::static_pointer_cast<dom::Node>(page()->getElementById("movie"));
  auto embed = page()->getElementById("banner");
  handler->RemoveFlash(page());
  EXPECT_EQ(object->loadedMovie(), std::optional<std::string>(""));
  EXPECT_EQ(object->style()->visibility(), "hidden");
  EXPECT_EQ(object->style()->display(), "none");
  EXPECT_EQ(object->style()->zIndex(), "0");
  EXPECT_EQ(embed->style()->display(), "none");
  EXPECT_FALSE(present("movie"));
  EXPECT_FALSE(present("banner"));
  EXPECT_TRUE(present("sound"));  // not a movie
  EXPECT_EQ(counter(state::kFlash), 2);
  EXPECT_EQ(window->statusText(), "Ad Vornex action 'Stop Flash Ads (2) - ' Hold 'CTRL' key down to disable.");
  EXPECT_EQ(learned("Flash"),
            (std::vector<std::string>{"www.news.example/|http://media.ads.example/tower.swf|Block|1",
                                      "www.news.example/|http://media.ads.example/banner.swf|Block|1"}));
}

TEST_F(PageWalkTest, AnAllowRuleForAMovieKeepsIt) {
  userRule("www.news.example/", "www.news.example", "Flash", "http://media.ads.example/banner.swf", "Allow");
  open("http://www.news.example/", kFlashPage);
  handler->RemoveFlash(page());
  EXPECT_TRUE(present("banner"));
  EXPECT_FALSE(present("movie"));
  EXPECT_EQ(counter(state::kFlash), 1);
}

TEST_F(PageWalkTest, FlashIsLeftAloneWhenItsKindIsOff) {
  appState.annoyances[state::kFlash].enabled = false;
  open("http://www.news.example/", kFlashPage);
  handler->RemoveFlash(page());
  EXPECT_TRUE(present("banner"));
  EXPECT_TRUE(present("movie"));
}

// Before version 6 a hidden or still loading movie is not examined; from version 6 on it is. Each
// of the two conditions on its own, for movies embedded both ways.
TEST_F(PageWalkTest, HiddenOrLoadingMoviesAreExaminedOnVersionSixOrLater) {
  const std::string hidden = " style=\"visibility:hidden\"";
  auto embed = [](const std::string& style) {
    return "<embed id=m src=\"http://m.ads.example/h.swf\" type=\"application/x-shockwave-flash\"" + style + ">";
  };
  auto object = [](const std::string& style) {
    return "<object id=m classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"" + style +
           "><param name=movie value=\"http://m.ads.example/t.swf\"></object>";
  };
  struct Case {
    std::string movie;
    bool loading;
    bool ie6;
    bool removed;
  } cases[] = {
      {embed(""), false, false, true},      {embed(""), true, false, false},    {embed(""), true, true, true},
      {embed(hidden), false, false, false}, {embed(hidden), false, true, true}, {object(""), false, false, true},
      {object(""), true, false, false},     {object(""), true, true, true},     {object(hidden), false, false, false},
      {object(hidden), false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movie + (c.ie6 ? " version 6" : " version 5") + (c.loading ? ", loading" : ""));
    appState.ie6OrLater = c.ie6;
    auto doc = dom::Document::fromHtml("<body><p>x</p>" + c.movie + "</body>", "http://www.news.example/");
    doc->setReadyState(c.loading ? platform::kLoading : platform::kComplete);
    handler->RemoveFlash(doc);
    EXPECT_EQ(doc->getElementById("m") == nullptr, c.removed);
  }
}

// A layer anchored to a definition list is looked for while the page still loads only on version 6
// or later.
TEST_F(PageWalkTest, FloatingListsOfALoadingPageOnVersionSixOrLater) {
  for (bool ie6 : {false, true}) {
    SCOPED_TRACE(ie6 ? "version 6" : "version 5");
    appState.ie6OrLater = ie6;
    open("http://www.news.example/", "<body>top</body>");
    auto doc = dom::Document::fromHtml(
        "<body><div id=flyer style=\"position:absolute;left:50px;top:80px\"><dl><dd><a "
        "onclick=\"flyer=0\">x</a></dd></dl></div></body>",
        "http://www.news.example/");
    doc->setReadyState(platform::kLoading);
    handler->CheckFloatingLists(doc);
    EXPECT_EQ(doc->getElementById("flyer") == nullptr, ie6);
  }
}

TEST_F(PageWalkTest, AnAdNetworksScriptsGoWhenThePageNamesTheNetwork) {
  open("http://www.news.example/",
       "<body><script id=rich src=\"http://ads.pointroll.com/pr.js\"></script>"
       "<script id=own src=\"http://www.news.example/own.js\"></script></body>");
  handler->CheckAdNetworkScripts(page());
  EXPECT_FALSE(present("rich"));
  EXPECT_TRUE(present("own"));
  EXPECT_EQ(counter(state::kFlash), 1);
  EXPECT_EQ(learned("Flash"), (std::vector<std::string>{"www.news.example/|http://ads.pointroll.com/pr.js|Block|1"}));

  appState.adNetworkName = "richmedia";
  appState.adNetworkDomain = "richmedia.example";
  open("http://www.news.example/", "<body><script id=rich src=\"http://ads.pointroll.com/pr.js\"></script></body>");
  handler->CheckAdNetworkScripts(page());
  EXPECT_TRUE(present("rich"));

  // A network named without a domain would take every script with an address for its own.
  appState.adNetworkName = "pointroll";
  appState.adNetworkDomain = "";
  open("http://www.news.example/",
       "<body><script id=rich src=\"http://ads.pointroll.com/pr.js\"></script>"
       "<script id=own src=\"http://www.news.example/own.js\"></script></body>");
  handler->CheckAdNetworkScripts(page());
  EXPECT_TRUE(present("rich"));
  EXPECT_TRUE(present("own"));
}

// --- web bugs ---------------------------------------------------------------------------------

TEST_F(PageWalkTest, WebBugs) {
  struct Case {
    const char* image;
    bool removed;
  } cases[] = {
      {"<img id=i src=\"http://count.other.example/c.gif\" style=\"width:0px\">", true},
      {"<img id=i src=\"http://www.news.example/c.gif\" style=\"width:0px\">", false},  // the page's own site
      {"<img id=i src=\"http://img.news.example/c.gif\" style=\"height:0\">", false},   // a site that ends the same
      // Sized 0 only by its attributes: no style says otherwise.
      {"<img id=i src=\"http://count.other.example/c.gif\" width=0 height=0>", true},
      {"<img id=i src=\"http://count.other.example/c.gif\" width=0 style=\"width:1px\">", false},
      {"<img id=i src=\"http://count.other.example/c.gif\" width=88 height=31>", false},
      // Still on its way, telling its address something.
      {"<img id=i src=\"http://count.other.example/c.gif?id=5\" data-pending>", true},
      {"<img id=i src=\"http://count.other.example/c.gif?\" data-pending>", false},
      {"<img id=i src=\"http://count.other.example/c.gif;jsessionid=5\" data-pending>", true},
      {"<img id=i src=\"http://count.other.example/c.gif?id=5\">", false},  // arrived
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    open("http://www.news.example/", std::string("<body><p>text</p>") + c.image + "</body>");
    auto img = std::static_pointer_cast<dom::Node>(page()->getElementById("i"));
    if (img->findAttribute("data-pending")) img->setImageComplete(false);
    std::int32_t before = counter(state::kWebBug);
    handler->ScanImages(page());
    EXPECT_EQ(!present("i"), c.removed);
    EXPECT_EQ(counter(state::kWebBug) - before, c.removed ? 1 : 0);
  }
}

TEST_F(PageWalkTest, AWebBugAllowedByARuleStays) {
  userRule("www.news.example/", "www.news.example", "WebBug", "http://count.other.example/c.gif", "Allow");
  open("http://www.news.example/", "<body><img id=i src=\"http://count.other.example/c.gif\" width=0></body>");
  handler->ScanImages(page());
  EXPECT_TRUE(present("i"));
}

// --- floating layers --------------------------------------------------------------------------

constexpr const char* kFloatPage =
    "<body><p>Story</p>"
    "<div id=area style=\"position:absolute;left:10px;top:10px;width:400px;height:400px;visibility:hidden\">"
    "<img src=\"a.gif\"></div>"
    "<div id=layer style=\"position:absolute;left:20px;top:20px;width:100px;height:100px\">"
    "<img src=\"b.gif\" onload=\"show()\"><img src=\"c.gif\" onload=\"fly()\"></div>"
    "<div id=menu style=\"position:absolute;left:600px;top:20px;width:100px;height:100px\"><img src=\"m.gif\"></div>"
    "</body>";

TEST_F(PageWalkTest, AContainerWithTwoOnloadImagesInAFloatingAreaIsRemovedTwice) {
  open("http://www.news.example/", kFloatPage);
  handler->ScanImages(page());
  EXPECT_FALSE(present("area"));
  EXPECT_FALSE(present("layer"));
  EXPECT_TRUE(present("menu"));  // shown, outside the area, without scripted images
  // The layer twice (the second time nothing is left to remove, but it counts), then the area.
  EXPECT_EQ(counter(state::kFloat), 3);
  EXPECT_EQ(learned("Float"),
            (std::vector<std::string>{"www.news.example/|area|Block|1", "www.news.example/|layer|Block|2"}));
  EXPECT_EQ(handler->floatSetA, nullptr);
  EXPECT_EQ(handler->floatSetB, nullptr);
  EXPECT_EQ(handler->currentImage, nullptr);
}

TEST_F(PageWalkTest, FloatingLayersStayWhenTheirKindIsOff) {
  appState.annoyances[state::kFloat].enabled = false;
  open("http://www.news.example/", kFloatPage);
  handler->ScanImages(page());
  EXPECT_TRUE(present("area"));
  EXPECT_TRUE(present("layer"));
}

// The climb from an image's layer goes on only to a layer right before it: text or a comment in
// between ends it, the hidden area before them is not taken for part of the ad, and the layer,
// lying in no area, stays.
TEST_F(PageWalkTest, TextOrACommentBeforeALayerEndsTheClimb) {
  for (const char* between : {"", "Sponsored", "<!-- ad -->", " Sponsored <!-- ad --> "}) {
    SCOPED_TRACE(between);
    open("http://www.news.example/",
         std::string("<body><p>Story</p><div id=cover style=\"position:absolute;left:0px;top:0px;width:600px;"
                     "height:600px;visibility:hidden\"></div>") +
             between +
             "<div id=layer style=\"position:absolute;left:20px;top:20px;width:100px;height:100px\">"
             "<img src=\"http://ads.example/b.gif\" onload=\"fly()\"></div></body>");
    handler->ScanImages(page());
    EXPECT_EQ(present("layer"), *between != '\0');
    EXPECT_EQ(present("cover"), *between != '\0');
  }
}

// A layer is found again at the end of the walk as getElementById finds it: when the element that
// had its id has gone, another whose id differs only in letter case, or whose name is that id, is
// the one that goes.
TEST_F(PageWalkTest, ALayerIsFoundAgainAsGetElementByIdFindsIt) {
  struct Case {
    const char* other;
    const char* otherId;
  } cases[] = {
      {"<span id=AREA>sale</span>", "AREA"},
      {"<a name=area id=anchor>sale</a>", "anchor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    // The hidden area sits inside the shown layer, so it leaves the page with the layer.
    open("http://www.news.example/",
         std::string("<body><p>Story</p>") + c.other +
             "<div id=layer style=\"position:absolute;left:20px;top:20px;width:100px;height:100px\">"
             "<img src=\"http://ads.example/b.gif\" onload=\"fly()\">"
             "<div id=area style=\"position:absolute;left:0px;top:0px;width:800px;height:600px;visibility:hidden\">"
             "<img src=\"http://ads.example/a.gif\"></div></div></body>");
    std::int32_t before = counter(state::kFloat);
    handler->ScanImages(page());
    EXPECT_FALSE(present("layer"));
    EXPECT_EQ(page()->getElementById(c.otherId), nullptr);
    EXPECT_EQ(counter(state::kFloat) - before, 2);
  }
}

// Every loop over a page's elements lets messages run every eleventh step, whether or not it finds
// anything to remove.
TEST_F(PageWalkTest, EveryElementLoopLetsMessagesRun) {
  auto many = [](const std::string& element) {
    std::string out;
    for (int i = 0; i < 30; ++i) out += element;
    return out;
  };
  struct Case {
    const char* what;
    std::string page;
    std::function<void(browser::clsIEBrowser&, const platform::DocumentPtr&)> run;
  } cases[] = {
      {"embeds", "<body>" + many("<embed src=\"a.mid\" type=\"audio/midi\">") + "</body>",
       [](auto& h, const auto& d) { h.RemoveFlash(d); }},
      {"objects", "<body>" + many("<object><param name=src value=a.avi></object>") + "</body>",
       [](auto& h, const auto& d) { h.RemoveFlash(d); }},
      {"definition lists", "<body>" + many("<dl><dd>term</dd></dl>") + "</body>",
       [](auto& h, const auto& d) { h.CheckFloatingLists(d); }},
      {"scripts", "<body onload=\"go()\">" + many("<script>var a = 1;</script>") + "</body>",
       [](auto& h, const auto& d) { h.ScanScripts(d); }},
      {"refresh elements",
       "<head>" + many("<meta http-equiv=refresh content=\"30;url=next.html\">") + "</head><body>x</body>",
       [](auto& h, const auto& d) { h.ScanScripts(d); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open("http://www.news.example/", c.page);
    handler->yieldCounter = 0;
    int ran = 0;
    process.platform().loop.post([&] { ++ran; });
    c.run(*handler, page());
    EXPECT_EQ(ran, 1);
  }
}

// A walk lets messages run, and one of them may start another walk of the same window (a frame that
// completes, the same page completing again). The inner walk ends with its own share of the float
// lists; the outer one goes on with its own and still removes the layers it finds after.
TEST_F(PageWalkTest, AWalkStartedWhileAnotherOfTheSameWindowLetsMessagesRun) {
  std::string plain;
  for (int i = 0; i < 13; ++i) plain += "<img src=\"http://www.news.example/p" + std::to_string(i) + ".gif\">";
  const std::string layers =
      "<div id=area style=\"position:absolute;left:10px;top:10px;width:400px;height:400px;visibility:hidden\">"
      "<img src=\"a.gif\"></div>"
      "<div id=layer style=\"position:absolute;left:20px;top:20px;width:100px;height:100px\">"
      "<img src=\"b.gif\" onload=\"show()\"></div>";
  for (bool samePage : {false, true}) {
    SCOPED_TRACE(samePage ? "the same page again" : "another document of the window");
    open("http://www.news.example/", "<body><p>Story</p>" + plain + layers + "</body>");
    auto frame = dom::Document::fromHtml("<body>" + layers + "</body>", "http://www.news.example/frame.html");
    frame->setReadyState(platform::kComplete);
    platform::DocumentPtr inner = samePage ? page() : platform::DocumentPtr(frame);
    int innerWalks = 0;
    handler->yieldCounter = 0;
    process.platform().loop.post([&] {
      ++innerWalks;
      handler->ScanImages(inner);
    });
    handler->ScanImages(page());
    EXPECT_EQ(innerWalks, 1);
    EXPECT_EQ(frame->getElementById("layer") == nullptr, !samePage);
    EXPECT_FALSE(present("area"));
    EXPECT_FALSE(present("layer"));
    EXPECT_EQ(handler->floatSetA, nullptr);
    EXPECT_EQ(handler->floatSetB, nullptr);
    EXPECT_EQ(handler->currentImage, nullptr);
  }
}

// A layer with no id that runs a script over a table is recorded under an empty id; found inside an
// area it can't be looked up again, which is reported and passed over, while the area goes.
TEST_F(PageWalkTest, ALayerWithoutAnIdIsReportedWhenItCantBeFoundAgain) {
  std::vector<std::string> reports;
  ErrorSinkScope capture([&](std::string_view procedure, std::string_view module, std::string_view) {
    reports.push_back(std::string(procedure) + "/" + std::string(module));
  });
  open("http://www.news.example/",
       "<body><p>Story</p>"
       "<div id=area style=\"position:absolute;left:10px;top:10px;width:400px;height:400px;visibility:hidden\">"
       "<img src=\"a.gif\"></div>"
       "<div style=\"position:absolute;left:20px;top:20px;width:100px;height:100px\"><img src=\"b.gif\" "
       "onload=\"fly()\"><table><tr><td>Offer</td></tr></table><script>fly()</script></div></body>");
  handler->ScanImages(page());
  EXPECT_EQ(reports, (std::vector<std::string>{"RFE/Browser"}));
  EXPECT_FALSE(present("area"));
  EXPECT_EQ(page()->getElementsByTagName("TABLE").size(), 1u);
  EXPECT_EQ(counter(state::kFloat), 1);
}

TEST_F(PageWalkTest, ALayerAnchoredToADefinitionListGoes) {
  open(
      "http://www.news.example/",
      "<body><div id=flyer style=\"position:absolute;left:50px;top:80px\"><dl><dd>"
      "<a href=\"#\" onclick=\"flyer=null\">close</a></dd></dl></div>"
      "<div id=still style=\"position:absolute;left:0px;top:80px\"><dl><dd><a onclick=\"still=1\">x</a></dd></dl></div>"
      "</body>");
  handler->CheckFloatingLists(page());
  EXPECT_FALSE(present("flyer"));
  EXPECT_TRUE(present("still"));  // left 0: not placed away from the corner
  EXPECT_EQ(counter(state::kFloat), 1);
}

TEST_F(PageWalkTest, DefinitionListLayersAreLookedForInTheDocumentWalked) {
  open("http://www.news.example/", "<body>top</body>");
  // The document of the last pop-up request is another page altogether.
  popup().PopupOpenerDocument = dom::Document::fromHtml("<body></body>", "http://www.other.example/");
  auto frame = dom::Document::fromHtml(
      "<body><div id=flyer style=\"position:absolute;left:50px;top:80px\"><dl><dd><a "
      "onclick=\"flyer=0\">x</a></dd></dl>"
      "</div></body>",
      "http://www.news.example/frame.html");
  frame->setReadyState(platform::kComplete);
  handler->CheckFloatingLists(frame);
  EXPECT_EQ(frame->getElementById("flyer"), nullptr);
}

// --- helpers ----------------------------------------------------------------------------------

TEST_F(PageWalkTest, IsSameSiteComparesHostsByTheirEnds) {
  open("http://www.news.example/", "<body></body>");
  struct Case {
    const char* address;
    bool same;
  } cases[] = {
      {"http://www.news.example/page.html", true},
      {"http://img.news.example/a.gif", true},  // another host of the same domain
      {"http://news.example/", true},
      {"http://goodnews.example/", true},  // merely ends with the page's text
      {"http://www.other.example/", false},
      {"http://ads.example/", false},
      {"www.news.example", true},
  };
  for (const auto& c : cases) EXPECT_EQ(handler->IsSameSite(c.address), c.same) << c.address;
}

TEST_F(PageWalkTest, GetElementRectTakesTheLargerOfStyleAndAttributeAndAnAttributeForAnEmptyStyle) {
  open("http://www.news.example/",
       "<body><img id=a style=\"width:120px;height:10px\" width=100 height=20 src=x.gif>"
       "<img id=b width=0 src=x.gif><div id=c style=\"left:5px\">x</div></body>");
  std::string w, h, t, l;
  handler->GetElementRect(page()->getElementById("a"), w, h, t, l);
  EXPECT_EQ(w, "120px");
  EXPECT_EQ(h, "20");
  handler->GetElementRect(page()->getElementById("b"), w, h, t, l);
  EXPECT_EQ(w, "0");
  EXPECT_EQ(h, "");
  handler->GetElementRect(page()->getElementById("c"), w, h, t, l);
  EXPECT_EQ(l, "5px");
  EXPECT_EQ(t, "");
}

TEST_F(PageWalkTest, GetAttributeText) {
  open("http://www.news.example/d/", "<body><img id=a src=\"x.gif\" alt=\"\"></body>");
  auto a = page()->getElementById("a");
  EXPECT_EQ(handler->GetAttributeText(a, "src", "", 0), "http://www.news.example/d/x.gif");
  EXPECT_EQ(handler->GetAttributeText(a, "src", "", 2), "x.gif");
  EXPECT_EQ(handler->GetAttributeText(a, "src", "news", 0), "http://www.news.example/d/x.gif");
  EXPECT_EQ(handler->GetAttributeText(a, "src", "ads", 0), "");
  EXPECT_EQ(handler->GetAttributeText(a, "alt", "", 0), "");
  EXPECT_EQ(handler->GetAttributeText(a, "title", "", 0), "");
}

TEST_F(PageWalkTest, YieldToMessagesLetsMessagesRunEveryEleventhCallOrWhenInputWaits) {
  int ran = 0;
  for (int i = 0; i < 12; ++i) {
    process.platform().loop.post([&] { ++ran; });
    handler->YieldToMessages();
  }
  EXPECT_EQ(ran, 12);  // the twelfth call was the one that let them run
  EXPECT_EQ(handler->yieldCounter, 1);
}

TEST_F(PageWalkTest, RemoveAnnoyanceAsksTheRuleFirst) {
  open("http://www.news.example/", "<body><div id=x>ad</div></body>");
  userRule("www.news.example/", "www.news.example", "Float", "x", "Allow");
  EXPECT_FALSE(handler->RemoveAnnoyance(state::kFloat, "x", page()->getElementById("x"), page()->locationHref(),
                                        page()->domain()));
  EXPECT_TRUE(present("x"));
  EXPECT_TRUE(handler->RemoveAnnoyance(state::kFloat, "y", page()->getElementById("x"), page()->locationHref(),
                                       page()->domain()));
  EXPECT_FALSE(present("x"));
  EXPECT_EQ(counter(state::kFloat), 1);
}

}  // namespace
}  // namespace vornex::testing
