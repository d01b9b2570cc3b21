// The real browser behind the browser contract: headless Chromium (one for the whole test
// program) against an HTTP server on the loopback address that the test starts itself. Windows
// registered and revoked, a pop-up cancelled before its request reaches the server, a clicked
// link's window opened, a cancelled navigation, edits through our tree reaching the real page
// and the page's own changes reaching the tree, script variables, frames from two sites, the
// status text, cookies, and a browser that dies.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/cdp/CdpBrowsers.h"
#include "platform/cdp/CdpProcesses.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/Node.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PrivateTempFolder.h"
#include "support/LoopbackServer.h"

using namespace vornex;
using cdp::Json;

namespace {

// Path to the browser program; SetUpTestSuite checks it for execute permission, and when the check
// fails every static stays null, so SetUp skips each test.
constexpr const char* kChromium = "/usr/bin/chromium";

using TestServer = vornex::testsupport::LoopbackServer;

// Counts the shell's window registrations and revocations. Google Test builds a new fixture for
// each test, so both counters start at zero in every test; SetUp connects this sink through link_.
struct ShellSink : platform::IShellWindowsEvents {
  int registered = 0, revoked = 0;
  void WindowRegistered(long) override { ++registered; }
  void WindowRevoked(long) override { ++revoked; }
};

// Turns each browser event into one log line, so a test can look for a single line with saw() or
// compare the whole log in order. The onBefore and onNewWindow hooks let a test set the cancel
// flag on the event's arguments.
struct WindowSink : platform::IWebBrowserEvents {
  std::vector<std::string> log;
  std::function<void(platform::BeforeNavigate2Args&)> onBefore;
  std::function<void(platform::NewWindow2Args&)> onNewWindow;
  // Set by openPage before the sink is connected; NewWindow2 reads the page's current event
  // through this browser's document and window.
  std::shared_ptr<platform::IWebBrowser> browser;
  std::string newWindowEvent;  // the page's event at NewWindow2: "type id"
  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override {
    log.push_back("BN2 " + a.url);
    if (onBefore) onBefore(a);
  }
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>&, const std::string& url) override {
    log.push_back("NC2 " + url);
  }
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
    // Top-level and frame completions are told apart by the type name of the object passed:
    // "IWebBrowser2" is logged as "DC top" and anything else as "DC frame".
    log.push_back(std::string(p->typeName() == "IWebBrowser2" ? "DC top " : "DC frame ") + url);
  }
  void DownloadComplete() override { log.push_back("DLC"); }
  // The page's event is read before onNewWindow runs, so the record shows what asked for the
  // window even when the hook cancels it. If the browser, document, window or event is missing,
  // the record is "none"; if the event has no source element, "-" stands in for the id.
  void NewWindow2(platform::NewWindow2Args& a) override {
    auto doc = browser ? browser->document() : nullptr;
    auto w = doc ? doc->parentWindow() : nullptr;
    auto e = w ? w->event() : nullptr;
    newWindowEvent = e ? e->type() + " " + (e->srcElement() ? e->srcElement()->id() : std::string("-")) : "none";
    log.push_back("NW2 " + newWindowEvent);
    if (onNewWindow) onNewWindow(a);
  }
  void OnQuit() override { log.push_back("QUIT"); }
  // Exact match on a whole log line, searched linearly.
  bool saw(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// One clock, loop, HTTP server and browser set are shared by the whole test program through
// statics. Each test gets its own shell connection and ShellSink.
class CdpBrowserTest : public ::testing::Test {
 protected:
  // The clock is created before the loop because the loop takes the clock, and the loop before
  // CdpBrowsers because it runs on that loop. The profile goes in a fresh private temp folder. The
  // early return leaves browsers_ null, and SetUp treats that as the signal to skip.
  static void SetUpTestSuite() {
    if (access(kChromium, X_OK) != 0) return;
    clock_ = new posix::PosixClock();
    loop_ = new posix::PosixLoop(*clock_);
    server_ = new TestServer();
    profile_ = std::filesystem::path(posix::privateTempFolder("vornex-cdp-test-"));
    cdp::CdpBrowsers::Options o;
    o.launch.program = kChromium;
    o.launch.profileFolder = profile_.string();
    o.launch.headless = true;
    o.user = "Tester";
    browsers_ = new cdp::CdpBrowsers(*loop_, o);
  }
  // Frees the objects in the reverse order of creation; deleting a null pointer does nothing, so
  // this also works when setup was skipped. The error_code overload of remove_all reports a
  // failure instead of throwing, and an empty profile_ means nothing was created.
  static void TearDownTestSuite() {
    delete browsers_;
    delete server_;
    delete loop_;
    delete clock_;
    browsers_ = nullptr;
    std::error_code ec;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ec);
  }
  void SetUp() override {
    if (!browsers_)
      GTEST_SKIP() << "Chromium is not installed at " << kChromium << ": the real-browser tests are skipped";
    shell_ = browsers_->shellWindows();
    link_ = shell_->connect(sink_);
  }
  // The WindowSinks are locals of the test body and are destroyed before TearDown, so their
  // connections are dropped first. Every remaining window is then quit and the fixture waits for
  // the list to empty, so that the next test starts with no windows and its counts (registered ==
  // 1, count() == 1) hold.
  void TearDown() override {
    if (!browsers_) return;
    conns_.clear();  // the tests' sinks are gone already
    for (const auto& w : browsers_->windows()) w->quit();
    waitFor([&] { return browsers_->windows().empty(); });
  }

  // Polls cond about every 5 ms until the deadline, pumping the loop in between so browser
  // messages are handled on this thread. It returns cond's value after the deadline. Called with a
  // lambda that always returns false, it is a pumped sleep: waitFor(false, 700) keeps handling
  // messages for 700 ms so that late events or requests can show up.
  static bool waitFor(const std::function<bool()>& cond, int ms = 8000) {
    auto until = clock_->tickMs() + ms;
    while (clock_->tickMs() < until) {
      if (cond()) return true;
      loop_->sleepPumping(5);
    }
    return cond();
  }
  // Opens a window on path and waits until its page completed; the sink watches it.
  std::shared_ptr<cdp::CdpBrowser> openPage(const std::string& url, WindowSink& sink) {
    auto h = browsers_->open(url);
    EXPECT_NE(h, 0) << browsers_->lastError();
    std::shared_ptr<cdp::CdpBrowser> b;
    waitFor([&] { return (b = browsers_->find(h)) != nullptr; });
    if (!b) return nullptr;
    sink.browser = b;
    conns_.push_back(b->connect(sink));
    EXPECT_TRUE(waitFor([&] { return b->readyState() == platform::kComplete && b->locationURL() == url; }))
        << b->locationURL() << " " << b->readyState();
    return b;
  }
  // Evaluates a script in the real page.
  Json eval(const std::shared_ptr<cdp::CdpBrowser>& b, const std::string& expr) {
    // returnByValue makes the browser send the result as JSON under result.value. A failed call or
    // a missing value yields a null Json, which compares unequal to true or to any string the
    // tests expect.
    auto r =
        browsers_->connection().call("Runtime.evaluate", {{"expression", expr}, {"returnByValue", true}}, b->session());
    return r ? (*r)["result"].value("value", Json()) : Json();
  }
  // A press followed by a release at the same point, with the left button and clickCount 1, makes
  // one click in the page. No move event is sent.
  void click(const std::shared_ptr<cdp::CdpBrowser>& b, int x, int y) {
    for (const char* type : {"mousePressed", "mouseReleased"})
      browsers_->connection().call("Input.dispatchMouseEvent",
                                   {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}},
                                   b->session());
  }

  // static inline lets the statics be defined inside the class with no separate definition.
  static inline posix::PosixClock* clock_ = nullptr;
  static inline posix::PosixLoop* loop_ = nullptr;
  static inline TestServer* server_ = nullptr;
  static inline cdp::CdpBrowsers* browsers_ = nullptr;
  static inline std::filesystem::path profile_;
  std::shared_ptr<platform::IShellWindows> shell_;
  ShellSink sink_;
  // Holds the shell subscription for the life of the fixture; conns_ holds the per-window
  // subscriptions that TearDown clears.
  platform::Connection link_;
  std::vector<platform::Connection> conns_;
};

