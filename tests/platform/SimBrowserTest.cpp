// The simulated browser: the order of a load's events and the states seen at each, a cancelled
// navigation, a load stopped at "interactive" or by Stop, frames and where they sit, where a
// navigation aimed at a name goes, new windows, quitting, browser controls, the shell-windows
// list and its events.
#include <gtest/gtest.h>

#include <map>

#include "platform/sim/SimDesktop.h"

using namespace vornex;
using sim::SimBrowser;

namespace {

// Writes down every event with the states the program would read at that moment.
struct Watcher : platform::IWebBrowserEvents, platform::IShellWindowsEvents {
  // browser may be null, as it is for the shell-windows list below; only states() reads it, and
  // only the browser events call states().
  explicit Watcher(std::shared_ptr<platform::IWebBrowser> b) : browser(std::move(b)) {}
  std::shared_ptr<platform::IWebBrowser> browser;
  std::vector<std::string> log;
  std::string cancelUrl;  // BeforeNavigate2 for this address is cancelled
  // Copied into the cancel flag of every NewWindow2, so setting it back to false lets the next
  // window open.
  bool cancelNewWindow = false;
  // Each callback runs after its event is logged, so a test can navigate or stop from inside an
  // event.
  std::function<void()> onDocumentComplete;
  std::function<void(const std::string& url)> onBeforeNavigate;

  // Formats the browser's numeric readyState, the word busy when it is set, and the top document's
  // state, for example [1 busy loading], or [0 no document] before the first page.
  std::string states() const {
    auto d = browser->document();
    return " [" + std::to_string(browser->readyState()) + (browser->busy() ? " busy" : "") + " " +
           (d ? d->readyState() : "no document") + "]";
  }
  // Any object that is not the top browser is treated as a frame window and named by its frame
  // name.
  static std::string who(const std::shared_ptr<platform::IBrowserObject>& p) {
    return p->typeName() == "IWebBrowser2" ? "top"
                                           : "frame " + std::static_pointer_cast<platform::IHTMLWindow>(p)->name();
  }
  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override {
    log.push_back("BN2 " + who(a.pDisp) + " " + a.url + states());
    if (a.url == cancelUrl) a.cancel = true;
    if (onBeforeNavigate) onBeforeNavigate(a.url);
  }
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
    log.push_back("NC2 " + who(p) + " " + url + states());
  }
  void DownloadComplete() override { log.push_back("DownloadComplete" + states()); }
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
    // Logs the completed object's own document state before the browser's state, so a frame can
    // show complete while the browser is still at 3 and busy.
    log.push_back("DC " + who(p) + " " + url + " " + p->document()->readyState() + states());
    if (onDocumentComplete) onDocumentComplete();
  }
  void NewWindow2(platform::NewWindow2Args& a) override {
    log.push_back("NewWindow2");
    a.cancel = cancelNewWindow;
  }
  void OnQuit() override { log.push_back("OnQuit"); }
  void OnMenuBar(bool on) override { log.push_back(std::string("OnMenuBar ") + (on ? "on" : "off")); }
  void WindowRegistered(long) override { log.push_back("WindowRegistered"); }
  void WindowRevoked(long) override { log.push_back("WindowRevoked"); }
};

class SimBrowserTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  // A reference into desk, valid for as long as the fixture lives.
  sim::SimBrowsers& browsers = desk.browsers();

  void SetUp() override {
    // The a.com page has the title A and a p element; frames.html holds a left frame with a
    // relative address and a right frame with an absolute one; left.html holds an iframe whose
    // page is never defined.
    browsers.pages().define("http://a.com/",
                            "<html><head><title>A</title></head><body><p id=p>hello</p></body></html>");
    browsers.pages().define(
        "http://a.com/frames.html",
        "<frameset><frame name=left src=left.html><frame name=right src=\"http://b.com/\"></frameset>");
    browsers.pages().define("http://a.com/left.html", "<body>left <iframe name=inner src=inner.html></iframe></body>");
    browsers.pages().define("http://b.com/", "<body>b</body>");
  }
  // Opens a window and watches it from before its first page.
  std::shared_ptr<SimBrowser> openWatched(std::unique_ptr<Watcher>& w, platform::Connection& c, const std::string& url,
                                          sim::StopAt stop = sim::StopAt::Complete) {
    // o.stop decides whether the load holds at interactive for completeLoad or runs to the end.
    sim::BrowserOpenOptions o;
    o.stop = stop;
    auto b = browsers.open(url, o);
    w = std::make_unique<Watcher>(b);
    // Connecting before the loop is pumped lets the watcher see the load's first event; w and c
    // are out-parameters, so the caller keeps both alive.
    c = b->connect(*w);
    desk.loop().pumpPending();
    return b;
  }
};

}  // namespace

