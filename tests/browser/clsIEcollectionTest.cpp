// The tracker of the browser windows and the life side of a window's handler, on the simulated
// desktop: which window a registration adopts, the lists as text, the tray refresh, the quit
// notice, and the password request with its answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/clsIEBrowser.h"
#include "browser/clsIEcollection.h"
#include "common/Text.h"
#include "doubles/BrowserHost.h"
#include "doubles/LoginDialogs.h"
#include "doubles/NavigationGuard.h"
#include "platform/sim/SimDesktop.h"
#include "state/DownloadExtensions.h"

using namespace vornex;
using namespace vornex::browser;

namespace {

// Each test starts with the tracker built on a context of the platform, state, host, guard, cookie
// hooks and dialog doubles, already initialised and started, so it is listening for browser
// registrations.
class TrackerTest : public ::testing::Test {
 protected:
  TrackerTest() {
    // The event timer gives the tracker a timer it can set; the tray test checks its 3000
    // interval.
    host.withEventTimer();
    // Holds every navigation to an address ending in ".exe" for the password, as the download
    // guard does.
    guard.hold = [](clsIEBrowser& h, const std::string& url, const std::string& flags, const std::string& target,
                    const std::string& postData, const std::string& headers) {
      // Addresses that do not end in ".exe" pass, and so does the address a right password has
      // just unlocked, so that the replay after unlocking is not held again.
      if (!text::endsWith(url, ".exe") || url == h.unlockedUrl) return false;
      // All five parts are kept so the replay can send the navigation unchanged.
      h.pendingNavigation = {url, flags, target, postData, headers};
      h.requestReason = "download file type - exe";
      h.RequestPassword();
      return true;
    };
    // Every annoyance is enabled, so each handler runs with all its checks turned on.
    fillAnnoyanceTable(state);
    state.enabled = state.adControlActive = true;
    for (auto& a : state.annoyances) a.enabled = true;
    context = std::make_shared<BrowserContext>(program.platform(), state, host, guard, cookies, dialogs);
    tracker = std::make_shared<clsIEcollection>(context);
    EXPECT_TRUE(tracker->initialize());
    tracker->Start();
  }
  // Releases the tracker in the destructor body, before any member is destroyed. A test that has
  // already reset it leaves an empty pointer, and resetting that does nothing.
  ~TrackerTest() override { tracker.reset(); }

  std::shared_ptr<sim::SimBrowser> open(const std::string& url, bool navigate = true) {
    sim::BrowserOpenOptions o;
    o.navigate = navigate;
    auto b = desk.browsers().open(url, o);
    desk.loop().pumpPending();
    return b;
  }
  // A key is the window handle as decimal text, the form used in the tracker's lists.
  static std::string key(const std::shared_ptr<sim::SimBrowser>& b) { return std::to_string(b->handle()); }
  void pump() { desk.loop().pumpPending(); }

  sim::SimDesktop desk;
  sim::SimProcess& program = desk.createProcess("vornex");
  state::AppState state;
  doubles::BrowserHost host{&program.platform()};
  doubles::NavigationGuard guard;
  NullCookieHooks cookies;
  doubles::LoginDialogs dialogs;
  std::shared_ptr<BrowserContext> context;
  std::shared_ptr<clsIEcollection> tracker;
};

}  // namespace

TEST(TrackerTextTest, ListEntriesAreRemovedWholeNeverAsPartOfANeighbour) {
  struct Case {
    const char* list;
    const char* entry;
    const char* left;
  } cases[] = {
      {"12,34,", "34", "12,"}, {"112,12,", "12", "112,"}, {"12,", "12", ""}, {"12,34,12,", "12", "34,"},
      {"", "12", ""},          {"123,", "12", "123,"},
  };
  // WithoutEntry removes only whole entries: "112,12," without "12" leaves "112,", "123," is left
  // alone, and every copy goes, so "12,34,12," leaves "34,".
  for (const auto& c : cases) EXPECT_EQ(clsIEcollection::WithoutEntry(c.list, c.entry, ','), c.left) << c.list;
}

TEST(TrackerTextTest, DownloadsAndWebAddressesAreKnownByTheirEnds) {
  struct Case {
    const char* url;
    bool download;
    bool web;
  } cases[] = {
      {"http://x.example/setup.EXE", true, true},
      {"http://x.example/a.zip", true, true},
      {"HTTP://x.example/a.ZiP", true, true},
      {"ftp://x.example/song.mp3", true, false},
      {"http://x.example/page.html", false, true},
      {"javascript:go()", false, true},
      {"about:blank", false, true},
      {"file:///home/a.pdf", true, false},
      {"http://x.example/exe", false, true},
      {"zip", false, false},
  };
  // Downloads are known by a dotted extension at the end, in any case, for ftp and file addresses
  // too; "/exe" without a dot is not one. http in any case, javascript: and about: count as web
  // addresses, while ftp, file and a bare "zip" do not.
  for (const auto& c : cases) {
    EXPECT_EQ(clsIEBrowser::IsDownload(c.url), c.download) << c.url;
    EXPECT_EQ(clsIEBrowser::IsWebAddress(c.url), c.web) << c.url;
  }
}