TEST_F(CdpBrowserTest, AWindowOpenedAndClosedIsRegisteredAndRevoked) {
  server_->page("/plain.html", "<html><head><title>Plain</title></head><body><p id=p>hello</p></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/plain.html"), w);
  ASSERT_TRUE(b);
  // This is exactly 1 because the fixture's sink is new and the previous test's TearDown waited
  // until every window had closed.
  EXPECT_EQ(sink_.registered, 1);
  EXPECT_EQ(shell_->count(), 1);
  EXPECT_EQ(shell_->item(0)->hwnd(), b->hwnd());
  EXPECT_TRUE(waitFor([&] { return b->locationName() == "Plain"; }));
  EXPECT_TRUE(w.saw("DC top " + server_->url("/plain.html"))) << testing::PrintToString(w.log);
  EXPECT_TRUE(w.saw("DLC"));
  EXPECT_GT(b->width(), 0);
  EXPECT_GT(b->height(), 0);
  EXPECT_FALSE(b->busy());
  auto win = b->document()->parentWindow();
  EXPECT_GT(win->screenAvailWidth(), 0);
  EXPECT_EQ(b->document()->body()->offsetWidth() > 0, true);
  // Visibility is toggled both ways so that each setter's effect is read back.
  b->setVisible(false);
  EXPECT_FALSE(b->visible());
  b->setVisible(true);
  EXPECT_TRUE(b->visible());
  b->quit();
  // Revocation arrives asynchronously after quit, so it is awaited before the count is checked.
  // After revocation the browser object reports hwnd 0 and an empty URL.
  EXPECT_TRUE(waitFor([&] { return sink_.revoked == 1; }));
  EXPECT_EQ(shell_->count(), 0);
  EXPECT_TRUE(w.saw("QUIT"));
  EXPECT_EQ(b->hwnd(), 0);
  EXPECT_EQ(b->locationURL(), "");
}

TEST_F(CdpBrowserTest, APagesOwnPopUpOnLoadIsCancelledBeforeItsRequestIsMade) {
  server_->page("/opener.html", "<html><body onload=\"window.open('/popup.html')\">opener</body></html>");
  server_->page("/popup.html", "<html><body>pop-up</body></html>");
  WindowSink w;
  // Cancels every new-window request this page makes; the sink records the event before the hook
  // runs.
  w.onNewWindow = [](platform::NewWindow2Args& a) { a.cancel = true; };
  auto b = openPage(server_->url("/opener.html"), w);
  ASSERT_TRUE(b);
  ASSERT_TRUE(waitFor([&] { return !w.newWindowEvent.empty(); })) << testing::PrintToString(w.log);
  // "load -" means the page's current event was the load event, with no source element, which is
  // what running window.open from onload produces.
  EXPECT_EQ(w.newWindowEvent, "load -");
  // A pumped 700 ms pause, so that a request for the pop-up, had it been sent, would have reached
  // the server before the check.
  waitFor([] { return false; }, 700);
  EXPECT_FALSE(server_->requested("/popup.html"));
  // Only the opener was ever registered; the cancelled pop-up never became a window.
  EXPECT_EQ(sink_.registered, 1);
  EXPECT_EQ(shell_->count(), 1);
  // The opener goes on working.
  EXPECT_EQ(eval(b, "document.body.textContent"), "opener");
}

