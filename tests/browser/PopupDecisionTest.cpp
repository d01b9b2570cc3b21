// The pop-up decision on the simulated desktop: the tracker attaches a handler to every browser
// window, pages ask for new windows (after a click, from their load and unload handlers, from a
// timer), and the handlers cancel, allow or close them, learning a rule for each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/clsIEcollection.h"
#include "doubles/BrowserHost.h"
#include "doubles/CookieHooks.h"
#include "doubles/Notifier.h"
#include "platform/dom/Document.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {
namespace {

constexpr const char* kShop = "http://www.shop.example/";
constexpr const char* kDeal = "http://www.shop.example/deal.html";

// Elements with a box of their own, so that a click lands on them.
constexpr const char* kShopPage = R"PAGE(<html><head><title>Shop</title></head><body>
<a id=go href="deal.html" target=_blank style="left:10px; top:10px; width:100px; height:20px">Deal</a>
<input id=field name=query style="left:10px; top:40px; width:100px; height:20px">
<form action="buy.html"><input id=buy type=submit value=Buy onclick="window.open('deal.html')" style="left:10px; top:70px; width:100px; height:20px"></form>
<span id=plain style="left:10px; top:100px; width:100px; height:20px">words</span>
</body></html>)PAGE";

class PopupDecisionTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  sim::SimProcess& program = desk.createProcess("vornex");
  platform::Platform& p = program.platform();
  state::AppState state;
  doubles::Notifier notifier{{}};
  doubles::BrowserHost host{&p};
  NullNavigationGuard guard;
  doubles::CookieHooks cookies;
  password::NoLoginDialogFactory logins;
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rs;
  std::shared_ptr<BrowserContext> ctx;
  std::shared_ptr<clsIEcollection> tracker;

  PopupDecisionTest() {
    // The quick-disable key as the shell reads it: Ctrl held, or Shift held while Ctrl was not
    // touched, or the protection off.
    host.quickDisable = [this] {
      bool ctrl = p.input.ctrlDown();
      bool touched = p.input.ctrlPressedSinceLastCall();
      if (ctrl) return true;
      if (!touched && p.input.shiftDown()) return true;
      return !state.enabled;
    };
    host.notifier = &notifier;
    state::fillAnnoyanceTable(state);
    for (auto& a : state.annoyances) a.enabled = true;
    state.enabled = true;
    state.adControlActive = true;
    state.ie6OrLater = true;
    state.platformClass = 2;
    desk.browsers().pages().define(kShop, kShopPage);
  }

  // Opens the rules with these user rules (link, site, action) and starts the tracker.
  void start(const std::vector<std::vector<std::string>>& rules = {}) {
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
    for (const auto& r : rules)
      xml += "\t<links><link>" + r[0] + "</link><type>PopUp</type><site>" + r[1] +
             "</site><count></count><add_time></add_time><auto_added></auto_added><action>" + r[2] +
             "</action><all_links>0</all_links><password></password><annoyance></annoyance><temp></temp></links>\n";
    xml += "</adcontrol>\n";
    ASSERT_TRUE(desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false));
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rs = std::make_unique<store::clsXMLrecordset>(*col);
    rs->Source("adcontrol");
    rs->Filter("");
    host.rules = rs.get();
    ctx = std::make_shared<BrowserContext>(p, state, host, guard, cookies, logins);
    tracker = std::make_shared<clsIEcollection>(ctx);
    ASSERT_TRUE(tracker->initialize());
    tracker->Start();
  }

  std::shared_ptr<sim::SimBrowser> open(const std::string& url, sim::StopAt stop = sim::StopAt::Complete) {
    sim::BrowserOpenOptions o;
    o.stop = stop;
    auto b = desk.browsers().open(url, o);
    desk.loop().pumpPending();
    return b;
  }
  std::shared_ptr<clsIEBrowser> handler(const std::shared_ptr<sim::SimBrowser>& b) {
    return tracker->Item(std::to_string(b->handle()));
  }
  // The page asks for a window, after a click on element id (empty: no click) or while it handles
  // an event of that type.
  void popup(const std::shared_ptr<sim::SimBrowser>& b, const std::string& url, const std::string& clickId = {},
             const std::string& onEvent = {}) {
    if (!clickId.empty()) {
      ASSERT_TRUE(b->setEvent({"click", clickId, std::nullopt, -1}));
    }
    if (!onEvent.empty()) {
      ASSERT_TRUE(b->setEvent({onEvent, "", std::nullopt, -1}));
    }
    b->requestNewWindow(url);
    b->clearEvent();
    desk.loop().pumpPending();
  }
  std::size_t windowCount() {
    std::size_t n = 0;
    for (const auto& w : desk.browsers().windows())
      if (!w->gone()) ++n;
    return n;
  }
  // "action link" of the learned rules, newest first.
  std::vector<std::string> learned() {
    store::clsXMLrecordset look(*col);
    look.Source("adcontrol");
    look.Filter("auto_added='Yes'");
    std::vector<std::string> out;
    for (look.MoveFirst(); !look.Eof(); look.MoveNext())
      out.push_back(look.GetField("action") + " " + look.GetField("link"));
    return out;
  }
  // A user rule, as the configuration pages add one.
  void addRule(const std::string& link, const std::string& site, const std::string& action) {
    rs->Filter("");
    rs->AddNew("link", link);
    rs->SetField("site", site);
    rs->SetField("type", "PopUp");
    rs->SetField("action", action);
    rs->SetField("auto_added", "");
  }
  bool hasLearned(const std::string& rule) {
    for (const auto& r : learned())
      if (r == rule) return true;
    return false;
  }
  bool cancelledLast() { return desk.transcript().text().rfind("new window cancelled") != std::string::npos; }
  static std::string statusFor(int n) {
    return "Ad Vornex action 'Stop Popup Ads (" + std::to_string(n) + ") - ' Hold 'CTRL' key down to disable.";
  }
};