TEST_F(SimBrowserTest, ALoadRunsTheEventsInOrderWithTheirStates) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  // readyState goes 0, 1, 3, 4; busy stays set until the top DocumentComplete, which is the only
  // event that sees 4.
  EXPECT_EQ(w->log, (std::vector<std::string>{
                        "BN2 top http://a.com/ [0 no document]",
                        "NC2 top http://a.com/ [1 busy loading]",
                        "DownloadComplete [3 busy interactive]",
                        "DC top http://a.com/ complete [4 complete]",
                    }));
  EXPECT_EQ(b->locationURL(), "http://a.com/");
  EXPECT_EQ(b->locationName(), "A");
  EXPECT_EQ(desk.windows().find(b->hwnd())->spec.caption, "A - Microsoft Internet Explorer");
  EXPECT_EQ(desk.windows().find(b->hwnd())->spec.className, "IEFrame");
  EXPECT_EQ(b->document()->getElementById("p")->innerText(), "hello");
}

TEST_F(SimBrowserTest, FramesCompleteBeforeTheTopPage) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/frames.html");
  // Frames load depth first, so left, then its inner iframe, then right, all under state 1; after
  // DownloadComplete the innermost frame completes first and the top page last, and only the top
  // page sees 4.
  EXPECT_EQ(w->log, (std::vector<std::string>{
                        "BN2 top http://a.com/frames.html [0 no document]",
                        "NC2 top http://a.com/frames.html [1 busy loading]",
                        "BN2 frame left http://a.com/left.html [1 busy loading]",
                        "NC2 frame left http://a.com/left.html [1 busy loading]",
                        "BN2 frame inner http://a.com/inner.html [1 busy loading]",
                        "NC2 frame inner http://a.com/inner.html [1 busy loading]",
                        "BN2 frame right http://b.com/ [1 busy loading]",
                        "NC2 frame right http://b.com/ [1 busy loading]",
                        "DownloadComplete [3 busy interactive]",
                        "DC frame inner http://a.com/inner.html complete [3 busy interactive]",
                        "DC frame left http://a.com/left.html complete [3 busy interactive]",
                        "DC frame right http://b.com/ complete [3 busy interactive]",
                        "DC top http://a.com/frames.html complete [4 complete]",
                    }));
  auto frames = b->document()->frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]->document()->domain(), "b.com");
  // inner.html was never defined, so its body is empty.
  EXPECT_EQ(frames[0]->frames()[0]->document()->body()->innerText(), "");  // an address nobody defined
  // A navigation aimed at a frame loads that frame only.
  w->log.clear();
  // The third argument is the target name, here the left frame.
  b->navigate2("http://b.com/", "", "left", "", "");
  desk.loop().pumpPending();
  // The browser drops to 3 and busy while the top document stays complete, and only the left frame
  // gets events.
  EXPECT_EQ(w->log, (std::vector<std::string>{
                        "BN2 frame left http://b.com/ [4 complete]",
                        "NC2 frame left http://b.com/ [3 busy complete]",
                        "DownloadComplete [3 busy complete]",
                        "DC frame left http://b.com/ complete [4 complete]",
                    }));
  EXPECT_EQ(b->document()->frames()[0]->locationURL(), "http://b.com/");
}

TEST_F(SimBrowserTest, ACancelledNavigationChangesNothing) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  auto before = b->document();
  w->log.clear();
  w->cancelUrl = "http://b.com/";
  b->navigate2("http://b.com/", "", "", "", "");
  desk.loop().pumpPending();
  // Only BeforeNavigate2 is heard; the document object, the address and state 4 stay as they were,
  // and the transcript records the cancel.
  EXPECT_EQ(w->log, (std::vector<std::string>{"BN2 top http://b.com/ [4 complete]"}));
  EXPECT_EQ(b->document(), before);
  EXPECT_EQ(b->locationURL(), "http://a.com/");
  EXPECT_EQ(b->readyState(), 4);
  EXPECT_NE(desk.transcript().text().find("navigation to \"http://b.com/\" cancelled"), std::string::npos);
}