TEST_F(CdpBrowserTest, AClickedLinkToANewWindowOpensIt) {
  // margin:0 and a 200x50 block place the link at the page's top-left corner, so the point (20,
  // 20) falls inside it.
  server_->page("/links.html",
                "<html><body style='margin:0'><a id=go href='/target.html' target=_blank "
                "style='display:block;width:200px;height:50px'>go</a></body></html>");
  server_->page("/target.html", "<html><body>target</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/links.html"), w);
  ASSERT_TRUE(b);
  auto link = b->document()->getElementById("go");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->offsetWidth(), 200);
  EXPECT_EQ(link->offsetHeight(), 50);
  // The mirror's hit test has to agree with the real layout before the click is sent to that
  // point.
  EXPECT_EQ(b->document()->elementFromPoint(20, 20).get(), link.get());
  click(b, 20, 20);
  // Two windows means the opener plus the one the click opened; the click's own event is recorded
  // as "click go" (type, then source id).
  ASSERT_TRUE(waitFor([&] { return shell_->count() == 2; })) << testing::PrintToString(w.log);
  EXPECT_EQ(w.newWindowEvent, "click go");
  // The new window is taken as the second item, which relies on the shell listing windows in the
  // order they were registered.
  auto opened = std::static_pointer_cast<cdp::CdpBrowser>(shell_->item(1));
  EXPECT_TRUE(waitFor([&] {
    return opened->locationURL() == server_->url("/target.html") && opened->readyState() == 4;
  })) << opened->locationURL()
      << " " << opened->readyState();
  EXPECT_TRUE(server_->requested("/target.html"));
}

// A point is in the window's client area wherever the page is scrolled, in the page and in a
// frame of the page's own site, even when the page's script misstates its scroll position.
TEST_F(CdpBrowserTest, AHitTestOnAScrolledPageFindsTheElementThere) {
  // Fifty 100px rows with no margin put row i at page y = 100*i to 100*i+99; the frame starts at y
  // = 5000, and the 2000px block after it lets the page scroll that far.
  std::string rows;
  for (int i = 0; i < 50; ++i)
    rows += "<div id=d" + std::to_string(i) + " style='height:100px'>" + std::to_string(i) + "</div>";
  server_->page("/tall.html",
                "<html><body style='margin:0'>" + rows +
                    "<iframe name=f src='/framed.html' style='border:0;width:300px;height:300px'></iframe>"
                    "<div style='height:2000px'></div><script>"
                    "Object.defineProperty(window, 'scrollY', {get() { return 0; }});"
                    "Object.defineProperty(window, 'pageYOffset', {get() { return 0; }});"
                    "</script></body></html>");
  server_->page("/framed.html",
                "<html><body style='margin:0'><p id=inframe style='margin:0'>in the frame</p></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/tall.html"), w);
  ASSERT_TRUE(b);
  struct Case {
    int scrollTo;
    bool inFrame;
    int x, y;
    const char* id;
  };
  // Worked cases: scrolled to 1000, (10,10) is page y 1010, which is row d10; (10,250) is 1250,
  // which is d12. Scrolled to 1250, (10,10) is 1260, again d12. Scrolled to 5000, the frame sits
  // at the top of the view and (12,12) lands on its paragraph. Scrolled back to 0, (10,10) is d0.
  for (auto c : {Case{1000, false, 10, 10, "d10"}, Case{1000, false, 10, 250, "d12"}, Case{1250, false, 10, 10, "d12"},
                 Case{5000, true, 12, 12, "inframe"}, Case{0, false, 10, 10, "d0"}}) {
    SCOPED_TRACE(std::to_string(c.scrollTo) + " " + c.id);
    // The scrollTop read at the end of the expression is discarded; the call only moves the page.
    eval(b, "scrollTo(0, " + std::to_string(c.scrollTo) + "); document.scrollingElement.scrollTop");
    auto doc = b->document();
    if (c.inFrame) {
      // The frame's document can appear in the mirror later than the page's, so the fixture waits
      // until the frame's paragraph is there.
      ASSERT_TRUE(waitFor([&] {
        auto fr = b->document()->frames();
        return fr.size() == 1 && fr[0]->document() && fr[0]->document()->getElementById("inframe");
      }));
      doc = b->document()->frames()[0]->document();
    }
    auto hit = doc->elementFromPoint(c.x, c.y);
    EXPECT_EQ(hit ? hit->id() : "none", c.id);
  }
}