TEST_F(PopupDecisionTest, AClickedNewWindowLinkOnALoadingPageOpensAndTheSameFromATimerIsCancelled) {
  start();
  auto b = open(kShop, sim::StopAt::Interactive);
  ASSERT_EQ(b->readyState(), platform::kInteractive);
  popup(b, kDeal, "go");
  EXPECT_EQ(windowCount(), 2u);
  EXPECT_EQ(learned().front(), "Allow www.shop.example/deal.html");  // the new window's own check
  EXPECT_EQ(b->statusText(), "");

  popup(b, kDeal);
  EXPECT_EQ(windowCount(), 2u);
  EXPECT_TRUE(cancelledLast());
  EXPECT_EQ(learned().front(), "Block [object]");
  EXPECT_EQ(b->statusText(), statusFor(1));
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);
}

TEST_F(PopupDecisionTest, LoadUnloadAndBeforeUnloadRequestsAreBlockedAndCounted) {
  start();
  auto b = open(kShop);
  int n = 0;
  for (const char* type : {"load", "unload", "beforeunload"}) {
    SCOPED_TRACE(type);
    popup(b, "http://ads.example/pop.html", {}, type);
    EXPECT_EQ(windowCount(), 1u);
    EXPECT_EQ(b->statusText(), statusFor(++n));
    EXPECT_EQ(learned().front(), "Block [object]");
  }
}

TEST_F(PopupDecisionTest, AUserRuleAllowsAnUnclickedRequestByItsLink) {
  start({{"[object]", "www.shop.example", "Allow"}});
  auto b = open(kShop);
  popup(b, "http://ads.example/pop.html", {}, "load");
  EXPECT_EQ(windowCount(), 2u);
  EXPECT_EQ(b->statusText(), "");
}