TEST_F(SimBrowserTest, ACancelledFrameStaysEmpty) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  sim::BrowserOpenOptions o;
  auto b = browsers.open("http://a.com/frames.html", o);
  w = std::make_unique<Watcher>(b);
  w->cancelUrl = "http://b.com/";
  c = b->connect(*w);
  // openWatched would pump the loop before cancelUrl could be set, so these steps are done here by
  // hand.
  desk.loop().pumpPending();
  auto frames = b->document()->frames();
  ASSERT_EQ(frames.size(), 2u);
  // The refused frame stays at about:blank and gets no NavigateComplete2, and the browser still
  // reaches 4.
  EXPECT_EQ(frames[1]->locationURL(), "about:blank");
  EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "NC2 frame right http://b.com/ [1 busy loading]"), 0);
  EXPECT_EQ(b->readyState(), 4);
}

TEST_F(SimBrowserTest, ALoadStoppedAtInteractiveWaitsForCompletion) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/", sim::StopAt::Interactive);
  // Only BeforeNavigate2 and NavigateComplete2 have run, yet the state is already 3, busy and
  // interactive.
  EXPECT_EQ(w->log.size(), 2u);
  EXPECT_EQ(b->readyState(), 3);
  EXPECT_TRUE(b->busy());
  EXPECT_EQ(b->document()->readyState(), "interactive");
  // The page is parsed: an element that fetches nothing has all it needs.
  EXPECT_EQ(b->document()->getElementById("p")->readyState(), "complete");
  EXPECT_TRUE(b->loadWaiting());
  // A navigation the page starts meanwhile sees the page still loading.
  w->cancelUrl = "http://b.com/";
  // This navigation is cancelled, so the held load carries on; its BeforeNavigate2 sees the page
  // still interactive.
  b->navigate("http://b.com/", "", sim::StopAt::Complete);
  EXPECT_EQ(w->log.back(), "BN2 top http://b.com/ [3 busy interactive]");
  // completeLoad finishes the held load and returns true; with nothing held, a second call returns
  // false.
  ASSERT_TRUE(b->completeLoad());
  EXPECT_EQ(w->log.back(), "DC top http://a.com/ complete [4 complete]");
  EXPECT_FALSE(b->completeLoad());
}

TEST_F(SimBrowserTest, StopLeavesAHalfLoadedPage) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/", sim::StopAt::Interactive);
  // Stop clears busy but leaves readyState at 3 and leaves nothing for completeLoad to finish.
  b->stop();
  EXPECT_FALSE(b->busy());
  EXPECT_EQ(b->readyState(), 3);
  EXPECT_FALSE(b->completeLoad());
  desk.loop().pumpPending();
  // After the stop, DownloadComplete arrives without busy, and no DocumentComplete follows.
  EXPECT_EQ(w->log, (std::vector<std::string>{
                        "BN2 top http://a.com/ [0 no document]",
                        "NC2 top http://a.com/ [1 busy loading]",
                        "DownloadComplete [3 interactive]",
                    }));
}

TEST_F(SimBrowserTest, StopBeforeTheLoadRunsKeepsTheShownPageComplete) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  auto before = b->document();
  w->log.clear();
  b->navigate2("http://b.com/", "", "", "", "");
  // navigate2 sets readyState to 1 at once, before its load has run.
  EXPECT_EQ(b->readyState(), 1);
  b->stop();
  desk.loop().pumpPending();
  // The stopped navigation ends with DownloadComplete only, and the state reads 4 complete again,
  // from the page that stayed.
  EXPECT_EQ(w->log, (std::vector<std::string>{"BN2 top http://b.com/ [4 complete]", "DownloadComplete [4 complete]"}));
  EXPECT_EQ(b->document(), before);
  EXPECT_EQ(b->locationURL(), "http://a.com/");
  // Stop with nothing loading tells no one.
  b->stop();
  EXPECT_EQ(w->log.size(), 2u);
}

