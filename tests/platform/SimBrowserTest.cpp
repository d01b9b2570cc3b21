// The simulated browser: the order of a load's events and the states seen at each, a cancelled
// navigation, a load stopped at "interactive", frames, new windows, quitting, the shell-windows
// list and its events.
#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"

using namespace vornex;
using sim::SimBrowser;

namespace {

// Writes down every event with the states the program would read at that moment.
struct Watcher : platform::IWebBrowserEvents, platform::IShellWindowsEvents {
  explicit Watcher(std::shared_ptr<platform::IWebBrowser> b) : browser(std::move(b)) {}
  std::shared_ptr<platform::IWebBrowser> browser;
  std::vector<std::string> log;
  std::string cancelUrl;  // BeforeNavigate2 for this address is cancelled
  bool cancelNewWindow = false;
  std::function<void()> onDocumentComplete;

  std::string states() const {
    auto d = browser->document();
    return " [" + std::to_string(browser->readyState()) + (browser->busy() ? " busy" : "") + " " +
           (d ? d->readyState() : "no document") + "]";
  }
  static std::string who(const std::shared_ptr<platform::IBrowserObject>& p) {
    return p->typeName() == "IWebBrowser2" ? "top" : "frame " + std::static_pointer_cast<platform::IHTMLWindow>(p)->name();
  }
  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override {
    log.push_back("BN2 " + who(a.pDisp) + " " + a.url + states());
    if (a.url == cancelUrl) a.cancel = true;
  }
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
    log.push_back("NC2 " + who(p) + " " + url + states());
  }
  void DownloadComplete() override { log.push_back("DownloadComplete" + states()); }
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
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
  sim::SimBrowsers& browsers = desk.browsers();

  void SetUp() override {
    browsers.pages().define("http://a.com/", "<html><head><title>A</title></head><body><p id=p>hello</p></body></html>");
    browsers.pages().define("http://a.com/frames.html",
                            "<frameset><frame name=left src=left.html><frame name=right src=\"http://b.com/\"></frameset>");
    browsers.pages().define("http://a.com/left.html", "<body>left <iframe name=inner src=inner.html></iframe></body>");
    browsers.pages().define("http://b.com/", "<body>b</body>");
  }
  // Opens a window and watches it from before its first page.
  std::shared_ptr<SimBrowser> openWatched(std::unique_ptr<Watcher>& w, platform::Connection& c, const std::string& url,
                                          sim::StopAt stop = sim::StopAt::Complete) {
    sim::BrowserOpenOptions o;
    o.stop = stop;
    auto b = browsers.open(url, o);
    w = std::make_unique<Watcher>(b);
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
  EXPECT_EQ(frames[0]->frames()[0]->document()->body()->innerText(), "");  // an address nobody defined
  // A navigation aimed at a frame loads that frame only.
  w->log.clear();
  b->navigate2("http://b.com/", "", "left", "", "");
  desk.loop().pumpPending();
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
  desk.loop().pumpPending();
  auto frames = b->document()->frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]->locationURL(), "about:blank");
  EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "NC2 frame right http://b.com/ [1 busy loading]"), 0);
  EXPECT_EQ(b->readyState(), 4);
}

TEST_F(SimBrowserTest, ALoadStoppedAtInteractiveWaitsForCompletion) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/", sim::StopAt::Interactive);
  EXPECT_EQ(w->log.size(), 2u);
  EXPECT_EQ(b->readyState(), 3);
  EXPECT_TRUE(b->busy());
  EXPECT_EQ(b->document()->readyState(), "interactive");
  EXPECT_EQ(b->document()->getElementById("p")->readyState(), "interactive");
  EXPECT_TRUE(b->loadWaiting());
  // A navigation the page starts meanwhile sees the page still loading.
  w->cancelUrl = "http://b.com/";
  b->navigate("http://b.com/", "", sim::StopAt::Complete);
  EXPECT_EQ(w->log.back(), "BN2 top http://b.com/ [3 busy interactive]");
  ASSERT_TRUE(b->completeLoad());
  EXPECT_EQ(w->log.back(), "DC top http://a.com/ complete [4 complete]");
  EXPECT_FALSE(b->completeLoad());
}

