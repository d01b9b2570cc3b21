/*
 * Tests the notifier form frmPopQ on a simulated desktop and process. The fixture writes the
 * pop-up rule store and the cookie store as XML files, opens them through clsXMLCol and hands both
 * recordsets to a NotifierHost double, which also holds the settings, the countdown and the idle
 * timer as plain state. Each test drives the form through RefreshNotifier, IsVisisble,
 * BeginProgress and EndProgress, or through simulated presses. It then reads the headless view's
 * lines, bounds and labels, the window's opacity and visibility, and which records were marked
 * temp='Yes'. Time moves only when advance pumps the simulated loop, so fade ticks can be counted
 * exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "doubles/NotifierHost.h"
#include "notifier/frmPopQ.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcess.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::notifier {
namespace {
using platform::NotifierLabel;
using platform::Rect;

// Builds one auto-added PopUp record as a tab-indented line of the adcontrol file. The default
// empty temp element is the unmarked state a refresh picks up; passing "" leaves the element out
// altogether, as older records have it.
std::string learnedRule(const std::string& link, const std::string& site, const std::string& action,
                        const std::string& temp = "<temp></temp>") {
  return "\t<links><link>" + link + "</link><type>PopUp</type><site>" + site + "</site><action>" + action +
         "</action><auto_added>Yes</auto_added>" + temp + "</links>\n";
}

// A cookie record with the action Crunch; special "1 Hour" makes a refresh mark the record without
// listing it.
std::string crunchedCookie(const std::string& url, const std::string& special) {
  return "\t<links><url>" + url + "</url><action>Crunch</action><special>" + special +
         "</special><temp></temp></links>\n";
}

// Members are initialised in declaration order, so proc must follow desk, p must follow proc and
// host must follow p; form is built in the constructor body, after open has given host its stores.
class frmPopQTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  sim::SimProcess& proc = desk.createProcess("");
  platform::Platform& p = proc.platform();
  state::AppState state;
  doubles::NotifierHost host{p};  // the settings in a map, the countdown as plain state
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> ad, cookies;
  std::unique_ptr<frmPopQ> form;

  // The three state flags are set so that RefreshNotifier is not skipped, since turning
  // showNotifier off stops any refresh.
  frmPopQTest() {
    state.showNotifier = true;
    state.showCleaning = true;
    state.enabled = true;
    state.vendorWebSite = "www.advornex.example";
    open("", "");
    form = std::make_unique<frmPopQ>(p, state, host);
  }

  // Replaces both store files and reopens them. Call it again whenever the records change, because
  // the form reads the recordsets through host and not the files.
  void open(const std::string& adRecords, const std::string& cookieRecords) {
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"),
                                     "<?xml version=\"1.0\"?>\n<adcontrol>\n" + adRecords + "</adcontrol>\n", false);
    desk.files().writeFileAtomically(
        store::joinPath(folder, "jo_cookiecontrol.xml"),
        "<?xml version=\"1.0\"?>\n<cookiecontrol>\n" + cookieRecords + "</cookiecontrol>\n", false);
    // The old recordsets are dropped before the collection they were built on is replaced.
    ad.reset();
    cookies.reset();
    // The prefix "jo" agrees with the names of the files written above.
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    ad = std::make_unique<store::clsXMLrecordset>(*col);
    ad->Source("adcontrol");
    cookies = std::make_unique<store::clsXMLrecordset>(*col);
    cookies->Source("cookiecontrol");
    host.ad = ad.get();
    host.cookies = cookies.get();
  }

  // Empty when the form has no view, that is, when it is not loaded.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    if (auto* v = form->View())
      for (int i = 0; i < v->lineCount(); ++i) out.push_back(v->line(i));
    return out;
  }
  // The value of `field` of every record a filter selects.
  std::vector<std::string> field(store::clsXMLrecordset& rs, const std::string& filter, const std::string& name) {
    // The filter stays set on the recordset until the next call sets its own; "" selects every
    // record.
    rs.Filter(filter);
    std::vector<std::string> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetField(name));
    return out;
  }
  int count(store::clsXMLrecordset& rs, const std::string& filter) {
    rs.Filter(filter);
    return rs.RecordCount();
  }
  // Simulated milliseconds: timers fire only from here or from pumpPending.
  void advance(std::int64_t ms) { desk.loop().advance(ms); }
  // Assumes the simulated platform's view is the headless one, which offers userResize and the
  // press helpers.
  posix::HeadlessNotifierView& view() { return *static_cast<posix::HeadlessNotifierView*>(form->View()); }
  const char* header() const { return frmPopQ::kHeaderLine; }
};

// --- Event times --------------------------------------------------------------------------------

TEST(FormatEventTimeTest, TodayAsClockTimeOtherDaysAsDatesUnlessSuppressed) {
  // Today's times print as zero-padded clock times, for example 9:05:07 AM becomes "09:05:07 AM".
  // Earlier days print as year/month/day, and suppress blanks them. An empty string, a time with
  // no date or an unreadable value gives "".
  const DateTime now = DateTime::fromCivil(2026, 1, 15, 14, 30, 0);
  struct Case {
    const char* date;
    bool suppress;
    const char* expected;
  } cases[] = {
      {"", false, ""},
      {"12:00:00 AM", false, ""},
      {"1/15/2026 9:05:07 AM", false, "09:05:07 AM"},
      {"1/15/2026 12:00:01 AM", false, "12:00:01 AM"},
      {"1/15/2026 12:30:00 PM", false, "12:30:00 PM"},
      {"1/15/2026 11:59:59 PM", true, "11:59:59 PM"},
      {"1/14/2026 11:59:59 PM", false, "2026/01/14"},
      {"1/14/2026 11:59:59 PM", true, ""},
      {"3/4/2025", false, "2025/03/04"},
      {"not a date", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frmPopQ::FormatEventTime(c.date, c.suppress, now), c.expected) << c.date << " " << c.suppress;
}

// --- Lines ----------------------------------------------------------------------------------------

TEST_F(frmPopQTest, ThirtyPendingRulesAreListedTwentyOneAndThenNine) {
  std::string records;
  // The records are written from 30 down to 1, so the file order, which is the listing order,
  // begins with ads.example/30.
  for (int i = 30; i >= 1; --i) records += learnedRule("ads.example/" + std::to_string(i), "news.example", "Block");
  open(records, "");
  form->RefreshNotifier();
  std::vector<std::string> first = lines();
  // A refresh lists at most 21 new records, here 30 down to 10, plus the header because the window
  // was not yet shown.
  ASSERT_EQ(first.size(), 22u);
  EXPECT_EQ(first[0], "09:00:00 AM PopUp Block\tads.example/30\tnews.example");
  EXPECT_EQ(first[20], "09:00:00 AM PopUp Block\tads.example/10\tnews.example");
  EXPECT_EQ(first[21], header());
  EXPECT_EQ(form->View()->selectedLine(), 0);
  EXPECT_EQ(count(*ad, "temp='Yes'"), 21);

  // The second refresh takes the nine records still unmarked.
  form->RefreshNotifier();
  std::vector<std::string> second = lines();
  ASSERT_EQ(second.size(), 20u);
  EXPECT_EQ(second[0], "09:00:00 AM PopUp Block\tads.example/9\tnews.example");
  EXPECT_EQ(second[8], "09:00:00 AM PopUp Block\tads.example/1\tnews.example");
  // The old lines fill the list up to 20; the window is shown, so no header line is added.
  EXPECT_EQ(second[9], first[0]);
  // The nine new lines are followed by eleven old ones, first[0] to first[10], to make 20; first's
  // header and the rest fall off.
  EXPECT_EQ(second[19], first[10]);
  EXPECT_EQ(count(*ad, "temp=''"), 0);
}

// With 25 old lines and 3 new ones, 20 - 3 = 17 old lines are kept, old 0 to old 16, after the new
// lines, which stay in file order with a/3 third.
TEST_F(frmPopQTest, ThreeNewLinesOnTwentyFiveKeepTheFirstSeventeen) {
  form->IsVisisble(true);
  for (int i = 0; i < 25; ++i) form->View()->addLine("old " + std::to_string(i));
  open(learnedRule("a/1", "s", "Allow") + learnedRule("a/2", "s", "Allow") + learnedRule("a/3", "s", "Allow"), "");
  form->RefreshNotifier();
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l[2], "09:00:00 AM PopUp Allow\ta/3\ts");
  EXPECT_EQ(l[3], "old 0");
  EXPECT_EQ(l[19], "old 16");
}

TEST_F(frmPopQTest, AStoreThatIsNotOpenStopsTheRefreshWhereItIs) {
  open(learnedRule("a/1", "s", "Block"), crunchedCookie("c.example", ""));
  // Without the cookie store the pop-up rules are listed and marked, and the window stays hidden.
  host.cookies = nullptr;
  // The pop-up store is handled first, so its records are listed and marked even though the cookie
  // step is then abandoned.
  form->RefreshNotifier();
  EXPECT_EQ(lines(), std::vector<std::string>{"09:00:00 AM PopUp Block\ta/1\ts"});
  EXPECT_EQ(count(*ad, "temp='Yes'"), 1);
  EXPECT_FALSE(form->IsShown());
  // Without the pop-up store nothing at all is listed, not even the cookies.
  host.cookies = cookies.get();
  host.ad = nullptr;
  // The missing pop-up store stops the refresh before anything is listed, so the cookie record
  // stays unmarked as well.
  form->RefreshNotifier();
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(count(*cookies, "temp='Yes'"), 0);
  EXPECT_FALSE(form->IsShown());
}

TEST_F(frmPopQTest, EmptyOldLinesAreDropped) {
  form->IsVisisble(true);
  // With the window shown no header is added, so "kept" alone remains after the empty line is
  // dropped.
  form->View()->addLine("");
  form->View()->addLine("kept");
  form->RefreshNotifier();
  EXPECT_EQ(lines(), std::vector<std::string>{"kept"});
}

TEST_F(frmPopQTest, CrunchedCookiesAreMarkedAndOnlyThoseNotAllowedForAnHourListed) {
  open("", crunchedCookie("a.example", "") + crunchedCookie("hour.example", "1 Hour") +
               "\t<links><url>kept.example</url><action>Allow</action><temp></temp></links>\n");
  form->RefreshNotifier();
  // A crunched cookie line has an empty third column, hence the trailing tab; the 1 Hour record is
  // marked but not listed, and the Allow record is neither.
  EXPECT_EQ(lines(), (std::vector<std::string>{"09:00:00 AM Cookie Crunch\ta.example\t", header()}));
  EXPECT_EQ(field(*cookies, "temp='Yes'", "url"), (std::vector<std::string>{"a.example", "hour.example"}));
  EXPECT_EQ(field(*cookies, "temp=''", "url"), std::vector<std::string>{"kept.example"});
}

TEST_F(frmPopQTest, ARuleWithoutTheTempFieldIsListedOnceAndMarked) {
  // The record has no temp element at all; the refresh still lists it and adds the field with the
  // value Yes.
  open(learnedRule("old.example/pop", "old.example", "Block", ""), "");
  form->RefreshNotifier();
  EXPECT_EQ(lines().front(), "09:00:00 AM PopUp Block\told.example/pop\told.example");
  EXPECT_EQ(field(*ad, "", "temp"), std::vector<std::string>{"Yes"});
  form->CloseNotifier();
  // After the close the list starts empty, and the now-marked record is not listed again, leaving
  // only the header.
  form->RefreshNotifier();
  EXPECT_EQ(lines(), std::vector<std::string>{header()});
  // The added field is indented like the record's others and reaches the file.
  ad->Update();
  std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
  auto text = desk.files().readFile(store::joinPath(folder, "jo_adcontrol.xml"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("<temp>Yes</temp>"), std::string::npos) << *text;
}

TEST_F(frmPopQTest, NoRefreshWhileSwitchedOffCleaningOrBusy) {
  open(learnedRule("a/1", "s", "Block"), "");
  struct Case {
    const char* name;
    bool showNotifier, cleaning, busy;
  } cases[] = {{"notifier off", false, false, false}, {"cleaning", true, true, false}, {"busy", true, false, true}};
  // Each case switches one condition on; the busy case also clears cleaning, which the previous
  // case had set. In every case the form stays unloaded and the record stays unmarked.
  for (const Case& c : cases) {
    state.showNotifier = c.showNotifier;
    state.cleaning = c.cleaning;
    state.busy = c.busy;
    form->RefreshNotifier();
    EXPECT_FALSE(form->IsLoaded()) << c.name;
    EXPECT_EQ(count(*ad, "temp=''"), 1) << c.name;
  }
}

TEST_F(frmPopQTest, HeaderLineOnlyWhenNotShown) {
  // Empty stores still give a header line, because nothing had shown the window.
  form->RefreshNotifier();
  EXPECT_EQ(lines(), std::vector<std::string>{header()});
  open(learnedRule("a/1", "s", "Block"), "");
  form->RefreshNotifier();
  EXPECT_EQ(lines(), (std::vector<std::string>{"09:00:00 AM PopUp Block\ta/1\ts", header()}));
}

// --- Placement ------------------------------------------------------------------------------------

TEST_F(frmPopQTest, DefaultPlaceFollowsTheTaskBar) {
  // Rects are {left, top, width, height}. Centred means 5445 * 2 + 4470 = 15360, and the corner
  // left 10890 is 15360 - 4470. A bar 15 thicker moves the window up 225, from 10575 to 10350.
  // Edge 2 with size 60 moves it 900 left of the corner: 10890 - 60 * 15 = 9990.
  struct Case {
    int edge, size;
    Rect expected;
  } cases[] = {
      {3, 30, {5445, 10575, 4470, 495}},                                      // over the task bar, centred
      {3, 45, {5445, 10350, 4470, 495}},  {2, 60, {9990, 11025, 4470, 495}},  // just left of the task bar
      {0, 40, {10890, 11025, 4470, 495}},                                     // the bottom right corner
      {1, 40, {10890, 11025, 4470, 495}},
  };
  // The close between cases makes the next IsVisisble place the window afresh.
  for (const Case& c : cases) {
    desk.windows().setTaskbar(c.edge, c.size);
    form->IsVisisble(true);
    EXPECT_EQ(form->View()->bounds(), c.expected) << c.edge << " " << c.size;
    form->CloseNotifier();
  }
}

// A saved place is used as read, except that the height is raised to 375. A top whose bottom goes
// past 11520 (11026 + 495) is pulled up to 10575. A left past 15360 or further left than minus the
// width falls back to 5445 while the top is kept; exactly minus the width, -4470, is still
// allowed. Unreadable values give the default place.
TEST_F(frmPopQTest, SavedPlaceIsKeptWhileOnScreen) {
  struct Case {
    const char *top, *left, *width, *height;
    Rect expected;
  } cases[] = {
      {"3000", "2000", "6000", "900", {2000, 3000, 6000, 900}},
      {"3000", "2000", "6000", "200", {2000, 3000, 6000, 375}},     // too low: 375
      {"11026", "2000", "4470", "495", {2000, 10575, 4470, 495}},   // reaches below the screen
      {"11025", "15361", "4470", "495", {5445, 11025, 4470, 495}},  // beyond the right edge
      {"11025", "-4471", "4470", "495", {5445, 11025, 4470, 495}},  // further left than its width
      {"11025", "-4470", "4470", "495", {-4470, 11025, 4470, 495}},
      {"x", "y", "", "495", {5445, 10575, 4470, 495}},  // unreadable: the defaults
  };
  for (const Case& c : cases) {
    host.settings = {
        {"frmPopQ_top", c.top}, {"frmPopQ_left", c.left}, {"frmPopQ_width", c.width}, {"frmPopQ_height", c.height}};
    form->IsVisisble(true);
    EXPECT_EQ(form->View()->bounds(), c.expected) << c.top << " " << c.left << " " << c.height;
    form->CloseNotifier();
  }
}

TEST_F(frmPopQTest, SavePositionWritesOnlyAChange) {
  form->IsVisisble(true);
  // Writes the four values in the order left, top, width, height; the first save after showing
  // always counts as a change.
  EXPECT_TRUE(form->SavePosition());
  EXPECT_EQ(host.writes, (std::vector<std::string>{"frmPopQ_left=5445", "frmPopQ_top=10575", "frmPopQ_width=4470",
                                                   "frmPopQ_height=495"}));
  // Nothing moved since the last save, so nothing is written and false comes back.
  EXPECT_FALSE(form->SavePosition());
  // A user resize while shown writes the settings itself, so the following explicit save finds no
  // change.
  view().userResize(6000, 900);  // a resize while shown saves by itself
  EXPECT_EQ(host.settings["frmPopQ_width"], "6000");
  EXPECT_FALSE(form->SavePosition());
}

TEST_F(frmPopQTest, LayoutKeepsTheSmallestSizeAndShowsTheLabelsOnlyDuringProgress) {
  form->IsVisisble(true);
  // A resize below the smallest size is clamped to kMinWidth by kMinHeight, which the progress
  // layout below measures as 2550 by 375.
  view().userResize(100, 100);
  EXPECT_EQ(form->View()->bounds().width, frmPopQ::kMinWidth);
  EXPECT_EQ(form->View()->bounds().height, frmPopQ::kMinHeight);
  EXPECT_FALSE(form->View()->labelVisible(NotifierLabel::Status));
  form->BeginProgress("Cleaning cookies...");
  auto* v = form->View();
  EXPECT_TRUE(v->labelVisible(NotifierLabel::Status));
  EXPECT_TRUE(v->labelVisible(NotifierLabel::Counter));
  // During progress the list sits below a status strip of kStatusHeight, and the counter takes the
  // right kCounterWidth of that strip.
  EXPECT_EQ(v->listBounds(), (Rect{0, frmPopQ::kStatusHeight, 2550, 375 - frmPopQ::kStatusHeight}));
  EXPECT_EQ(v->labelBounds(NotifierLabel::Status), (Rect{0, 0, 2550 - frmPopQ::kCounterWidth, frmPopQ::kStatusHeight}));
  EXPECT_EQ(v->labelBounds(NotifierLabel::Counter).left, 2550 - frmPopQ::kCounterWidth);
}

// --- Fading ---------------------------------------------------------------------------------------

TEST_F(frmPopQTest, TheFadeClosesTheWindowAfterItsSteps) {
  // Steps are the seconds divided by three, truncated toward zero: 4 gives 1, 1 gives 0 and -9
  // gives -3. Unreadable text gives 10, as 30 does. A count below 1 still closes the window on the
  // first tick.
  struct Case {
    const char* seconds;
    int steps;  // as computed
    int ticksToClose;
  } cases[] = {{"30", 10, 10}, {"4", 1, 1}, {"45", 15, 15}, {"1", 0, 1}, {"0", 0, 1}, {"-9", -3, 1}, {"abc", 10, 10}};
  for (const Case& c : cases) {
    host.settings["frmPopQ_CloseSeconds"] = c.seconds;
    form->RefreshNotifier();
    EXPECT_EQ(form->FadeSteps(), c.steps) << c.seconds;
    // One tick short of the count the window must still be shown; the next tick must unload it.
    advance(std::int64_t{frmPopQ::kTimer1Interval} * (c.ticksToClose - 1));
    EXPECT_TRUE(form->IsShown()) << c.seconds;
    advance(frmPopQ::kTimer1Interval);
    EXPECT_FALSE(form->IsLoaded()) << c.seconds;
  }
}

TEST_F(frmPopQTest, FadeLevelsFallEachTickAndARefreshRestoresFullOpacity) {
  form->RefreshNotifier();
  platform::WindowHandle h = form->getHWND();
  // 0 means no opacity was ever set on the window; only the first tick sets one.
  EXPECT_EQ(p.windows.opacity(h), 0);  // plainly opaque
  advance(3000);
  // Each 3000 ms tick lowers the level, from 255 to 230 and then to 204.
  EXPECT_EQ(p.windows.opacity(h), 230);
  advance(3000);
  EXPECT_EQ(p.windows.opacity(h), 204);
  // A refresh sets the full level of 255 explicitly and restarts the fade from there, so the next
  // tick gives 230 again.
  form->RefreshNotifier();
  EXPECT_EQ(form->Transparency(), 255);
  EXPECT_EQ(p.windows.opacity(h), 255);
  advance(3000);
  EXPECT_EQ(p.windows.opacity(h), 230);
}

// With auto-close on and nothing to list, the form counts as shown and runs its fade while the
// window stays invisible; 30000 ms is enough for the default fade to unload it.
TEST_F(frmPopQTest, AnEmptyListWithAutoCloseIsNeverDisplayedButCloses) {
  form->IsVisisble(true);
  platform::WindowHandle h = form->getHWND();
  EXPECT_FALSE(p.windows.isVisible(h));
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(form->Timer1Running());
  advance(30000);
  EXPECT_FALSE(form->IsLoaded());
}

TEST_F(frmPopQTest, WithoutAutoCloseAnEmptyListShowsTheHeaderAndStays) {
  // With auto-close off the empty window shows the header on top, starts no fade timer and is
  // still there two minutes later.
  host.settings["frmPopQ_AutoClose"] = "False";
  form->IsVisisble(true);
  EXPECT_TRUE(p.windows.isVisible(form->getHWND()));
  EXPECT_TRUE(p.windows.isTopmost(form->getHWND()));
  EXPECT_EQ(lines(), std::vector<std::string>{header()});
  EXPECT_FALSE(form->Timer1Running());
  advance(120000);
  EXPECT_TRUE(form->IsShown());
}

TEST_F(frmPopQTest, NoCloseWhileAProgressDisplayRuns) {
  form->RefreshNotifier();
  // Beginning a progress display stops the fade timer.
  form->BeginProgress("Cleaning cookies...");
  EXPECT_FALSE(form->Timer1Running());
  // Restarting the fade during the progress display (the user checks auto-close again) lets it
  // run down; its last tick leaves the window to the progress instead of closing it.
  form->StartAutoClose();
  ASSERT_TRUE(form->Timer1Running());
  // Sixty seconds outlast any fade; the last tick leaves the window open instead of starting a
  // close.
  advance(60000);
  EXPECT_TRUE(form->IsShown());
  EXPECT_FALSE(form->IsClosing());
  form->EndProgress(false);
  EXPECT_TRUE(form->IsShown());
}

// --- Progress display -----------------------------------------------------------------------------

TEST_F(frmPopQTest, BeginProgressWithTheCleaningNotifierOffChangesOnlyTheFlagAndCountdown) {
  // With the cleaning notifier off, BeginProgress clears pauseRequest and sets the countdown to
  // "1" for the Temp Folder message and to "0" for anything else, without loading the form.
  state.showCleaning = false;
  struct Case {
    const char* message;
    const char* countdown;
  } cases[] = {{"Cleaning Temp Folder, please wait...", "1"}, {"Cleaning cookies...", "0"}, {"", "0"}};
  for (const Case& c : cases) {
    // The countdown and pause request are reset each pass so that every case starts alike.
    host.countdown = "1";
    state.pauseRequest = true;
    form->BeginProgress(c.message);
    EXPECT_FALSE(state.pauseRequest) << c.message;
    EXPECT_EQ(host.countdown, c.countdown) << c.message;
    EXPECT_FALSE(form->IsLoaded()) << c.message;
  }
}

TEST_F(frmPopQTest, BeginProgressShowsStatusCounterAndPauseLine) {
  state.cleanedItems = 7;
  form->BeginProgress("Cleaning cookies...");
  auto* v = form->View();
  EXPECT_EQ(v->labelText(NotifierLabel::Status), "Cleaning cookies...");
  EXPECT_EQ(v->labelBack(NotifierLabel::Status), (platform::Colour{192, 255, 192}));
  EXPECT_EQ(v->labelText(NotifierLabel::Counter), "7");
  EXPECT_EQ(lines(), std::vector<std::string>{frmPopQ::kPauseLine});
  // The counter refresh timer copies cleanedItems into the counter label; advancing 10 ms is
  // enough for it to show 12.
  EXPECT_TRUE(form->CounterRefreshRunning());
  // The progress window is visible but not topmost, unlike the window shown when auto-close is
  // off.
  EXPECT_FALSE(p.windows.isTopmost(form->getHWND()));
  EXPECT_TRUE(p.windows.isVisible(form->getHWND()));
  state.cleanedItems = 12;
  advance(10);
  EXPECT_EQ(v->labelText(NotifierLabel::Counter), "12");
  // A second begin while one runs changes nothing but the flag and countdown.
  form->BeginProgress("Other");
  EXPECT_EQ(v->labelText(NotifierLabel::Status), "Cleaning cookies...");
}

TEST_F(frmPopQTest, EmptyMessageUsesTheCleaningTextInTitleBarColours) {
  form->BeginProgress("");
  auto* v = form->View();
  EXPECT_EQ(v->labelText(NotifierLabel::Status), frmPopQ::kCleaningText);
  EXPECT_EQ(v->labelBack(NotifierLabel::Status), v->activeTitleBack());
  EXPECT_EQ(v->labelTextColour(NotifierLabel::Status), v->activeTitleText());
}

// The refresh before the progress display is what lets a completed run keep the window: it shows
// the completed text and the header, resets the countdown and restarts the fade.
TEST_F(frmPopQTest, EndProgressCompletedOnAWindowShownBefore) {
  form->RefreshNotifier();
  form->BeginProgress("Cleaning cookies...");
  form->EndProgress(false);
  auto* v = form->View();
  EXPECT_EQ(v->labelText(NotifierLabel::Status), frmPopQ::kCompletedText);
  EXPECT_EQ(lines(), std::vector<std::string>{header()});
  EXPECT_FALSE(form->CounterRefreshRunning());
  EXPECT_EQ(v->labelBack(NotifierLabel::Counter), v->activeTitleBack());
  EXPECT_EQ(host.countdown, "0");
  EXPECT_TRUE(form->Timer1Running());
  advance(30000);
  EXPECT_FALSE(form->IsLoaded());
}

TEST_F(frmPopQTest, EndProgressPausedKeepsTheRunToResume) {
  form->BeginProgress("Cleaning cookies...");
  // A paused end keeps the status text as resumeItemText and leaves the countdown at "1" with the
  // idle timer on, ready to resume.
  form->EndProgress(true);
  EXPECT_EQ(form->View()->labelText(NotifierLabel::Status), frmPopQ::kPausedText);
  EXPECT_EQ(lines(), std::vector<std::string>{frmPopQ::kStartLine});
  EXPECT_EQ(state.resumeItemText, "Cleaning cookies...");
  EXPECT_EQ(host.countdown, "1");
  EXPECT_TRUE(host.idleTimer);
}

TEST_F(frmPopQTest, EndProgressClosesWhenNothingWasShownOrTheProtectionIsOff) {
  // Nothing had shown the window, so the end unloads it at once.
  form->EndProgress(false);
  EXPECT_FALSE(form->IsLoaded());
  form->RefreshNotifier();
  form->BeginProgress("Cleaning cookies...");
  // Even on a window shown before, switching the protection off makes the end unload it.
  state.enabled = false;
  form->EndProgress(false);
  EXPECT_FALSE(form->IsLoaded());
}

TEST_F(frmPopQTest, PressesOnThePauseLineToggleTheScheduledCleaning) {
  form->BeginProgress("Cleaning cookies...");
  // A press on the pause line toggles the pause whatever the button: here the left button pauses
  // and the right button resumes.
  view().pressLine(0, platform::kButtonLeft, 0);
  EXPECT_TRUE(state.pauseRequest);
  EXPECT_EQ(lines(), std::vector<std::string>{frmPopQ::kStartLine});
  EXPECT_EQ(host.countdown, "1");
  view().pressLine(0, platform::kButtonRight, 0);
  EXPECT_FALSE(state.pauseRequest);
  EXPECT_EQ(lines(), std::vector<std::string>{frmPopQ::kPauseLine});
  EXPECT_EQ(form->View()->labelText(NotifierLabel::Status), "Cleaning cookies...");
  // Resuming sets the countdown to "6" with an idle interval of 1 and puts the original status
  // text back.
  EXPECT_EQ(host.countdown, "6");
  EXPECT_EQ(host.idleInterval, 1);
  EXPECT_TRUE(host.idleTimer);
}

TEST_F(frmPopQTest, AStatusLineThatOffersToCancelStopsTheCookieCleaning) {
  state.crunchCookies = true;
  form->BeginProgress("Cleaning cookies... click to Cancel");
  // Any reduced transparency is dropped by the cancel: the window returns to plain opaque, 0.
  form->Transparency(100);
  view().pressStatus(platform::kButtonLeft, 0);
  EXPECT_TRUE(state.pauseRequest);
  EXPECT_FALSE(state.crunchCookies);
  EXPECT_EQ(form->View()->labelText(NotifierLabel::Status), frmPopQ::kCancellingText);
  EXPECT_EQ(p.windows.opacity(form->getHWND()), 0);
  // Any other status line passes the press on to the list: here the pause line.
  form->SetPauseState(false);
  form->ShowStatus("Cleaning cookies...");
  view().pressStatus(platform::kButtonLeft, 0);
  EXPECT_EQ(lines(), std::vector<std::string>{frmPopQ::kStartLine});
}

// --- Closing --------------------------------------------------------------------------------------

TEST_F(frmPopQTest, ClosingDiscardsEverythingAndTheNextUseStartsAfresh) {
  state.cleanedItems = 5;
  form->RefreshNotifier();
  form->SavePosition();
  platform::WindowHandle h = form->getHWND();
  // The close comes through the window system, as a user's would, and takes effect once the
  // pending messages are pumped.
  p.windows.postClose(h);
  desk.loop().pumpPending();
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(p.windows.exists(h));
  // Closing zeroes the shared cleaned-items count and stops the fade timer.
  EXPECT_EQ(state.cleanedItems, 0);
  EXPECT_FALSE(form->Timer1Running());
  form->IsVisisble(true);
  // Reopening starts with no saved geometry, so the first save counts as a change again.
  EXPECT_TRUE(form->SavePosition());  // the saved geometry went with the window
}

TEST_F(frmPopQTest, CloseNotifierOnlyClosesAShownWindow) {
  // SetPauseState loads the form without showing it, and CloseNotifier then leaves it loaded.
  form->SetPauseState(true);  // loads without showing
  form->CloseNotifier();
  EXPECT_TRUE(form->IsLoaded());
  form->IsVisisble(true);
  // Hiding a shown form unloads it.
  form->IsVisisble(false);
  EXPECT_FALSE(form->IsLoaded());
}

}  // namespace
}  // namespace vornex::notifier