TEST_F(SimBrowserTest, StopDuringAFramesNavigationLeavesNoPageLoading) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = browsers.open("http://a.com/frames.html");
  w = std::make_unique<Watcher>(b);
  // Stopping while the inner iframe's navigation is being announced cuts the frames load short.
  w->onBeforeNavigate = [&](const std::string& url) {
    if (url == "http://a.com/inner.html") b->stop();
  };
  c = b->connect(*w);
  desk.loop().pumpPending();
  EXPECT_EQ(w->log.back(), "DownloadComplete [3 interactive]");
  EXPECT_FALSE(b->busy());
  EXPECT_EQ(b->readyState(), 3);
  EXPECT_EQ(b->document()->readyState(), "interactive");
  // The frame that had its page shows it; the one stopped on its way has no window; the one
  // never reached neither.
  auto frames = b->document()->frames();
  // Only left has a frame window; its inner iframe was stopped on the way and right was never
  // reached, so the second FRAME element has no contentWindow.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->name(), "left");
  EXPECT_EQ(frames[0]->document()->readyState(), "interactive");
  EXPECT_TRUE(frames[0]->frames().empty());
  EXPECT_EQ(b->document()->getElementsByTagName("FRAME")[1]->contentWindow(), nullptr);
  // A new load completes the window again.
  b->navigate2("http://a.com/", "", "", "", "");
  desk.loop().pumpPending();
  // A new navigation brings the browser back to 4.
  EXPECT_EQ(b->readyState(), 4);
}

TEST_F(SimBrowserTest, EmptyAndCancelledFramesCompleteWithThePage) {
  // One frame has no src, one has an empty src, and one has a src whose navigation the watcher
  // refuses.
  browsers.pages().define("http://a.com/mixed.html",
                          "<frameset cols=\"*,*,*\"><frame name=none><frame name=empty src=\"\">"
                          "<frame name=refused src=\"http://b.com/\"></frameset>");
  for (auto stop : {sim::StopAt::Interactive, sim::StopAt::Complete}) {
    std::unique_ptr<Watcher> w;
    platform::Connection c;
    sim::BrowserOpenOptions o;
    o.stop = stop;
    auto b = browsers.open("http://a.com/mixed.html", o);
    w = std::make_unique<Watcher>(b);
    w->cancelUrl = "http://b.com/";
    c = b->connect(*w);
    desk.loop().pumpPending();
    if (stop == sim::StopAt::Interactive) {
      // When the load is held at interactive, every frame waits at interactive too, until
      // completeLoad.
      for (const auto& f : b->document()->frames()) EXPECT_EQ(f->document()->readyState(), "interactive") << f->name();
      ASSERT_TRUE(b->completeLoad());
    }
    auto frames = b->document()->frames();
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) {
      // All three frames end at about:blank and complete, whether or not the load was held.
      EXPECT_EQ(f->locationURL(), "about:blank") << f->name();
      EXPECT_EQ(f->document()->readyState(), "complete") << f->name();
    }
    EXPECT_EQ(b->readyState(), 4);
    EXPECT_EQ(w->log.back(), "DC top http://a.com/mixed.html complete [4 complete]");
  }
}

TEST_F(SimBrowserTest, ANavigationFromInsideDocumentCompleteLoadsInFull) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = browsers.open("http://a.com/");
  w = std::make_unique<Watcher>(b);
  bool sent = false;
  // sent limits this to one navigation, because the second page's DocumentComplete runs this
  // callback again.
  w->onDocumentComplete = [&] {
    if (sent) return;
    sent = true;
    b->navigate2("http://a.com/frames.html", "", "", "", "");
  };
  c = b->connect(*w);
  desk.loop().pumpPending();
  auto at = std::find(w->log.begin(), w->log.end(), "DC top http://a.com/ complete [4 complete]");
  ASSERT_NE(at, w->log.end());
  // The new navigation's BeforeNavigate2 comes right after the first DocumentComplete and already
  // sees 4; the frames page then loads in full.
  EXPECT_EQ(*(at + 1), "BN2 top http://a.com/frames.html [4 complete]");
  EXPECT_EQ(w->log.back(), "DC top http://a.com/frames.html complete [4 complete]");
  EXPECT_EQ(b->locationURL(), "http://a.com/frames.html");
  EXPECT_EQ(b->document()->frames().size(), 2u);
  EXPECT_FALSE(b->busy());
}