TEST_F(PopupDecisionTest, HoldingCtrlOrShiftLetsTheWindowOpenWithoutARule) {
  start();
  auto b = open(kShop);
  for (auto key : {0, 1}) {
    if (key == 0) desk.input().setCtrl(true);
    else desk.input().setShift(true);
    b->setEvent({"load", "", std::nullopt, -1});
    b->requestNewWindow("http://ads.example/pop" + std::to_string(key) + ".html");
    b->clearEvent();
    // The request itself learned nothing and marked the quick disable.
    EXPECT_TRUE(ctx->popup.QuickDisabled);
    EXPECT_TRUE(learned().empty() || learned().front().find("pop" + std::to_string(key)) == std::string::npos);
    desk.loop().pumpPending();
    desk.input().setCtrl(false);
    desk.input().setShift(false);
    desk.input().ctrlPressedSinceLastCall();
  }
  EXPECT_EQ(windowCount(), 3u);
  for (const auto& rule : learned()) EXPECT_EQ(rule.rfind("Allow ", 0), 0u) << rule;
  EXPECT_EQ(b->statusText(), "");
}

TEST_F(PopupDecisionTest, AClickInATextFieldIsThePagesDoingAClickOnASubmitButtonIsNot) {
  start();
  auto b = open(kShop);
  popup(b, kDeal, "field");
  EXPECT_EQ(windowCount(), 1u);
  EXPECT_EQ(learned().front(), "Block query");
  popup(b, kDeal, "buy");
  EXPECT_EQ(windowCount(), 2u);
  // Quotes in a link are kept as "~" in rules.
  EXPECT_TRUE(hasLearned("Allow window.open(~deal.html~)"));
}

TEST_F(PopupDecisionTest, AClickOnTheScrollBarIsNotAClickInThePage) {
  start();
  auto b = open(kShop);
  // The page area is 792 pixels wide: 772 is the last column that counts, 773 is on the scroll bar.
  ASSERT_TRUE(b->setEvent({"click", "", platform::Point{773, 50}, -1}));
  b->requestNewWindow(kDeal);
  b->clearEvent();
  desk.loop().pumpPending();
  EXPECT_EQ(windowCount(), 1u);
  EXPECT_EQ(b->statusText(), statusFor(1));
}

TEST_F(PopupDecisionTest, AClickJustLeftOfTheScrollBarCounts) {
  start();
  auto b = open(kShop);
  ASSERT_TRUE(b->setEvent({"click", "", platform::Point{772, 50}, -1}));
  b->requestNewWindow(kDeal);
  b->clearEvent();
  desk.loop().pumpPending();
  EXPECT_EQ(windowCount(), 2u);
  // The click was on the body: the page's first link names it.
  EXPECT_TRUE(hasLearned("Allow www.shop.example/deal.html"));
}

TEST_F(PopupDecisionTest, AClickSeenOnlyInAFrameOfALoadingPageOpensTheWindow) {
  // The window's own event decides whether a loading page acted by itself; a click inside a frame
  // leaves the window without one, so the click stands.
  desk.browsers().pages().define(
      "http://www.frames.example/",
      R"(<frameset cols="50%,50%"><frame name=menu src="menu.html"><frame name=main src="main.html"></frameset>)");
  desk.browsers().pages().define(
      "http://www.frames.example/menu.html",
      R"(<body><a id=more href="more.html" style="left:10px; top:10px; width:100px; height:20px">More</a></body>)");
  start();
  auto b = open("http://www.frames.example/", sim::StopAt::Interactive);
  ASSERT_EQ(b->readyState(), platform::kInteractive);
  ASSERT_TRUE(b->setEvent({"click", "more", std::nullopt, 0}));
  b->requestNewWindow("http://www.frames.example/more.html");
  b->clearEvent(0);
  desk.loop().pumpPending();
  EXPECT_EQ(windowCount(), 2u);
  EXPECT_FALSE(cancelledLast());
  EXPECT_TRUE(hasLearned("Allow www.frames.example/more.html"));
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 0);
}

TEST_F(PopupDecisionTest, AnOlderBrowserAsksTheElementsDocumentForTheFocus) {
  // Without a title the window's caption is the page's address, so a test by the caption would
  // find the page unfocused and let a click on the scroll bar count.
  desk.browsers().pages().define("http://www.untitled.example/",
                                 R"(<html><body><a id=go href="deal.html">Deal</a></body></html>)");
  state.ie6OrLater = false;
  start();
  auto b = open("http://www.untitled.example/");
  ASSERT_TRUE(b->setEvent({"click", "", platform::Point{773, 50}, -1}));
  b->requestNewWindow("http://www.untitled.example/deal.html");
  b->clearEvent();
  desk.loop().pumpPending();
  EXPECT_EQ(windowCount(), 1u);
  EXPECT_EQ(b->statusText(), statusFor(1));
}