// The window's place and size are the browser's, whatever the page's script says they are.
TEST_F(CdpBrowserTest, ThePageCantMisstateWhereItsWindowIs) {
  server_->page("/honest.html", "<html><body>honest</body></html>");
  server_->page("/liar.html",
                "<html><head><script>for (const [k, v] of [['screenX', 5000], ['screenY', 5000], ['innerWidth', 3], "
                "['innerHeight', 4], ['outerWidth', 9000], ['outerHeight', 9000]])"
                " Object.defineProperty(window, k, {get() { return v; }});"
                "Object.defineProperty(screen, 'availWidth', {get() { return 1; }});</script></head>"
                "<body>liar</body></html>");
  WindowSink honestSink, liarSink;
  auto honest = openPage(server_->url("/honest.html"), honestSink);
  ASSERT_TRUE(honest);
  auto hw = honest->document()->parentWindow();
  // Reference values come from a page that overrides nothing, measured before the lying page
  // opens.
  int left = hw->screenLeft(), top = hw->screenTop(), avail = hw->screenAvailWidth();
  auto hwin = honest->topWindow();
  int width = hwin->clientWidth(), height = hwin->clientHeight();
  // Both minimums rule out a trivial match with the lying page's own figures (3, 4 and 1).
  ASSERT_GT(width, 100);
  ASSERT_GT(avail, 100);
  honest->quit();
  // The honest window is closed first, so the lying page opens as the only window.
  ASSERT_TRUE(waitFor([&] { return browsers_->windows().empty(); }));
  auto liar = openPage(server_->url("/liar.html"), liarSink);
  ASSERT_TRUE(liar);
  // Shows that the overrides really are active in the page, so the equal values below come from
  // the browser and not from the script.
  ASSERT_EQ(eval(liar, "innerWidth"), 3);
  auto lw = liar->topWindow();
  EXPECT_EQ(lw->clientWidth(), width);
  EXPECT_EQ(lw->clientHeight(), height);
  EXPECT_EQ(lw->screenLeft(), left);
  EXPECT_EQ(lw->screenTop(), top);
  EXPECT_EQ(lw->screenAvailWidth(), avail);
}

TEST_F(CdpBrowserTest, ACancelledNavigationLeavesTheOldPageInPlace) {
  server_->page("/stay.html", "<html><body><p id=here>here</p></body></html>");
  server_->page("/away.html", "<html><body>away</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/stay.html"), w);
  ASSERT_TRUE(b);
  // The hook is installed only after the first page has completed, and it cancels just the "away"
  // address, so the initial load goes through.
  w.onBefore = [&](platform::BeforeNavigate2Args& a) {
    if (a.url == server_->url("/away.html")) a.cancel = true;
  };
  b->navigate2(server_->url("/away.html"), "", "", "", "");
  ASSERT_TRUE(waitFor([&] { return w.saw("BN2 " + server_->url("/away.html")); }));
  // A pumped pause long enough for a request for the cancelled page to have reached the server if
  // one had been made.
  waitFor([] { return false; }, 500);
  EXPECT_FALSE(server_->requested("/away.html"));
  EXPECT_EQ(b->locationURL(), server_->url("/stay.html"));
  EXPECT_EQ(b->readyState(), platform::kComplete);
  EXPECT_FALSE(w.saw("NC2 " + server_->url("/away.html")));
  EXPECT_TRUE(b->document()->getElementById("here"));
  EXPECT_EQ(eval(b, "location.href"), server_->url("/stay.html"));
}

// Going back shows the page again through a request the program decides on (the browser keeps
// no page aside to bring back without one), and the page completes.
TEST_F(CdpBrowserTest, GoingBackRaisesBeforeNavigate2AndCompletes) {
  server_->page("/first.html", "<html><body><p id=first>first</p></body></html>");
  server_->page("/second.html", "<html><body>second</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/first.html"), w);
  ASSERT_TRUE(b);
  eval(b, "location.href = '/second.html'");
  ASSERT_TRUE(waitFor([&] { return w.saw("DC top " + server_->url("/second.html")); }))
      << testing::PrintToString(w.log);
  // Clearing the log here means the comparison below sees only the back navigation: BN2, NC2, DLC,
  // then DC top, in that order.
  w.log.clear();
  eval(b, "history.back()");
  ASSERT_TRUE(waitFor([&] { return w.saw("DC top " + server_->url("/first.html")); })) << testing::PrintToString(w.log);
  EXPECT_EQ(w.log, (std::vector<std::string>{"BN2 " + server_->url("/first.html"), "NC2 " + server_->url("/first.html"),
                                             "DLC", "DC top " + server_->url("/first.html")}));
  EXPECT_EQ(b->readyState(), platform::kComplete);
  EXPECT_FALSE(b->busy());
  EXPECT_TRUE(b->document()->getElementById("first"));
}

// A page's speculation rules fetch and render nothing ahead: the page named is requested only
// when the page goes there, after the program's decision.
TEST_F(CdpBrowserTest, SpeculationRulesLoadNothingAhead) {
  for (const char* kind : {"prefetch", "prerender"}) {
    SCOPED_TRACE(kind);
    // Each kind has its own pair of pages, so a request recorded in one pass can't satisfy a check
    // in the other.
    std::string next = std::string("/ahead-") + kind + ".html";
    std::string page = std::string("/rules-") + kind + ".html";
    server_->page(next, "<html><body>ahead</body></html>");
    // For prefetch this builds {"prefetch": [{"source": "list", "urls":
    // ["/ahead-prefetch.html"]}]} inside a speculationrules script.
    server_->page(page, std::string("<html><body><script type=speculationrules>{\"") + kind +
                            "\": [{\"source\": \"list\", \"urls\": [\"" + next + "\"]}]}</script></body></html>");
    WindowSink w;
    auto b = openPage(server_->url(page), w);
    ASSERT_TRUE(b);
    // A pumped 700 ms in which a speculative fetch would have reached the server.
    waitFor([] { return false; }, 700);
    EXPECT_FALSE(server_->requested(next));
    eval(b, "location.href = '" + next + "'");
    ASSERT_TRUE(waitFor([&] { return w.saw("DC top " + server_->url(next)); })) << testing::PrintToString(w.log);
    EXPECT_TRUE(w.saw("BN2 " + server_->url(next)));
    EXPECT_TRUE(server_->requested(next));
    // The window is closed and the fixture waits for that, so the next pass's openPage starts
    // alone.
    b->quit();
    ASSERT_TRUE(waitFor([&] { return browsers_->windows().empty(); }));
  }
}