TEST_F(SimBrowserTest, ANavigationGoesWhereItsTargetNameSays) {
  struct Case {
    const char* target;
    const char* where;  // "top", a frame's name, "new" (a new window) or "other" (the window named so)
  };
  // The special names are matched without regard to case, and _parent from the top window means
  // the top; INNER finds the iframe nested in left; an unknown name opens a new window with that
  // name, and _blank opens one with no name; named is the name of another open window.
  const Case cases[] = {{"", "top"},        {"_self", "top"},  {"_top", "top"},    {"_PARENT", "top"}, {"left", "left"},
                        {"INNER", "inner"}, {"_blank", "new"}, {"nowhere", "new"}, {"named", "other"}};
  for (const auto& k : cases) {
    std::unique_ptr<Watcher> w;
    platform::Connection c;
    auto b = openWatched(w, c, "http://a.com/frames.html");
    sim::BrowserOpenOptions o;
    o.name = "named";
    auto other = browsers.open("http://a.com/", o);
    desk.loop().pumpPending();
    // The count taken before the navigation is the index at which a new window appears.
    auto shell = browsers.shellWindows();
    long before = shell->count();
    w->log.clear();
    b->navigate2("http://b.com/", "", k.target, "", "");
    desk.loop().pumpPending();
    std::string where = k.where;
    if (where == "top") {
      EXPECT_EQ(b->locationURL(), "http://b.com/") << k.target;
    } else if (where == "new") {
      EXPECT_EQ(w->log.front(), "NewWindow2") << k.target;
      ASSERT_EQ(shell->count(), before + 1) << k.target;
      auto nw = std::static_pointer_cast<SimBrowser>(shell->item(before));
      EXPECT_EQ(nw->locationURL(), "http://b.com/");
      EXPECT_EQ(nw->topWindow()->name(), std::string(k.target) == "_blank" ? "" : k.target);
      EXPECT_EQ(b->locationURL(), "http://a.com/frames.html");
    } else if (where == "other") {
      // A navigation into the other window raises no event in this one and opens no window.
      EXPECT_TRUE(w->log.empty()) << k.target;
      EXPECT_EQ(other->locationURL(), "http://b.com/");
      EXPECT_EQ(shell->count(), before);
    } else {
      EXPECT_EQ(w->log.front(), "BN2 frame " + where + " http://b.com/ [4 complete]") << k.target;
      EXPECT_EQ(b->locationURL(), "http://a.com/frames.html");
    }
    auto all = browsers.windows();
    // Every window is closed and the loop is pumped, so the next case starts with no windows.
    for (const auto& x : all) x->close();
    desk.loop().pumpPending();
  }
}

TEST_F(SimBrowserTest, FramesSitWhereTheirElementsAre) {
  browsers.pages().define(
      "http://c.com/grid.html",
      "<frameset rows=\"100,*\" cols=\"25%,75%\"><frame name=a><frame name=b><frame name=c>"
      "<frameset rows=\"*,3*\"><frame name=d1><frame name=d2></frameset><frame name=spare></frameset>");
  browsers.pages().define("http://c.com/iframes.html",
                          "<body><iframe name=placed style=\"left:20px;top:30px;width:200px;height:50px\"></iframe>"
                          "<iframe name=wide width=\"50%\" height=40></iframe><iframe name=plain></iframe></body>");
  sim::BrowserOpenOptions o;
  o.rect = platform::Rect{100, 50, 640, 480};  // page area at 104,150, 632 x 356
  struct Want {
    const char* name;
    platform::Rect at;  // screen position and size
  };
  // Opens the page, gathers every window in the frame tree by name, and compares each wanted
  // window's screen position and client size.
  auto check = [&](const std::string& url, const std::vector<Want>& want) {
    auto b = browsers.open(url, o);
    desk.loop().pumpPending();
    std::map<std::string, std::shared_ptr<dom::Window>> byName;
    std::vector<std::shared_ptr<dom::Window>> todo{b->topWindow()};
    while (!todo.empty()) {
      auto w = todo.back();
      todo.pop_back();
      byName[w->name()] = w;
      for (const auto& f : w->frames()) todo.push_back(std::static_pointer_cast<dom::Window>(f));
    }
    for (const auto& x : want) {
      ASSERT_TRUE(byName.count(x.name)) << x.name;
      auto f = byName[x.name];
      EXPECT_EQ((platform::Rect{f->screenLeft(), f->screenTop(), f->clientWidth(), f->clientHeight()}), x.at) << x.name;
    }
  };
  // Rows 100,* of 356 give 100 and 256, and cols 25%,75% of 632 give 158 and 474; the inner
  // frameset's rows *,3* split 256 into 64 and 192; spare, a sixth frame in a two-by-two grid,
  // gets no space.
  check("http://c.com/grid.html", {{"a", {104, 150, 158, 100}},
                                   {"b", {262, 150, 474, 100}},
                                   {"c", {104, 250, 158, 256}},
                                   {"d1", {262, 250, 474, 64}},
                                   {"d2", {262, 314, 474, 192}},
                                   {"spare", {104, 150, 0, 0}}});
  // placed sits at 104+20 and 150+30; wide is 50% of 632, which is 316; plain has no size given
  // and gets 300 by 150.
  check("http://c.com/iframes.html",
        {{"placed", {124, 180, 200, 50}}, {"wide", {104, 150, 316, 40}}, {"plain", {104, 150, 300, 150}}});
}

