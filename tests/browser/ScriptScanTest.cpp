// The script scan on real pages of the simulated browser: timed refreshes followed at once, timers
// cut to a second, dialogs defused, message-box handlers emptied, and the reading of a timer's
// delay.
#include <gtest/gtest.h>

#include "PageWalkFixture.h"

namespace vornex::testing {
namespace {

class ScriptScanTest : public PageWalkTest {
 protected:
  // The base SetUp runs first so the simulated desk exists; the ad page is then defined so that
  // every refresh pointing at it has a page to load.
  void SetUp() override {
    PageWalkTest::SetUp();
    desk.browsers().pages().define("http://www.ads.example/", "<body>sponsor</body>");
  }
  // The text of a page's script, by id.
  std::string script(const std::string& id) { return page()->getElementById(id)->property("text").value_or("?"); }
  // A missing onload reads as "(none)", which keeps it apart from a handler that a scan has
  // emptied to "".
  std::string onload() { return page()->body()->property("onload").value_or("(none)"); }
};

// --- timed refreshes --------------------------------------------------------------------------

TEST_F(ScriptScanTest, ARefreshThatLeavesThePageIsFollowedAtOnce) {
  // A case gives the page's address, the refresh element's content and where the window should end
  // up. By these cases, refreshes of 2, 5 and 14 seconds that leave the page are followed, while 1
  // and 15 seconds are left alone.
  struct Case {
    const char* page;
    const char* content;
    const char* goesTo;  // empty: left alone
  } cases[] = {
      {"http://www.news.example/a/page.html", "5; url=http://www.ads.example/", "http://www.ads.example/"},
      {"http://www.news.example/a/page.html", "2;URL=http://www.ads.example/", "http://www.ads.example/"},
      {"http://www.news.example/a/page.html", "14;http://www.ads.example/", "http://www.ads.example/"},
      {"http://www.news.example/a/page.html", "1; url=http://www.ads.example/", ""},
      {"http://www.news.example/a/page.html", "15; url=http://www.ads.example/", ""},
      // Relative targets are resolved against the page, as a browser does.
      {"http://www.news.example/a/page.html", "5; url=next.html", "http://www.news.example/a/next.html"},
      {"http://www.news.example/", "5; url=next.html", "http://www.news.example/next.html"},
      {"http://www.news.example/a/page.html", "5; url='/b/next.html'", "http://www.news.example/b/next.html"},
      // The page itself, its own site's index page, or its own domain: left alone.
      {"http://www.news.example/a/page.html", "5; url=http://www.news.example/a/page.html", ""},
      {"http://www.news.example/a/page.html", "5; url=page.html?again=1", ""},
      {"http://www.news.example/a/page.html", "5; url=/index.html", ""},
      {"http://www.news.example/", "5; url=index.htm", ""},
      {"http://www.news.example/a/page.html", "5; url=http://www.news.example", ""},
      // An address written out in full that lies below the page's own is taken for the page.
      {"http://www.news.example/", "5; url=http://www.news.example/promo.html", ""},
      // Only web addresses are followed: a page never gets the program to open a file or run a script.
      {"http://www.news.example/a/page.html", "5; url=file:///etc/passwd", ""},
      {"http://www.news.example/a/page.html", "5; url=javascript:alert(1)", ""},
      {"http://www.news.example/a/page.html", "5; url=chrome://settings/", ""},
  };
  // The same fixture serves every case, so each pass reopens the page and measures the timer
  // counter as a difference rather than a total.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.content);
    // The relative-target cases resolve to /a/next.html, so that page must exist for the followed
    // refresh to land on it.
    desk.browsers().pages().define("http://www.news.example/a/next.html", "<body>next</body>");
    // The refresh sits in a meta element of the head, with the case's content quoted as written,
    // so spacing, letter case and quotes reach the scan untouched.
    open(c.page, std::string("<html><head><meta http-equiv=refresh content=\"") + c.content +
                     "\"></head><body><p>Welcome</p></body></html>");
    // The counter keeps rising across earlier cases, so its value before the scan is the baseline
    // for the expected rise of one.
    std::int32_t before = counter(state::kTimer);
    handler->ScanScripts(page());
    // The location is only checked after pending work has run, so a navigation the scan has
    // started shows up in locationURL.
    desk.loop().pumpPending();
    // An empty goesTo means the page must stay where it was and the timer count must not change.
    if (*c.goesTo) {
      EXPECT_EQ(window->locationURL(), c.goesTo);
      EXPECT_EQ(counter(state::kTimer) - before, 1);
    } else {
      EXPECT_EQ(window->locationURL(), c.page);
      EXPECT_EQ(counter(state::kTimer), before);
    }
    // Whether or not the refresh was followed, the guard must be clear once a scan that ran has
    // finished.
    EXPECT_FALSE(handler->scriptScanGuard);
  }
}

// A page is walked when its download completes, while it is still interactive: the refresh element
// has been parsed by then, so the refresh is followed from that walk.
TEST_F(ScriptScanTest, APageWalkedWhileInteractiveFollowsItsRefresh) {
  // The page is defined in advance and opened through the browser itself, because only that path
  // lets loading stop at the interactive state.
  desk.browsers().pages().define("http://www.news.example/",
                                 "<html><head><meta http-equiv=refresh content=\"5;url=http://www.ads.example/\">"
                                 "</head><body><p>Welcome</p></body></html>");
  sim::BrowserOpenOptions options;
  options.stop = sim::StopAt::Interactive;
  window = desk.browsers().open("http://www.news.example/", options);
  desk.loop().pumpPending();
  // The open() helper is not used here, so the handler is pointed by hand at the window this test
  // opened.
  handler->m_shvIE = window;
  // If the page were not interactive, the test would not cover the walk made on download
  // completion, so it stops at this point.
  ASSERT_EQ(page()->readyState(), "interactive");
  handler->ProcessDocument(page(), false, false);
  desk.loop().pumpPending();
  EXPECT_EQ(window->locationURL(), "http://www.ads.example/");
  // This fixture is fresh, so the count after one followed refresh is exactly 1.
  EXPECT_EQ(counter(state::kTimer), 1);
}

// The status text and the learned rule are both checked without pumping: the scan sets them
// itself, before any navigation runs.
TEST_F(ScriptScanTest, AFollowedRefreshIsLearnedAndShownInTheStatusBar) {
  open("http://www.news.example/",
       "<head><meta http-equiv=Refresh content=\"5;url=http://www.ads.example/\"></head>"
       "<body>Welcome</body>");
  handler->ScanScripts(page());
  EXPECT_EQ(window->statusText(), "Ad Vornex action 'Cancel Timer Ads (1) - ' Hold 'CTRL' key down to disable.");
  // A learned entry joins the page, the refresh target, the action and a count with '|'.
  EXPECT_EQ(learned("Timer"), (std::vector<std::string>{"www.news.example/|www.ads.example/|Block|1"}));
}

TEST_F(ScriptScanTest, AnAllowedRefreshIsLeftAlone) {
  // A user Allow rule for the Timer kind, naming the refresh target for this page, keeps the
  // window on the page.
  userRule("www.news.example/", "www.news.example", "Timer", "www.ads.example/", "Allow");
  open("http://www.news.example/",
       "<head><meta http-equiv=refresh content=\"5;url=http://www.ads.example/\"></head>"
       "<body>Welcome</body>");
  handler->ScanScripts(page());
  desk.loop().pumpPending();
  EXPECT_EQ(window->locationURL(), "http://www.news.example/");
}

// Both the refresh and the timer script must survive: a page whose body is empty and which only
// redirects is not touched at all.
TEST_F(ScriptScanTest, APageThatIsNothingButARedirectIsLeftAloneWhole) {
  open("http://www.news.example/",
       "<head><meta http-equiv=refresh content=\"5;url=http://www.ads.example/\">"
       "<script id=s>setTimeout('go()', 5000)</script></head><body></body>");
  handler->ScanScripts(page());
  desk.loop().pumpPending();
  EXPECT_EQ(window->locationURL(), "http://www.news.example/");
  EXPECT_EQ(script("s"), "setTimeout('go()', 5000)");
}

// With one frame or several, the refresh of a frame's page loads in that frame.
TEST_F(ScriptScanTest, ARefreshInAFrameLoadsInThatFrame) {
  desk.browsers().pages().define("http://www.news.example/menu.html", "<body>menu</body>");
  desk.browsers().pages().define("http://www.news.example/main.html",
                                 "<head><meta http-equiv=refresh content=\"3;url=http://www.ads.example/\"></head>"
                                 "<body>story</body>");
  // With the menu frame and without it, main is the last frame, so frames().back() finds it in
  // both passes.
  for (const char* menu : {"<frame name=menu src=menu.html>", ""}) {
    SCOPED_TRACE(*menu ? "two frames" : "one frame");
    open("http://www.news.example/",
         std::string("<frameset cols=\"20%,*\">") + menu + "<frame name=main src=main.html></frameset>");
    platform::WindowPtr main = page()->frames().back();
    // Only the main frame's document is scanned. The top page must keep its address while that
    // frame moves to the refresh target.
    handler->ScanScripts(main->document());
    desk.loop().pumpPending();
    EXPECT_EQ(window->locationURL(), "http://www.news.example/");
    EXPECT_EQ(page()->frames().back()->locationURL(), "http://www.ads.example/");
  }
}

// A set guard skips the scan and stays set. With the guard cleared, a held key also skips the
// scan, so the refresh is never followed.
TEST_F(ScriptScanTest, NothingIsScannedWhileTheGuardIsSetOrTheKeyHeld) {
  const char* html = "<head><meta http-equiv=refresh content=\"5;url=http://www.ads.example/\"></head><body>x</body>";
  open("http://www.news.example/", html);
  handler->scriptScanGuard = true;
  handler->ScanScripts(page());
  EXPECT_TRUE(handler->scriptScanGuard);  // only a scan that runs clears it
  handler->scriptScanGuard = false;
  host.keyHeld = true;
  handler->ScanScripts(page());
  desk.loop().pumpPending();
  EXPECT_EQ(window->locationURL(), "http://www.news.example/");
}

// --- setTimeout -------------------------------------------------------------------------------

TEST_F(ScriptScanTest, TimersOfTwoToNineteenSecondsAreCutToOne) {
  // after is the script text the scan should leave. Where cut is true, the timer counter rises by
  // one and the script's defer property reads "True"; otherwise it reads "False".
  struct Case {
    const char* source;
    const char* after;  // the script's text after the scan
    bool cut;
  } cases[] = {
      {"setTimeout(\"showAd()\", 10000);", "setTimeout(\"showAd()\",1000);", true},
      {"setTimeout('showAd()',2000);", "setTimeout('showAd()',1000);", true},
      {"setTimeout('showAd()',19000);", "setTimeout('showAd()',1000);", true},
      {"setTimeout(showAd, 3000);", "setTimeout(showAd,1000);", true},
      {"setTimeout(\"show(1,2)\", 3000);", "setTimeout(\"show(1,2)\",1000);", true},
      {"var delay = 5000;\nsetTimeout('rotate()', delay);", "var delay = 5000;\nsetTimeout('rotate()',1000);", true},
      {"var secs = 4;\nsetTimeout('rotate()', secs*1000);", "var secs = 4;\nsetTimeout('rotate()',1000);", true},
      {"var back = -5;\nsetTimeout('rotate()', back);", "var back = -5;\nsetTimeout('rotate()',1000);", true},
      {"setTimeout('showAd()', 500);", "setTimeout('showAd()', 500);", false},
      {"setTimeout('showAd()', 25000);", "setTimeout('showAd()', 25000);", false},
      {"setTimeout('showAd()', 20000);", "setTimeout('showAd()', 20000);", false},
      {"setTimeout('go()', unknownDelay);", "setTimeout('go()', unknownDelay);", false},
      // A comma inside an unquoted first argument: the next comma on the line gives the delay.
      {"setTimeout(show(a, b), 5000);", "setTimeout(show(a, b),1000);", true},
      {"setTimeout(show(a, b));", "setTimeout(show(a, b));", false},
      {"setTimeout(show(a, b)\n, 5000);", "setTimeout(show(a, b)\n, 5000);", false},
  };
  // By these cases, delays of 2000 to 19000 ms are rewritten to ",1000", dropping the space before
  // the number. Delays of 500, 20000 and 25000 are kept, and so is an unknown variable. A second
  // argument that only begins on a later line is not found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    open("http://www.news.example/", std::string("<body><p>x</p><script id=s>") + c.source + "</script></body>");
    std::int32_t before = counter(state::kTimer);
    handler->ScanScripts(page());
    EXPECT_EQ(script("s"), c.after);
    EXPECT_EQ(counter(state::kTimer) - before, c.cut ? 1 : 0);
    EXPECT_EQ(page()->getElementById("s")->property("defer"), std::optional<std::string>(c.cut ? "True" : "False"));
  }
}