// Script can give an element any number of attributes: the mirror keeps the simulated page's
// limit. (Its depth limit is out of reach here: the browser's protocol refuses to send a tree
// nested more than a few hundred levels of its messages deep.)
TEST_F(CdpBrowserTest, AnElementScriptGaveManyAttributesKeepsTheFirstOnly) {
  // The script nests 100 divs under #top, then adds a span carrying attributes a0 through a399.
  // The deep nesting must still reach the mirror (#bottom), while the span's attributes are cut to
  // the parser's limit.
  server_->page("/wide.html",
                "<html><body><div id=top></div><script>var p = document.getElementById('top');"
                "for (var i = 0; i < 100; i++) { var d = document.createElement('div'); p.appendChild(d); p = d; }"
                "p.id = 'bottom'; var w = document.createElement('span'); w.id = 'wide';"
                "for (var k = 0; k < 400; k++) w.setAttribute('a' + k, '1'); document.body.appendChild(w);"
                "</script></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/wide.html"), w);
  ASSERT_TRUE(b);
  auto doc = b->document();
  ASSERT_TRUE(doc->getElementById("bottom"));
  // attributes() is a dom::Node member; the cast gives null for an element of another type, and
  // the ASSERT below catches that.
  auto wide = std::dynamic_pointer_cast<dom::Node>(doc->getElementById("wide"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->attributes().size(), dom::HtmlParser::kMaxAttributes);
  // The attributes kept are the first ones: a0 is present and a399 is dropped.
  EXPECT_TRUE(wide->findAttribute("a0"));
  EXPECT_FALSE(wide->findAttribute("a399"));
}

TEST_F(CdpBrowserTest, EditsThroughOurTreeReachTheRealPage) {
  server_->page("/edit.html",
                "<html><body><div id=ad>ad <b>bold</b></div><p id=p>text</p><img id=i src=x.gif></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/edit.html"), w);
  ASSERT_TRUE(b);
  auto doc = b->document();
  auto ad = doc->getElementById("ad");
  ASSERT_TRUE(ad);
  // Each edit takes effect in the mirror at once (the lookup right after the removal already
  // fails), while the real page is polled because the change reaches it asynchronously.
  ASSERT_TRUE(ad->removeNode(true));
  EXPECT_FALSE(doc->getElementById("ad"));
  EXPECT_TRUE(waitFor([&] { return eval(b, "document.getElementById('ad') === null") == true; }));
  auto p = doc->getElementById("p");
  ASSERT_TRUE(p->style()->set("display", "none"));
  EXPECT_TRUE(waitFor([&] { return eval(b, "getComputedStyle(document.getElementById('p')).display") == "none"; }));
  ASSERT_TRUE(doc->getElementById("i")->setAttribute("src", ""));
  EXPECT_TRUE(waitFor([&] { return eval(b, "document.getElementById('i').getAttribute('src')") == ""; }));
  ASSERT_TRUE(p->setInnerText("changed"));
  EXPECT_TRUE(waitFor([&] { return eval(b, "document.getElementById('p').textContent") == "changed"; }));
  // What the program put in learns its place: removing it again reaches the page too.
  auto kids = p->childNodes();
  ASSERT_EQ(kids.size(), 1u);
  // Pumps messages for 200 ms before the removal, so that anything the page sent back about the
  // inserted text is handled first.
  waitFor([] { return false; }, 200);
  ASSERT_TRUE(p->removeNode(true));
  EXPECT_TRUE(waitFor([&] { return eval(b, "document.getElementById('p') === null") == true; }));
}

TEST_F(CdpBrowserTest, ThePagesOwnChangesAppearInTheMirror) {
  // After 300 ms the page's own script adds a div holding a span, rewrites the paragraph's text
  // data, sets an attribute and changes an inline style. Each change is awaited separately, since
  // each can reach the mirror at a different time.
  server_->page("/live.html",
                "<html><body><p id=p>old</p><script>setTimeout(() => {"
                " const d = document.createElement('div'); d.id = 'late'; d.innerHTML = '<span id=inner>in</span>';"
                " document.body.appendChild(d);"
                " document.getElementById('p').firstChild.data = 'new';"
                " document.getElementById('p').setAttribute('title', 't');"
                " document.getElementById('p').style.left = '7px';"
                "}, 300);</script></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/live.html"), w);
  ASSERT_TRUE(b);
  ASSERT_TRUE(waitFor([&] { return b->document()->getElementById("inner") != nullptr; }));
  auto doc = b->document();
  EXPECT_EQ(doc->getElementById("late")->innerText(), "in");
  EXPECT_TRUE(waitFor([&] { return doc->getElementById("p")->innerText() == "new"; }));
  EXPECT_EQ(doc->getElementById("p")->getAttribute("title").value_or(""), "t");
  EXPECT_TRUE(waitFor([&] { return doc->getElementById("p")->style()->left() == "7px"; }));
  // A new document replaces the mirror.
  server_->page("/next.html", "<html><body><p id=next>next</p></body></html>");
  // Navigating replaces the mirror: the new page's element is present and the old paragraph is
  // gone.
  b->navigate2(server_->url("/next.html"), "", "", "", "");
  ASSERT_TRUE(waitFor([&] { return b->locationURL() == server_->url("/next.html") && b->readyState() == 4; }));
  EXPECT_TRUE(b->document()->getElementById("next"));
  EXPECT_FALSE(b->document()->getElementById("p"));
}