TEST_F(SimBrowserTest, ANewNavigationSupersedesTheOneInProgress) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  w->log.clear();
  // Two navigations in a row: the second abandons the first before its load runs.
  b->navigate2("http://a.com/frames.html", "", "", "", "");
  b->navigate2("http://b.com/", "", "", "", "");
  desk.loop().pumpPending();
  // The first navigation is announced, but the second replaces it, so only one NavigateComplete2
  // runs, for b.com.
  EXPECT_EQ(w->log.front(), "BN2 top http://a.com/frames.html [4 complete]");
  EXPECT_EQ(w->log.back(), "DC top http://b.com/ complete [4 complete]");
  EXPECT_EQ(std::count_if(w->log.begin(), w->log.end(), [](const std::string& l) { return l.rfind("NC2", 0) == 0; }),
            1);
}

TEST_F(SimBrowserTest, ShellWindowsListAndEvents) {
  auto shell = browsers.shellWindows();
  // A null browser is enough here, because list events never call states().
  Watcher w(nullptr);
  // c keeps the list's events coming until it is reset.
  auto c = shell->connect(w);
  auto b1 = browsers.open("http://a.com/");
  sim::BrowserOpenOptions explorer;
  explorer.kind = sim::BrowserKind::Explorer;
  auto e1 = browsers.open("/home/user/docs", explorer);
  desk.loop().pumpPending();
  EXPECT_EQ(shell->count(), 2);
  EXPECT_EQ(shell->item(0), b1);
  EXPECT_EQ(shell->item(1)->locationURL(), "file:///home/user/docs");
  EXPECT_EQ(shell->item(1)->document(), nullptr);
  // An index past the end gives null.
  EXPECT_EQ(shell->item(2), nullptr);
  EXPECT_EQ(desk.windows().find(e1->hwnd())->spec.className, "CabinetWClass");
  EXPECT_EQ(desk.windows().find(e1->hwnd())->spec.caption, "docs");
  EXPECT_EQ(w.log, (std::vector<std::string>{"WindowRegistered", "WindowRegistered"}));
  // Closing: OnQuit in the window, then the list revokes it.
  Watcher bw(b1);
  auto bc = b1->connect(bw);
  b1->quit();
  EXPECT_EQ(shell->count(), 2);  // it goes when the loop runs
  desk.loop().pumpPending();
  EXPECT_EQ(bw.log, (std::vector<std::string>{"OnQuit"}));
  EXPECT_EQ(w.log.back(), "WindowRevoked");
  EXPECT_EQ(shell->count(), 1);
  // After quitting, the browser has no window, document or address, and navigate2 is ignored.
  EXPECT_EQ(b1->hwnd(), 0);
  EXPECT_EQ(b1->document(), nullptr);
  EXPECT_EQ(b1->locationURL(), "");
  b1->navigate2("http://b.com/", "", "", "", "");  // does nothing
  // A dropped connection hears nothing more.
  c.reset();
  browsers.open("http://b.com/");
  desk.loop().pumpPending();
  // The third window's registration reached no one, so the last entry is still the revoke.
  EXPECT_EQ(w.log.back(), "WindowRevoked");
}

TEST_F(SimBrowserTest, TheBrowserProgramEndsWithItsLastWindow) {
  auto b = browsers.open("http://a.com/");
  desk.loop().pumpPending();
  auto pid = b->pid();
  ASSERT_TRUE(desk.process(pid));
  desk.windows().postClose(b->hwnd());  // the user closes it
  desk.loop().pumpPending();
  EXPECT_TRUE(b->gone());
  EXPECT_TRUE(desk.process(pid)->ended());
}