// One script holding three timers gives one learned entry each. Names are lowercased and quotes
// become '~'; the cut timer is learned as Block, and the two outside the range as Allow.
TEST_F(ScriptScanTest, ACutTimerLearnsABlockAndOneOutsideTheRangeAnAllow) {
  open("http://www.news.example/",
       "<body><script>setTimeout('showAd()', 10000); setTimeout('tick()', 500); setTimeout('late()', 25000);"
       "</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(learned("Timer"), (std::vector<std::string>{"www.news.example/|settimeout(~late()~, 25000)|Allow|1",
                                                        "www.news.example/|settimeout(~tick()~, 500)|Allow|1",
                                                        "www.news.example/|settimeout(~showad()~, 10000)|Block|1"}));
}

// Both identical calls are rewritten, but the counter rises only once, because the two are the
// same timer.
TEST_F(ScriptScanTest, TheSameTimerTwiceInAScriptIsHandledOnce) {
  open("http://www.news.example/",
       "<body><script id=s>if (a) setTimeout('showAd()', 8000);\nelse setTimeout('showAd()', 8000);</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("s"), "if (a) setTimeout('showAd()',1000);\nelse setTimeout('showAd()',1000);");
  EXPECT_EQ(counter(state::kTimer), 1);
}

// The rule a cut timer leaves is a learned one, and learned rules never decide: the same timer met
// again, soon or long after, is cut again and its count goes up.
TEST_F(ScriptScanTest, ATimerMetAgainIsCutAgain) {
  const char* html = "<body><p>x</p><script id=s>setTimeout('showAd()', 10000)</script></body>";
  // The clock moves on by 0, then 5000, then 11000 ms. Each reopening still cuts the timer, which
  // brings the learned Block count to 3.
  for (std::int64_t later : {0, 5000, 11000}) {
    SCOPED_TRACE(later);
    desk.clock().advanceBy(later);
    open("http://www.news.example/", html);
    handler->ScanScripts(page());
    EXPECT_EQ(script("s"), "setTimeout('showAd()',1000)");
  }
  EXPECT_EQ(learned("Timer"), (std::vector<std::string>{"www.news.example/|settimeout(~showad()~, 10000)|Block|3"}));
}

TEST_F(ScriptScanTest, AnAllowedTimerIsLeftAlone) {
  // The Allow rule's target is written in learned form (lowercased, '~' for quotes), which is how
  // it matches this timer and keeps its 10000 delay.
  userRule("www.news.example/", "www.news.example", "Timer", "settimeout(~showad()~, 10000)", "Allow");
  open("http://www.news.example/", "<body><script id=s>setTimeout('showAd()', 10000)</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("s"), "setTimeout('showAd()', 10000)");
}

// A script of a page still loading reads as loading: it is scanned once the page has arrived.
TEST_F(ScriptScanTest, TheTimersOfAPageStillLoadingWaitForIt) {
  open("http://www.news.example/", "<body><script id=s>setTimeout('showAd()', 10000)</script></body>");
  // Only the top document's ready state is set back to loading after the page opened. That alone
  // leaves the script untouched and the counter at 0.
  window->topDocument()->setReadyState(platform::kLoading);
  handler->ScanScripts(page());
  EXPECT_EQ(script("s"), "setTimeout('showAd()', 10000)");
  EXPECT_EQ(counter(state::kTimer), 0);
}

// "SetTimeout" with a capital S is not matched, so the script keeps its text.
TEST_F(ScriptScanTest, ThePreCheckIsCaseSensitive) {
  open("http://www.news.example/", "<body><script id=s>SetTimeout('showAd()', 10000)</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("s"), "SetTimeout('showAd()', 10000)");
}

// --- dialogs ----------------------------------------------------------------------------------

TEST_F(ScriptScanTest, DialogCallsBecomeOnError) {
  // In each dialog call only the function name becomes onError; the window prefix and every
  // argument stay. Two scripts with one call each count 2.
  open("http://www.news.example/",
       "<body><script id=a>window.showModalDialog(\"ad.html\", null, \"dialogWidth:300px\");</script>"
       "<script id=b>showModelessDialog('ad.html')</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("a"), "window.onError(\"ad.html\", null, \"dialogWidth:300px\");");
  EXPECT_EQ(script("b"), "onError('ad.html')");
  EXPECT_EQ(counter(state::kDialog), 2);
}

// The Allow rule names the call in learned form, so the script keeps its original text and nothing
// is counted.
TEST_F(ScriptScanTest, AnAllowRuleKeepsADialog) {
  const char* source = "window.showModalDialog('terms.html')";
  userRule("www.news.example/", "www.news.example", "Dialog", "window.showmodaldialog(~terms.html~)", "Allow");
  open("http://www.news.example/", std::string("<body><script id=a>") + source + "</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("a"), source);
  EXPECT_EQ(counter(state::kDialog), 0);
}

TEST_F(ScriptScanTest, DialogsStayWhenTheirKindIsOff) {
  // With the Dialog kind switched off in the app state, the call is kept as written.
  appState.annoyances[state::kDialog].enabled = false;
  open("http://www.news.example/", "<body><script id=a>window.showModalDialog('ad.html')</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(script("a"), "window.showModalDialog('ad.html')");
}

// --- message boxes ----------------------------------------------------------------------------

TEST_F(ScriptScanTest, MessageBoxHandlersOfTheBody) {
  // A case holds the body tag, an optional script, the onload expected afterwards ("" when
  // emptied) and the rise in the message-box counter. An onload that raises a box itself, or calls
  // a function whose body raises one, is emptied and counted once. A call to a function without a
  // box stays as written.
  struct Case {
    const char* body;
    const char* script;  // empty: the page has none
    const char* onload;  // the body's onload afterwards
    int counted;
  } cases[] = {
      {"<body onload=\"alert('Welcome!')\">", "var x = 1;", "", 1},
      {"<body onload=\"alert('Welcome!')\">", "", "", 1},
      {"<body onload=\"init()\">", "function init() { confirm('Make us your home page?'); }", "", 1},
      {"<body onload=\"init()\">", "function init() { x = 1; }", "init()", 0},
      // A handler read back as a whole function: the function it calls is what is looked for.
      {"<body onload=\"function anonymous()&#10;{&#10;showAd()&#10;}\">",
       "function showAd() { confirm('Make us your home page?'); }", "", 1},
      {"<body onload=\"function anonymous()&#10;{&#10;layout()&#10;}\">", "function other() { confirm('Sure?'); }",
       "function anonymous()\n{\nlayout()\n}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The body's closing tag is added only after the optional script, so the script always lands
    // inside the body.
    std::string html = std::string("<html>") + c.body + "<p>text</p>";
    if (*c.script) html += std::string("<script>") + c.script + "</script>";
    open("http://www.news.example/", html + "</body></html>");
    std::int32_t before = counter(state::kMsgBox);
    handler->ScanScripts(page());
    EXPECT_EQ(onload(), c.onload);
    EXPECT_EQ(counter(state::kMsgBox) - before, c.counted);
  }
}

// A script bound to an event goes when its own text raises the box; one that only calls a function
// is counted and its rule learned, but stays: what it calls may be the page's own work.
TEST_F(ScriptScanTest, ScriptsBoundToEvents) {
  // By these cases, a script bound to onload or onunload that raises a box is removed and counted.
  // One on onload that only calls init() stays but is counted. Scripts on onclick and onmouseover
  // stay uncounted, even when they call alert.
  struct Case {
    const char* script;
    bool stays;
    int counted;
  } cases[] = {
      {"<script event=onunload for=window id=s>alert('Come back soon!')</script>", false, 1},
      {"<script event=onload for=window id=s>if (x) confirm('Home page?')</script>", false, 1},
      {"<script event=onclick for=logo id=s>window.status='x'</script>", true, 0},
      {"<script event=onload for=window id=s>init()</script>", true, 1},
      {"<script event=onmouseover for=logo id=s>alert('hi')</script>", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    open("http://www.news.example/", std::string("<body><p>x</p>") + c.script + "</body>");
    std::int32_t before = counter(state::kMsgBox);
    handler->ScanScripts(page());
    // present reports whether the element with id s is still in the page after the scan.
    EXPECT_EQ(present("s"), c.stays);
    EXPECT_EQ(counter(state::kMsgBox) - before, c.counted);
  }
}

TEST_F(ScriptScanTest, AnAllowRuleKeepsAMessageBox) {
  // With an Allow rule for this alert, the body's onload keeps its text instead of being emptied.
  userRule("www.news.example/", "www.news.example", "MsgBox", "alert(~welcome!~)", "Allow");
  open("http://www.news.example/", "<body onload=\"alert('Welcome!')\"><script>var x;</script></body>");
  handler->ScanScripts(page());
  EXPECT_EQ(onload(), "alert('Welcome!')");
}

// --- the delay of a timer ---------------------------------------------------------------------

TEST_F(ScriptScanTest, GetTimeoutReadsNumbersVariablesAndSimpleSums) {
  // The first script sets wait to 6000 and secs to 3, so names and simple sums in the argument can
  // be worked out. For example, secs * 1000 gives 3000 and wait + 500 gives 6500. An argument of 0
  // reads as 1, and any unknown name makes the whole delay 0.
  struct Case {
    const char* argument;
    std::int32_t delay;
  } cases[] = {
      {"5000", 5000},        {" 2500", 2500}, {"wait", 6000}, {"secs * 1000", 3000}, {"wait + 500", 6500},
      {"secs - wait", 7000}, {"0", 1},        {"unknown", 0}, {"wait + unknown", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string source = std::string("setTimeout(go,") + c.argument + ")";
    open("http://www.news.example/",
         "<body><script>var wait = 6000; var secs = 3;</script><script id=s>" + source + "</script></body>");
    // The position of the first comma in the source is where the delay argument begins. It is
    // handed to GetTimeout together with 0 and an empty string.
    std::int32_t commaPos = static_cast<std::int32_t>(source.find(','));
    std::int32_t delay = 0;
    // GetTimeout returns the argument's text exactly as written, leading space included, and puts
    // the worked-out delay into its last parameter.
    EXPECT_EQ(handler->GetTimeout(page()->getElementById("s"), 0, commaPos, "", delay), c.argument);
    EXPECT_EQ(delay, c.delay);
  }
}

}  // namespace
}  // namespace vornex::testing