TEST(TrackerTextTest, MinutesCountTheMinuteBoundariesPassed) {
  const DateTime nine = DateTime::fromCivil(2026, 1, 15, 9, 0, 0);
  // Minutes count the boundaries crossed, not whole 60-second spans: 59 seconds inside one minute
  // gives 0, one second across a boundary gives 1, and reversed times give negative counts.
  EXPECT_EQ(minutesBetween(nine, nine.addSeconds(59)), 0);
  EXPECT_EQ(minutesBetween(nine.addSeconds(59), nine.addSeconds(60)), 1);
  EXPECT_EQ(minutesBetween(nine, nine.addMinutes(30)), 30);
  EXPECT_EQ(minutesBetween(nine.addMinutes(30), nine), -30);
}

TEST(TrackerTextTest, TheDownloadListIsNormalisedToLowerCaseCommaSeparatedTypes) {
  // Normalising lower-cases the types, splits on runs of spaces, CR and LF, and joins them with
  // commas, leaving no trailing comma.
  EXPECT_EQ(state::normaliseDownloadExtensions("EXE ZIP ARJ RAR LZH VBS JS BAT"), "exe,zip,arj,rar,lzh,vbs,js,bat");
  EXPECT_EQ(state::normaliseDownloadExtensions("EXE ZIP  PDF"), "exe,zip,pdf");
  EXPECT_EQ(state::normaliseDownloadExtensions(" exe\r\nzip\n"), "exe,zip");
  EXPECT_EQ(state::normaliseDownloadExtensions(""), "");
}

TEST_F(TrackerTest, ARegistrationAdoptsTheWindowThatRegisteredNotAnEarlierUntrackedOne) {
  auto a = open("http://a.example/");
  ASSERT_TRUE(tracker->Exists(key(a)));
  // While a is waiting to be removed no handler is made: u stays untracked.
  a->quitNotice();
  auto u = open("http://u.example/");
  EXPECT_FALSE(tracker->Exists(key(u)));
  // The user holds Shift while a goes, so the untracked window is not closed.
  host.keyHeld = true;
  desk.windows().destroy(a->handle());
  pump();
  host.keyHeld = false;
  // a is gone and u was never tracked, so nothing is counted.
  EXPECT_EQ(tracker->Count(), 0);
  ASSERT_FALSE(u->gone());

  // The new registration adopts n, the window that registered, not the older untracked u.
  auto n = open("http://n.example/");
  EXPECT_TRUE(tracker->Exists(key(n)));
  EXPECT_FALSE(tracker->Exists(key(u)));
  EXPECT_FALSE(n->gone());
  EXPECT_EQ(tracker->KeyList(), key(n) + ",");
}

TEST_F(TrackerTest, TheFirstBrowserStartsTheTrayRefreshAndTheLastOneEndsBrowsing) {
  auto a = open("http://a.example/");
  // The active list brackets every key with semicolons. The first browser also sets changeTray and
  // starts the event timer at 3000.
  EXPECT_EQ(tracker->ActiveBrowsers(), ";" + key(a) + ";");
  EXPECT_TRUE(host.changeTray);
  EXPECT_EQ(host.eventTimer->interval(), 3000);
  EXPECT_TRUE(host.eventTimer->enabled());
  auto b = open("http://b.example/");
  EXPECT_EQ(tracker->ActiveBrowsers(), ";" + key(a) + ";" + key(b) + ";");

  // The opener address is seeded so the test can see it cleared only when the last browser goes.
  context->popup.LastOpenerURL = "http://a.example/";
  const int ended = host.browsingEnded;
  b->close();
  pump();
  EXPECT_EQ(tracker->ActiveBrowsers(), ";" + key(a) + ";");
  // Closing b while a remains does not end browsing.
  EXPECT_EQ(host.browsingEnded, ended);
  a->close();
  pump();
  EXPECT_EQ(tracker->ActiveBrowsers(), "");
  EXPECT_EQ(tracker->Count(), 0);
  // Closing the last browser ends browsing exactly once and empties both the active list and the
  // tracker.
  EXPECT_EQ(host.browsingEnded, ended + 1);
  EXPECT_EQ(context->popup.LastOpenerURL, "");
}

TEST_F(TrackerTest, AQuittingWindowWaitsInThePendingListUntilTheNextRevocation) {
  state.historyLinks = true;
  auto a = open("http://a.example/");
  // The expected navigate time depends on the simulated clock reading this same time when the quit
  // notice arrives.
  const DateTime now = program.platform().clock.now();
  a->quitNotice();
  // A quit notice marks the handler as quitting and lists its key as pending. The handler stays
  // until the window itself is destroyed.
  EXPECT_EQ(tracker->PendingClose(), key(a) + ",");
  EXPECT_TRUE(tracker->Item(key(a))->quitting);
  EXPECT_EQ(context->popup.LastNavigateTime, now.addSeconds(-10));
  // The only active window quits: the history is cleaned then, and again when the revocation removes it.
  EXPECT_EQ(host.historyCleanings, 1);
  EXPECT_TRUE(tracker->Exists(key(a)));
  desk.windows().destroy(a->handle());
  pump();
  EXPECT_FALSE(tracker->Exists(key(a)));
  EXPECT_EQ(tracker->PendingClose(), "");
  EXPECT_EQ(host.historyCleanings, 2);
}