TEST_F(CdpBrowserTest, APageVariableIsReadWithoutSideEffects) {
  server_->page("/vars.html",
                "<html><head><script>var delay = 5000; var name = 'x'; var calls = 0;"
                " Object.defineProperty(window, 'sneaky', {get() { calls++; return 1; }});</script></head>"
                "<body>v</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/vars.html"), w);
  ASSERT_TRUE(b);
  auto win = b->document()->parentWindow();
  // A numeric page variable is returned. A string variable, an unknown name and an expression like
  // "calls++" all give no value.
  EXPECT_EQ(win->scriptVariable("delay").value_or(-1), 5000);
  EXPECT_FALSE(win->scriptVariable("name"));
  EXPECT_FALSE(win->scriptVariable("missing"));
  EXPECT_FALSE(win->scriptVariable("calls++"));
  // The result is ignored; the only point is that reading a getter-backed property must not run
  // the getter, which would have raised calls above 0.
  win->scriptVariable("sneaky");
  EXPECT_EQ(eval(b, "calls"), 0);
}

TEST_F(CdpBrowserTest, FramesFromTwoSitesAreMirroredAndWalkable) {
  // One frame on the page's own site and one on another site; frames() is expected to list them in
  // document order, "same" first.
  server_->page("/frames.html", "<html><body><iframe name=same src='/same.html'></iframe><iframe name=other src='" +
                                    server_->otherSite("/other.html") + "'></iframe></body></html>");
  server_->page("/same.html", "<html><body><p id=s>same site</p></body></html>");
  server_->page("/other.html", "<html><body><p id=o>other site</p></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/frames.html"), w);
  ASSERT_TRUE(b);
  ASSERT_TRUE(waitFor([&] {
    auto fr = b->document()->frames();
    if (fr.size() != 2) return false;
    auto d0 = fr[0]->document(), d1 = fr[1]->document();
    return d0 && d1 && d0->getElementById("s") && d1->getElementById("o");
  })) << b->document()->documentElement()->outerHTML();
  auto fr = b->document()->frames();
  EXPECT_EQ(fr[0]->name(), "same");
  EXPECT_EQ(fr[1]->name(), "other");
  // The other site's frame reports its domain as "localhost".
  EXPECT_EQ(fr[1]->document()->domain(), "localhost");
  // Points are the frame's own: its corner in the page is taken care of.
  auto hit = fr[0]->document()->elementFromPoint(12, 12);
  EXPECT_EQ(hit ? hit->id() : "none", "s");
  auto otherHit = fr[1]->document()->elementFromPoint(12, 12);
  EXPECT_EQ(otherHit ? otherHit->id() : "none", "o");
  EXPECT_EQ(fr[1]->document()->getElementById("o")->innerText(), "other site");
  EXPECT_TRUE(w.saw("DC frame " + server_->otherSite("/other.html"))) << testing::PrintToString(w.log);
  // An edit in the frame from the other site reaches it.
  ASSERT_TRUE(fr[1]->document()->getElementById("o")->removeNode(true));
  // The removal is checked outside the mirror, over a raw protocol session. The first iframe
  // target found is attached with flatten, evaluated, then detached, and the first such target
  // decides the poll's result. The other-site frame is expected to show up there as its own
  // target.
  auto& c = browsers_->connection();
  EXPECT_TRUE(waitFor([&] {
    auto t = c.call("Target.getTargets");
    for (const auto& info : (*t)["targetInfos"])
      if (info.value("type", "") == "iframe") {
        auto s = c.call("Target.attachToTarget", {{"targetId", info["targetId"]}, {"flatten", true}});
        auto r = c.call("Runtime.evaluate",
                        {{"expression", "document.getElementById('o') === null"}, {"returnByValue", true}},
                        s->value("sessionId", ""));
        c.send("Target.detachFromTarget", {{"sessionId", s->value("sessionId", "")}});
        return r && (*r)["result"].value("value", false);
      }
    return false;
  }));
}