TEST_F(SimBrowserTest, ANewWindowOpensUnlessCancelled) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  auto shell = browsers.shellWindows();
  w->cancelNewWindow = true;
  // With cancel set, the request ends at NewWindow2 and no window joins the list.
  b->requestNewWindow("http://b.com/");
  desk.loop().pumpPending();
  EXPECT_EQ(shell->count(), 1);
  w->cancelNewWindow = false;
  b->requestNewWindow("http://b.com/");
  desk.loop().pumpPending();
  ASSERT_EQ(shell->count(), 2);
  auto nw = shell->item(1);
  EXPECT_EQ(nw->locationURL(), "http://b.com/");
  EXPECT_EQ(desk.windows().find(nw->hwnd())->pid, b->pid());  // same browser process
}

TEST_F(SimBrowserTest, PageEventsAndGeometry) {
  browsers.pages().define("http://c.com/",
                          "<body><a id=l href=x style=\"left:10px;top:20px;width:100px;height:10px\">x</a>"
                          "<frameset></frameset></body>");
  sim::BrowserOpenOptions o;
  o.rect = platform::Rect{100, 50, 640, 480};
  auto b = browsers.open("http://c.com/", o);
  desk.loop().pumpPending();
  auto win = b->document()->parentWindow();
  EXPECT_EQ(win->screenLeft(), 104);
  EXPECT_EQ(win->screenTop(), 150);
  // With the window rect 100,50,640,480, the page is 632 by 356 at 104,150, while width and height
  // give the outer 640 by 480.
  EXPECT_EQ(b->document()->documentElement()->offsetWidth(), 632);
  EXPECT_EQ(b->document()->documentElement()->offsetHeight(), 356);
  EXPECT_EQ(b->width(), 640);
  EXPECT_EQ(b->height(), 480);
  EXPECT_EQ(win->event(), nullptr);
  // Raises a click on the link l; the event's x and y are the link's centre in page terms,
  // 10+100/2=60 and 20+10/2=25.
  EXPECT_TRUE(b->setEvent({"click", "l", std::nullopt, -1}));
  auto ev = win->event();
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->type(), "click");
  EXPECT_EQ(ev->srcElement()->id(), "l");
  EXPECT_EQ(ev->x(), 60);
  EXPECT_EQ(ev->y(), 25);
  EXPECT_EQ(b->document()->elementFromPoint(ev->x(), ev->y())->id(), "l");
  EXPECT_EQ(b->document()->activeElement()->id(), "l");
  EXPECT_TRUE(b->document()->hasFocus());
  // The cursor moves to the same point on screen, 104+60 and 150+25, and a primary button press is
  // recorded.
  EXPECT_EQ(desk.input().cursorPosition(), (platform::Point{164, 175}));
  EXPECT_TRUE(desk.input().primaryButtonPressedSinceLastCall());
  // An event with no element id has no source element.
  EXPECT_TRUE(b->setEvent({"unload", "", std::nullopt, -1}));
  EXPECT_EQ(win->event()->srcElement(), nullptr);
  // Both calls fail; the first names an id the page lacks.
  EXPECT_FALSE(b->setEvent({"click", "nothing", std::nullopt, -1}));
  EXPECT_FALSE(b->setEvent({"click", "", std::nullopt, 3}));
  b->clearEvent();
  EXPECT_EQ(win->event(), nullptr);
  // Another window in front takes the focus from the page.
  browsers.open("http://a.com/");
  desk.loop().pumpPending();
  EXPECT_FALSE(b->document()->hasFocus());
}

TEST_F(SimBrowserTest, StatusVisibilityMenuBarAndSettingsNotice) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  b->setStatusText("Working");
  // Setting the same text twice leaves one transcript line, as checked below.
  b->setStatusText("Working");
  EXPECT_EQ(b->statusText(), "Working");
  b->setVisible(false);
  EXPECT_FALSE(b->visible());
  b->showMenuBar(false);
  EXPECT_EQ(w->log.back(), "OnMenuBar off");
  // Returns true for a known browser window and counts one settings read; an unknown handle
  // returns false.
  EXPECT_TRUE(browsers.notifySettingsChanged(b->hwnd(), 2000));
  EXPECT_EQ(b->settingsReads(), 1);
  EXPECT_FALSE(browsers.notifySettingsChanged(99999, 2000));
  const std::string& t = desk.transcript().text();
  EXPECT_NE(t.find("browser: " + std::to_string(b->hwnd()) + " status \"Working\""), std::string::npos);
  EXPECT_EQ(t.find("status \"Working\""), t.rfind("status \"Working\""));  // an unchanged text is not shown again
  EXPECT_NE(t.find("re-read its settings"), std::string::npos);
}