TEST_F(SimBrowserTest, StopLeavesAHalfLoadedPage) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/", sim::StopAt::Interactive);
  b->stop();
  EXPECT_FALSE(b->busy());
  EXPECT_EQ(b->readyState(), 3);
  EXPECT_FALSE(b->completeLoad());
  desk.loop().pumpPending();
  EXPECT_EQ(w->log.size(), 2u);
}

TEST_F(SimBrowserTest, ANewNavigationSupersedesTheOneInProgress) {
  std::unique_ptr<Watcher> w;
  platform::Connection c;
  auto b = openWatched(w, c, "http://a.com/");
  w->log.clear();
  // The program sends the window elsewhere from inside its DocumentComplete.
  b->navigate2("http://a.com/frames.html", "", "", "", "");
  b->navigate2("http://b.com/", "", "", "", "");
  desk.loop().pumpPending();
  EXPECT_EQ(w->log.front(), "BN2 top http://a.com/frames.html [4 complete]");
  EXPECT_EQ(w->log.back(), "DC top http://b.com/ complete [4 complete]");
  EXPECT_EQ(std::count_if(w->log.begin(), w->log.end(), [](const std::string& l) { return l.rfind("NC2", 0) == 0; }), 1);
}

TEST_F(SimBrowserTest, ShellWindowsListAndEvents) {
  auto shell = browsers.shellWindows();
  Watcher w(nullptr);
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
  EXPECT_EQ(b1->hwnd(), 0);
  EXPECT_EQ(b1->document(), nullptr);
  EXPECT_EQ(b1->locationURL(), "");
  b1->navigate2("http://b.com/", "", "", "", "");  // does nothing
  // A dropped connection hears nothing more.
  c.reset();
  browsers.open("http://b.com/");
  desk.loop().pumpPending();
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
  browsers.pages().define("http://c.com/", "<body><a id=l href=x style=\"left:10px;top:20px;width:100px;height:10px\">x</a>"
                                           "<frameset></frameset></body>");
  sim::BrowserOpenOptions o;
  o.rect = platform::Rect{100, 50, 640, 480};
  auto b = browsers.open("http://c.com/", o);
  desk.loop().pumpPending();
  auto win = b->document()->parentWindow();
  EXPECT_EQ(win->screenLeft(), 104);
  EXPECT_EQ(win->screenTop(), 150);
  EXPECT_EQ(b->document()->documentElement()->offsetWidth(), 632);
  EXPECT_EQ(b->document()->documentElement()->offsetHeight(), 356);
  EXPECT_EQ(b->width(), 640);
  EXPECT_EQ(b->height(), 480);
  EXPECT_EQ(win->event(), nullptr);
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
  EXPECT_EQ(desk.input().cursorPosition(), (platform::Point{164, 175}));
  EXPECT_TRUE(desk.input().primaryButtonPressedSinceLastCall());
  EXPECT_TRUE(b->setEvent({"unload", "", std::nullopt, -1}));
  EXPECT_EQ(win->event()->srcElement(), nullptr);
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
  b->setStatusText("Working");
  EXPECT_EQ(b->statusText(), "Working");
  b->setVisible(false);
  EXPECT_FALSE(b->visible());
  b->showMenuBar(false);
  EXPECT_EQ(w->log.back(), "OnMenuBar off");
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
  auto pid = prog.startProgram(desk.defaultBrowser, {"http://a.com/ --flag"});
  desk.loop().pumpPending();
  ASSERT_EQ(browsers.windows().size(), 1u);
  EXPECT_EQ(browsers.windows()[0]->pid(), pid);
  EXPECT_EQ(browsers.windows()[0]->locationURL(), "http://a.com/ --flag");
  prog.startProgram("/usr/bin/editor", {"x"});
  desk.loop().pumpPending();
  EXPECT_EQ(browsers.windows().size(), 1u);
}