TEST_F(PopupDecisionTest, ANewWindowIsClosedWhenAnotherBrowserHoldsTheKeyboardFocus) {
  start();
  auto news = open("http://www.news.example/");
  auto openEmpty = [&] {
    sim::BrowserOpenOptions o;
    o.navigate = false;
    auto w = desk.browsers().open("", o);
    desk.loop().pumpPending();
    return w;
  };
  // Nothing else is in front of the user: the window stays.
  auto kept = openEmpty();
  kept->navigate("http://www.other.example/", "", sim::StopAt::Complete);
  desk.loop().pumpPending();
  EXPECT_FALSE(kept->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 0);

  // The new window is in front, but the keyboard focus is on the other browser window.
  auto behind = openEmpty();
  ASSERT_EQ(p.windows.foreground(), behind->handle());
  ASSERT_TRUE(desk.windows().setFocus(news->handle()));
  behind->navigate("http://www.other.example/", "", sim::StopAt::Complete);
  desk.loop().pumpPending();
  EXPECT_TRUE(behind->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);
  EXPECT_EQ(learned().front(), "Block www.other.example/");
}

TEST_F(PopupDecisionTest, ARequestWhileTheWindowQuitsIsNamedAfterItsAddress) {
  start();
  auto b = open(kShop);
  auto other = open("http://www.news.example/");
  b->setUnloadPopup("http://ads.example/bye.html");
  desk.windows().postClose(b->handle());
  desk.loop().pumpPending();
  EXPECT_EQ(windowCount(), 1u);
  EXPECT_EQ(learned().front(), "Block close_browser_popup-http://www.shop.example/");
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);

  // A rule for that name lets the request through (the tracker then looks at the window it opens).
  addRule("close_browser_popup-http://www.news.example/", "www.news.example", "Allow");
  std::size_t before = desk.transcript().text().size();
  other->setUnloadPopup("http://ads.example/bye.html");
  desk.windows().postClose(other->handle());
  desk.loop().pumpPending();
  std::string after = desk.transcript().text().substr(before);
  EXPECT_NE(after.find("page asks for a new window \"http://ads.example/bye.html\""), std::string::npos) << after;
  EXPECT_EQ(after.find("new window cancelled"), std::string::npos) << after;
  EXPECT_FALSE(hasLearned("Block close_browser_popup-http://www.news.example/"));
}

TEST_F(PopupDecisionTest, ARequestArrivingDuringACheckTakesTheShortPath) {
  start();
  auto b = open(kShop);
  // The check lets window messages run while it looks at the page; a second request queued
  // meanwhile arrives then.
  bool posted = false;
  p.loop.post([&] {
    posted = true;
    b->requestNewWindow("http://ads.example/second.html");
  });
  handler(b)->yieldCounter = 11;
  b->requestNewWindow("http://ads.example/first.html");
  desk.loop().pumpPending();
  EXPECT_TRUE(posted);
  EXPECT_EQ(windowCount(), 1u);
  auto rules = learned();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1], "Block www.shop.example/");  // the second, named after the page's address
  EXPECT_EQ(rules[0], "Block [object]");
  EXPECT_FALSE(handler(b)->inCheck);
}

TEST_F(PopupDecisionTest, AWindowSoonAfterAFrameNavigationIsClosedUnlessFiveSecondsPassed) {
  desk.browsers().pages().define(
      "http://www.frames.example/",
      R"(<frameset cols="50%,50%"><frame name=left src="a.html"><frame name=right src="b.html"></frameset>)");
  start();
  auto f = open("http://www.frames.example/");
  f->navigate("http://www.frames.example/c.html", "right", sim::StopAt::Complete);
  desk.loop().pumpPending();
  desk.loop().advance(4999);
  auto early = open("http://www.other.example/");
  EXPECT_TRUE(early->gone());
  EXPECT_EQ(learned().front(), "Block www.other.example/");
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);

  f->navigate("http://www.frames.example/d.html", "right", sim::StopAt::Complete);
  desk.loop().pumpPending();
  desk.loop().advance(5000);
  auto late = open("http://www.other.example/");
  EXPECT_FALSE(late->gone());
  EXPECT_EQ(learned().front(), "Allow www.other.example/");
}