TEST_F(CdpBrowserTest, TheStatusTextShowsBesideThePageAndStaysOutOfTheMirror) {
  server_->page("/status.html", "<html><body><p>page</p></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/status.html"), w);
  ASSERT_TRUE(b);
  // The getter returns the text that was set, right away.
  b->setStatusText("Ad Vornex action 'Stop Popup Ads' (1)");
  EXPECT_EQ(b->statusText(), "Ad Vornex action 'Stop Popup Ads' (1)");
  // In the real page the text sits in an element appended as the last child of the root element.
  EXPECT_TRUE(waitFor([&] {
    return eval(b, "document.documentElement.lastElementChild.textContent") == "Ad Vornex action 'Stop Popup Ads' (1)";
  }));
  // A pumped pause so that a report of the box, had the mirror picked one up, would have arrived
  // before the checks for its absence.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(b->document()->body()->innerText().find("Vornex"), std::string::npos);
  EXPECT_EQ(b->document()->documentElement()->outerHTML().find("Vornex"), std::string::npos);
  // A second text goes into the same box, still out of the mirror.
  b->setStatusText("Ad Vornex action 'Stop Popup Ads' (2)");
  EXPECT_TRUE(waitFor([&] {
    return eval(b, "document.documentElement.lastElementChild.textContent") == "Ad Vornex action 'Stop Popup Ads' (2)";
  }));
  waitFor([] { return false; }, 200);
  EXPECT_EQ(b->document()->documentElement()->outerHTML().find("Vornex"), std::string::npos);
  // The mirror's root still has its two children (head and body), and the second text went into
  // the existing box rather than a new one.
  EXPECT_EQ(b->document()->documentElement()->childNodes().size(), 2u);
  // In a page of another site, shown by another process, the box is the program's again.
  server_->page("/status-other.html", "<html><body><p>other</p></body></html>");
  // The other site's page is loaded by another renderer process, and the status text has to reach
  // that page too.
  b->navigate2(server_->otherSite("/status-other.html"), "", "", "", "");
  ASSERT_TRUE(waitFor([&] { return w.saw("DC top " + server_->otherSite("/status-other.html")); }));
  b->setStatusText("Ad Vornex action 'Stop Popup Ads' (3)");
  EXPECT_TRUE(waitFor([&] {
    return eval(b, "document.documentElement.lastElementChild.textContent") == "Ad Vornex action 'Stop Popup Ads' (3)";
  }));
  waitFor([] { return false; }, 200);
  EXPECT_EQ(b->document()->documentElement()->outerHTML().find("Vornex"), std::string::npos);
}

// An element of the page's own is the page's, whatever attributes it carries: it is mirrored (so
// the program walks it), and the status text goes into the program's own box, never into it.
TEST_F(CdpBrowserTest, APagesElementThatLooksLikeTheStatusBoxIsThePages) {
  // A page element that carries the status box's data attribute and holds a link.
  server_->page("/forged.html",
                "<html><body><div id=forged data-vornex-status><a id=ad href='/ad.html'>ad</a> page text</div>"
                "</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/forged.html"), w);
  ASSERT_TRUE(b);
  auto forged = b->document()->getElementById("forged");
  ASSERT_TRUE(forged);
  EXPECT_TRUE(b->document()->getElementById("ad"));
  EXPECT_EQ(forged->innerText(), "ad page text");
  b->setStatusText("Ad Vornex action 'Stop Popup Ads' (1)");
  EXPECT_TRUE(waitFor([&] {
    return eval(b, "document.documentElement.lastElementChild.textContent") == "Ad Vornex action 'Stop Popup Ads' (1)";
  }));
  waitFor([] { return false; }, 200);
  // The page's element keeps its own text both in the page and in the mirror; the status text went
  // into the program's box only.
  EXPECT_EQ(eval(b, "document.getElementById('forged').textContent"), "ad page text");
  EXPECT_EQ(b->document()->getElementById("forged")->innerText(), "ad page text");
  EXPECT_EQ(b->document()->documentElement()->outerHTML().find("Vornex"), std::string::npos);
}

// A page whose process crashed, loaded again: the window is watched as before, its page mirrored
// anew and the program's edits reach it.
TEST_F(CdpBrowserTest, APageThatCrashedAndWasReloadedIsWatchedAgain) {
  server_->page("/fragile.html", "<html><body><p id=p>alive</p><div id=ad>ad</div></body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/fragile.html"), w);
  ASSERT_TRUE(b);
  auto& c = browsers_->connection();
  // send expects no reply; crashing the page's renderer is followed by a 500 ms pumped pause.
  c.send("Page.crash", Json::object(), b->session());
  waitFor([] { return false; }, 500);
  // With a 2000 ms timeout the call has to fail, which confirms the crash took effect before the
  // reload.
  EXPECT_FALSE(c.call("Runtime.evaluate", {{"expression", "1"}}, b->session(), 2000)) << "a crashed page answers";
  // Clearing the log lets the checks below see only the reload's events.
  w.log.clear();
  c.send("Page.reload", Json::object(), b->session());
  ASSERT_TRUE(waitFor([&] { return w.saw("DC top " + server_->url("/fragile.html")); }))
      << testing::PrintToString(w.log);
  EXPECT_TRUE(w.saw("BN2 " + server_->url("/fragile.html")));
  EXPECT_EQ(eval(b, "document.getElementById('p').textContent"), "alive");
  auto doc = b->document();
  ASSERT_TRUE(doc->getElementById("ad"));
  ASSERT_TRUE(doc->getElementById("ad")->removeNode(true));
  EXPECT_TRUE(waitFor([&] { return eval(b, "document.getElementById('ad') === null") == true; }));
  // The crash and reload leave the same single window registered; it was never revoked.
  EXPECT_EQ(shell_->count(), 1);
}