TEST_F(SimBrowserTest, TheDefaultBrowserStartedAsAProgramOpensAWindow) {
  auto& prog = desk.createProcess("program");
  // The whole argument string, flag included, becomes the address.
  auto pid = prog.startProgram(desk.defaultBrowser, {"http://a.com/ --flag"});
  desk.loop().pumpPending();
  ASSERT_EQ(browsers.windows().size(), 1u);
  EXPECT_EQ(browsers.windows()[0]->pid(), pid);
  EXPECT_EQ(browsers.windows()[0]->locationURL(), "http://a.com/ --flag");
  // Starting any other program opens no browser window.
  prog.startProgram("/usr/bin/editor", {"x"});
  desk.loop().pumpPending();
  EXPECT_EQ(browsers.windows().size(), 1u);
}

TEST_F(SimBrowserTest, AFileManagerWindowTakesAPlainFolder) {
  sim::BrowserOpenOptions explorer;
  explorer.kind = sim::BrowserKind::Explorer;
  auto e = browsers.open("/home/user/docs", explorer);
  desk.loop().pumpPending();
  // navigate takes a plain folder path and updates both the address and the caption.
  e->navigate("/home/user/music", "", sim::StopAt::Complete);
  desk.loop().pumpPending();
  EXPECT_EQ(e->locationURL(), "file:///home/user/music");
  EXPECT_EQ(desk.windows().find(e->hwnd())->spec.caption, "music");
  e->navigate2("file:///tmp", "", "", "", "");
  desk.loop().pumpPending();
  EXPECT_EQ(e->locationURL(), "file:///tmp");
}

TEST_F(SimBrowserTest, ABrowserControlLivesInItsProgramsWindow) {
  auto& mail = desk.createProcess("mail");
  platform::WindowSpec spec;
  spec.className = "MailFrame";
  spec.caption = "Mail";
  spec.visible = true;
  spec.rect = {10, 20, 500, 400};
  auto host = mail.platform().windows.createWindow(spec);
  auto shell = browsers.shellWindows();
  sim::BrowserOpenOptions o;
  o.kind = sim::BrowserKind::Control;
  o.host = host;
  // This one is not registered, so it stays out of the list; its window has the class Shell
  // Embedding.
  auto hidden = browsers.open("http://a.com/", o);
  o.registered = true;
  o.captionShowsTitle = true;
  // This one is registered and set to put the page title in its host's caption.
  auto control = browsers.open("http://a.com/", o);
  desk.loop().pumpPending();
  ASSERT_TRUE(hidden && control);
  // Only the one registered as a browser is in the list.
  ASSERT_EQ(shell->count(), 1);
  EXPECT_EQ(shell->item(0), control);
  EXPECT_EQ(control->typeName(), "WebBrowser");
  // A control has no frame window of its own: hwnd is 0, its process is the host program's, and
  // its top-level handle is the host window.
  EXPECT_EQ(control->hwnd(), 0);
  EXPECT_EQ(control->pid(), mail.currentProcessId());
  EXPECT_EQ(control->topLevelHandle(), host);
  EXPECT_EQ(control->readyState(), 4);
  EXPECT_EQ(control->document()->title(), "A");
  EXPECT_EQ(desk.windows().find(host)->spec.caption, "A");  // its program shows the page's title
  EXPECT_EQ(desk.windows().find(hidden->handle())->spec.className, "Shell Embedding");
  auto page = control->document()->parentWindow();
  // Its page fills the host rect exactly, with no offset for a browser frame.
  EXPECT_EQ((platform::Rect{page->screenLeft(), page->screenTop(), control->width(), control->height()}),
            (platform::Rect{10, 20, 500, 400}));
  // It cannot quit by itself; it goes with its program's window, and the program goes on.
  control->quit();
  desk.loop().pumpPending();
  // quit leaves the control in place.
  EXPECT_FALSE(control->gone());
  // Destroying the host removes both controls and the list entry, but the mail process keeps
  // running.
  desk.windows().destroy(host);
  desk.loop().pumpPending();
  EXPECT_TRUE(control->gone());
  EXPECT_TRUE(hidden->gone());
  EXPECT_EQ(shell->count(), 0);
  EXPECT_FALSE(mail.ended());
  // A control needs a window to sit in.
  o.host = 99999;
  // An unknown host handle makes open return null.
  EXPECT_EQ(browsers.open("http://a.com/", o), nullptr);
}