TEST_F(TrackerTest, AWindowThatVanishesLosesItsHandlerAtTheNextRevocation) {
  auto a = open("http://a.example/");
  auto b = open("http://b.example/");
  // A window destroyed with no quit notice loses its handler at the next revocation, and its key
  // leaves both the key list and the active list.
  desk.windows().destroy(a->handle());
  pump();
  EXPECT_FALSE(tracker->Exists(key(a)));
  EXPECT_EQ(tracker->KeyList(), key(b) + ",");
  EXPECT_EQ(tracker->ActiveBrowsers(), ";" + key(b) + ";");
}

TEST_F(TrackerTest, AHeldNavigationWaitsForAnotherWindowsDialogInsteadOfBeingDropped) {
  auto a = open("http://a.example/");
  auto b = open("http://b.example/");
  a->navigate("http://files.example/a.exe", "", sim::StopAt::Complete);
  pump();
  // The held .exe navigation opens one password dialog, sets the shared loginDialogOpen flag, and
  // hides a.
  ASSERT_EQ(dialogs.made.size(), 1u);
  EXPECT_TRUE(state.loginDialogOpen);
  EXPECT_FALSE(a->visible());

  // b's download is held while a's dialog is open: b waits, nothing is lost.
  b->navigate("http://files.example/b.exe", "", sim::StopAt::Complete);
  pump();
  // Because a dialog is already open, b's held navigation is stored on its handler and no second
  // dialog is made.
  EXPECT_EQ(dialogs.made.size(), 1u);
  EXPECT_EQ(tracker->Item(key(b))->pendingNavigation.url, "http://files.example/b.exe");

  // Cancelling a's dialog shows a again and opens the waiting dialog for b, carrying b's address
  // and hold reason.
  dialogs.made[0]->answer(false);
  pump();
  EXPECT_TRUE(a->visible());
  ASSERT_EQ(dialogs.made.size(), 2u);
  EXPECT_EQ(dialogs.made[1]->m_vURL, "http://files.example/b.exe");
  EXPECT_EQ(dialogs.made[1]->m_sMenu, "download file type - exe");
  EXPECT_TRUE(state.loginDialogOpen);
}

TEST_F(TrackerTest, ARightPasswordReplaysTheHeldNavigationWithAllItsParts) {
  auto a = open("http://a.example/");
  auto h = tracker->Item(key(a));
  // The held navigation is set directly with all five parts, so the replay can be checked part by
  // part.
  h->pendingNavigation = {"http://files.example/x.exe", "2", "_self", "k=v", "X-A: 1"};
  h->RequestPassword();
  ASSERT_EQ(dialogs.made.size(), 1u);
  // Event tracing is turned on so the transcript records the BeforeNavigate2 of the replay.
  desk.browsers().traceEvents = true;
  dialogs.made[0]->answer(true);
  pump();
  // A right answer records the unlocked address, which lets the guard pass the replay. It also
  // shows the window, clears the dialog flag and the held navigation, and sets the last click time
  // to now.
  EXPECT_EQ(h->unlockedUrl, "http://files.example/x.exe");
  EXPECT_TRUE(a->visible());
  EXPECT_FALSE(state.loginDialogOpen);
  EXPECT_EQ(h->pendingNavigation.url, "");
  EXPECT_NE(desk.transcript().text().find("BeforeNavigate2 \"http://files.example/x.exe\" flags \"2\" target \"_self\" "
                                          "post data \"k=v\" headers \"X-A: 1\""),
            std::string::npos)
      << desk.transcript().text();
  EXPECT_EQ(context->popup.LastClickTime, program.platform().clock.now());
}

TEST_F(TrackerTest, CancellingTheDialogOfAWindowAskedWhenItOpenedClosesIt) {
  auto a = open("http://a.example/");
  auto h = tracker->Item(key(a));
  // With nothing held, the dialog asks for the reason "continue exploring...", and cancelling it
  // closes the window.
  h->RequestPassword();
  ASSERT_EQ(dialogs.made.size(), 1u);
  EXPECT_EQ(dialogs.made[0]->m_sMenu, "continue exploring...");
  dialogs.made[0]->answer(false);
  pump();
  EXPECT_TRUE(a->gone());
}

TEST_F(TrackerTest, AHandlerThatGoesWithItsDialogOpenLetsTheNextWindowAsk) {
  auto a = open("http://a.example/");
  tracker->Item(key(a))->RequestPassword();
  ASSERT_TRUE(state.loginDialogOpen);
  // Destroying the tracker while its dialog is open clears loginDialogOpen, which would otherwise
  // block every later request.
  tracker.reset();
  EXPECT_FALSE(state.loginDialogOpen);
}