TEST_F(CdpBrowserTest, CookiesAreReadSetAndDeleted) {
  auto& net = browsers_->internet();
  // Cookies are set through the running browser, so it is started first, because this test opens
  // no window.
  ASSERT_TRUE(browsers_->ensureRunning());
  // With an empty name the whole string is the cookie, e.g. "cart=3" for the host; with a name,
  // the data string ("en; domain=example.com") gives the value and a domain cookie.
  ASSERT_TRUE(net.setCookie("http://shop.example.com/", "", "cart=3; path=/; max-age=3600"));
  ASSERT_TRUE(net.setCookie("http://shop.example.com/", "lang", "en; domain=example.com"));
  // An empty name asks for every cookie that applies to the address, joined as "cart=3; lang=en".
  // A different host under the same domain still sees lang.
  EXPECT_EQ(net.getCookie("http://shop.example.com/", "").value_or("-"), "cart=3; lang=en");
  EXPECT_EQ(net.getCookie("http://www.example.com/", "lang").value_or("-"), "en");
  // The options gave the user as "Tester", while the entry names use "tester"; each cookie scope
  // appears as one entry: the host and the domain.
  auto entries = net.cacheEntries("Cookie:tester@");
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.sourceUrlName);
  EXPECT_NE(std::find(names.begin(), names.end(), "Cookie:tester@shop.example.com/"), names.end())
      << testing::PrintToString(names);
  EXPECT_NE(std::find(names.begin(), names.end(), "Cookie:tester@example.com/"), names.end());
  // Deleting the host's entry removes cart and leaves the domain cookie lang.
  EXPECT_TRUE(net.deleteCacheEntry("Cookie:tester@shop.example.com/"));
  EXPECT_EQ(net.getCookie("http://shop.example.com/", "").value_or("-"), "lang=en");
  // An expiry date in the past deletes lang, after which no cookie applies and the lookup gives no
  // value.
  EXPECT_TRUE(net.setCookie("http://shop.example.com/", "lang",
                            "x; domain=example.com; expires=Sat, 01-Jan-2000 00:00:00 GMT"));
  EXPECT_FALSE(net.getCookie("http://shop.example.com/", ""));
  EXPECT_TRUE(net.clearCache());
  // A non-HTTP address is refused.
  EXPECT_FALSE(net.setCookie("about:blank", "", "a=1"));
}

// What the program's own processes service would have done, written down.
struct BaseProcesses : platform::IProcesses {
  std::vector<std::string> calls;
  platform::ProcessId currentProcessId() const override { return 1; }
  platform::ProcessId startProcess(const std::string& c) override {
    calls.push_back("start " + c);
    return 42;
  }
  platform::ProcessId startProgram(const std::string& p, const std::vector<std::string>&) override {
    calls.push_back("program " + p);
    return 43;
  }
  bool openWithAssociated(const std::string& t) override {
    calls.push_back("open " + t);
    return true;
  }
  std::string defaultBrowserPath() const override { return "/usr/bin/firefox"; }
  void exitProcess(int) override {}
};

TEST_F(CdpBrowserTest, OpeningAnAddressOpensAWindowOfTheWatchedBrowser) {
  server_->page("/opened.html", "<html><body>opened</body></html>");
  BaseProcesses base;
  // Wraps the base service and reports kChromium as the default browser.
  cdp::CdpProcesses processes(base, *browsers_, kChromium);
  EXPECT_EQ(processes.defaultBrowserPath(), kChromium);
  // The default-browser path with the address as its one argument (LaunchProcess, OpenURL).
  EXPECT_EQ(processes.startProgram(processes.defaultBrowserPath(), {server_->url("/opened.html")}),
            browsers_->connection().pid());
  ASSERT_TRUE(
      waitFor([&] { return shell_->count() == 1 && shell_->item(0)->locationURL() == server_->url("/opened.html"); }));
  EXPECT_TRUE(processes.openWithAssociated(server_->url("/opened.html")));
  EXPECT_NE(processes.startProcess(std::string(kChromium) + " " + server_->url("/opened.html")), 0);
  // Opening the address as a document and starting the browser program with the address on its
  // command line each open one more window, giving 3 in all.
  EXPECT_TRUE(waitFor([&] { return shell_->count() == 3; }));
  // Everything else is the desktop's.
  EXPECT_TRUE(processes.openWithAssociated("/home/jo/notes.txt"));
  EXPECT_EQ(processes.startProgram("/usr/bin/updater", {}), 43);
  EXPECT_EQ(processes.startProcess("/usr/bin/updater now"), 42);
  // Only the calls that don't open an address reach the base service, in the order they were made.
  EXPECT_EQ(base.calls, (std::vector<std::string>{"open /home/jo/notes.txt", "program /usr/bin/updater",
                                                  "start /usr/bin/updater now"}));
}

// Last: the browser dies, its windows are revoked, and the next request starts a new one.
TEST_F(CdpBrowserTest, ZZABrowserThatDiesIsNoticedAndTheNextRequestStartsANewOne) {
  server_->page("/one.html", "<html><body>one</body></html>");
  WindowSink w;
  auto b = openPage(server_->url("/one.html"), w);
  ASSERT_TRUE(b);
  ::kill(static_cast<pid_t>(browsers_->connection().pid()), SIGKILL);
  ASSERT_TRUE(waitFor([&] { return sink_.revoked == 1; }));
  EXPECT_TRUE(w.saw("QUIT"));
  EXPECT_EQ(shell_->count(), 0);
  EXPECT_FALSE(browsers_->running());
  WindowSink w2;
  // openPage asks for a window while no browser runs, and that request starts a new browser; the
  // new window has a different hwnd from the dead one.
  auto again = openPage(server_->url("/one.html"), w2);
  ASSERT_TRUE(again);
  EXPECT_EQ(shell_->count(), 1);
  EXPECT_NE(again->hwnd(), b->hwnd());
}

}  // namespace