TEST_F(PopupDecisionTest, ALocalFileWindowIsNeverClosed) {
  desk.browsers().pages().define(
      "http://www.frames.example/",
      R"(<frameset cols="50%,50%"><frame name=left src="a.html"><frame name=right src="b.html"></frameset>)");
  start();
  auto f = open("http://www.frames.example/");
  f->navigate("http://www.frames.example/c.html", "right", sim::StopAt::Complete);
  desk.loop().pumpPending();
  // Right after a frame navigation, and with every unclicked window a candidate.
  state.powerBlock = true;
  auto local = open("file:///home/jo/page.html");
  EXPECT_FALSE(local->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 0);
}

TEST_F(PopupDecisionTest, PowerBlockClosesABlankOrNonWebWindowUnlessARuleOrTheQuickDisableKeyAllowsIt) {
  state.powerBlock = true;
  start();
  auto blank = open("about:blank");
  EXPECT_TRUE(blank->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);
  EXPECT_TRUE(learned().empty());  // about: pages are never looked up nor learned

  // The quick-disable key lets it stay, as a rule would.
  desk.input().setCtrl(true);
  auto held = open("about:blank");
  desk.input().setCtrl(false);
  desk.input().ctrlPressedSinceLastCall();
  EXPECT_FALSE(held->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 1);

  auto ftp = open("ftp://files.example/list.txt");
  EXPECT_TRUE(ftp->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 2);
  EXPECT_TRUE(hasLearned("Block ftp://files.example/list.txt"));
  addRule("ftp://files.example/list.txt", "files.example", "Allow");
  auto ruled = open("ftp://files.example/list.txt");
  EXPECT_FALSE(ruled->gone());
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 2);
}

TEST_F(PopupDecisionTest, TheStatusTextCountsBlocksAndShowsOnlyOnPlatformClassTwo) {
  start();
  auto b = open(kShop);
  state.annoyances[state::kPopUp].counter = 4;
  state.playSound = true;
  state.soundPath = "/opt/vornex/Sound/Ad Vornex.wav";
  popup(b, "http://ads.example/pop.html");
  EXPECT_EQ(b->statusText(), statusFor(5));
  EXPECT_EQ(host.sounds, std::vector<std::string>{"/opt/vornex/Sound/Ad Vornex.wav"});

  state.platformClass = 1;
  b->setStatusText("");
  popup(b, "http://ads.example/pop.html");
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 6);
  EXPECT_EQ(b->statusText(), "");
}

TEST_F(PopupDecisionTest, NothingIsBlockedWhilePopUpBlockingOrAdControlIsOff) {
  start();
  auto b = open(kShop);
  state.annoyances[state::kPopUp].enabled = false;
  popup(b, "http://ads.example/one.html", {}, "load");
  state.annoyances[state::kPopUp].enabled = true;
  state.adControlActive = false;
  popup(b, "http://ads.example/two.html", {}, "load");
  EXPECT_EQ(windowCount(), 3u);
  EXPECT_EQ(state.annoyances[state::kPopUp].counter, 0);
  EXPECT_EQ(learned(), std::vector<std::string>{"Allow www.shop.example/"});  // the first window's own check
}

TEST_F(PopupDecisionTest, EveryDecidedRequestWalksTheCookiesWhenCrunchingIsOn) {
  state.crunchCookies = true;
  start();
  auto b = open(kShop);
  int before = cookies.walks;
  popup(b, "http://ads.example/pop.html");
  EXPECT_EQ(cookies.walks, before + 1);
}

}  // namespace
}  // namespace vornex::browser
