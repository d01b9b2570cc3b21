// The browser utilities: launching the browser, the notice to open browser windows, temporary
// file names, the browser's settings and the configuration font.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "browser/basIE_Utilities.h"
#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/Window.h"
#include "platform/sim/SimDesktop.h"

using namespace vornex;
using namespace vornex::browser;

namespace {

// Reads a value as text and answers "(missing)" when readValue returns nothing, so a test can tell
// a value that is absent from one that is present but empty.
std::string get(platform::IRegistry& reg, platform::RegRoot root, const std::string& key, const std::string& name) {
  auto v = reg.readValue(root, key, name);
  return v ? v->text : "(missing)";
}

// Creates the key before writing, so a value can go under a key that does not exist yet. A failing
// ASSERT_TRUE here returns from this void helper only; the calling test goes on, with the failure
// recorded.
void set(platform::IRegistry& reg, platform::RegRoot root, const std::string& key, const std::string& name,
         const std::string& value) {
  ASSERT_TRUE(reg.createKey(root, key));
  ASSERT_TRUE(reg.writeValue(root, key, name, {platform::RegType::String, value, 0}));
}

// Each test gets a fresh simulated desktop, a process named "vornex" whose platform the utilities
// run on, and an empty AppState.
class IEUtilitiesTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  // Members are built in declaration order, so desk exists before program and registry are bound
  // to its objects; moving desk below them would use it before it is built.
  sim::SimProcess& program = desk.createProcess("vornex");
  platform::IRegistry& registry = desk.registry();
  state::AppState state;
  int clicksAsked = 0;
  // The click callback counts each time it is asked and answers whether the primary button was
  // pressed since the previous call. That call consumes the press, so asking twice would answer
  // false the second time.
  IEUtilities ie{program.platform(), state, [this] {
                   ++clicksAsked;
                   return desk.input().primaryButtonPressedSinceLastCall();
                 }};

  // Pumps the loop after opening so the browser's registration and window exist before the test
  // looks at them.
  std::shared_ptr<sim::SimBrowser> openBrowser(const std::string& url) {
    auto b = desk.browsers().open(url);
    desk.loop().pumpPending();
    return b;
  }
  const std::string& transcript() { return desk.transcript().text(); }
};

}  // namespace

// The address holds a space, an ampersand and quotes, and must reach the browser unchanged, as a
// single argument.
TEST_F(IEUtilitiesTest, OpenURLStartsTheDefaultBrowserWithTheAddressAsOneArgument) {
  desk.input().pressPrimaryButton();
  OpenURL(ie, "http://www.example.com/a b?x=1&y=\"2\"");
  desk.loop().pumpPending();
  // OpenURL asks the click callback exactly once, and that call uses up the press made above.
  EXPECT_EQ(clicksAsked, 1);
  EXPECT_FALSE(desk.input().primaryButtonPressedSinceLastCall());  // the pending click was consumed
  // launchedBrowserPid records the process id of the browser that was started; 0 means nothing was
  // started.
  ASSERT_NE(state.launchedBrowserPid, 0);
  ASSERT_EQ(desk.browsers().windows().size(), 1u);
  auto b = desk.browsers().windows()[0];
  EXPECT_EQ(b->pid(), state.launchedBrowserPid);
  EXPECT_EQ(b->locationURL(), "http://www.example.com/a b?x=1&y=\"2\"");
  // The launched browser's window is found from the top of the window list.
  auto top = program.platform().windows.topLevelWindows().front();
  // The search starts at the front of the z-order, so the browser's window is found whatever other
  // windows lie in front of it.
  EXPECT_EQ(FindProcessWindow(ie, state.launchedBrowserPid, top), b->hwnd());
}

// With the password dialog open, OpenURL still asks for the click once, which consumes it, but it
// launches no browser.
TEST_F(IEUtilitiesTest, OpenURLWhileThePasswordDialogIsOpenStartsNothing) {
  state.loginDialogOpen = true;
  desk.input().pressPrimaryButton();
  OpenURL(ie, "http://www.example.com/");
  desk.loop().pumpPending();
  EXPECT_EQ(clicksAsked, 1);
  EXPECT_FALSE(desk.input().primaryButtonPressedSinceLastCall());
  EXPECT_EQ(state.launchedBrowserPid, 0);
  EXPECT_TRUE(desk.browsers().windows().empty());
}

TEST_F(IEUtilitiesTest, LaunchProcessWithoutADefaultBrowserFails) {
  desk.defaultBrowser = "";
  std::int32_t code = 0;
  // In these checks a code of 32 or below goes with failure and a code above 32 with success.
  EXPECT_EQ(DefaultBrowserPath(ie, code), "");
  EXPECT_LE(code, 32);
  // Seeding 7 shows that a failed launch leaves the recorded pid untouched instead of clearing it.
  state.launchedBrowserPid = 7;
  EXPECT_FALSE(LaunchProcess(ie, "http://x/", false));
  EXPECT_EQ(state.launchedBrowserPid, 7);
  // The explicit length of 21 (16 path characters, the NUL, and 4 more) keeps everything after the
  // NUL; building from the literal alone would stop at the NUL.
  desk.defaultBrowser = std::string("/opt/web/browser\0junk", 21);
  EXPECT_EQ(DefaultBrowserPath(ie, code), "/opt/web/browser");
  EXPECT_GT(code, 32);
}

// With direct set, the command line runs as given and is not recorded as the launched browser, so
// the pid stays 0. The transcript shows the whole line quoted as one command.
TEST_F(IEUtilitiesTest, LaunchProcessDirectRunsTheCommandLine) {
  EXPECT_TRUE(LaunchProcess(ie, "/usr/bin/updater --version 1.0", true));
  EXPECT_EQ(state.launchedBrowserPid, 0);
  EXPECT_NE(transcript().find("started \"/usr/bin/updater --version 1.0\""), std::string::npos);
}

TEST_F(IEUtilitiesTest, TrimAtNullAndTempFolder) {
  struct Case {
    std::string in, out;
  };
  // TrimAtNull cuts at the first NUL: "ab\0cd" gives "ab", a leading NUL gives "", and a string
  // without a NUL comes back unchanged. The length-5 constructors keep the NUL in the input.
  const Case cases[] = {{"plain", "plain"}, {std::string("\0lead", 5), ""}, {std::string("ab\0cd", 5), "ab"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(TrimAtNull(c.in), c.out);
  // TempFolder is the sandbox's temp path with a trailing slash added.
  EXPECT_EQ(TempFolder(ie), desk.sandbox().temp() + "/");
}

// h is both input and output. When it is 0, every open browser window is told to reread its
// settings once, and h comes back as the last window told, here c, the one opened last.
TEST_F(IEUtilitiesTest, NotifyBrowsersTellsEveryWindowAndLeavesTheLastHandle) {
  auto a = openBrowser("http://a/");
  auto b = openBrowser("http://b/");
  auto c = openBrowser("http://c/");
  platform::WindowHandle h = 0;
  NotifyBrowsers(ie, h);
  EXPECT_EQ(h, c->hwnd());
  EXPECT_EQ(a->settingsReads(), 1);
  EXPECT_EQ(b->settingsReads(), 1);
  EXPECT_EQ(c->settingsReads(), 1);
  // A given window alone is told.
  h = b->hwnd();
  // A nonzero h narrows the notice to that window: only b's read count rises.
  NotifyBrowsers(ie, h);
  EXPECT_EQ(h, b->hwnd());
  EXPECT_EQ(a->settingsReads(), 1);
  EXPECT_EQ(b->settingsReads(), 2);
}

// A browser control registered with no window of its own has handle 0. The notice passes over it,
// so h ends at a, the only real window.
TEST_F(IEUtilitiesTest, NotifyBrowsersSkipsAWindowWhoseHandleCannotBeRead) {
  auto a = openBrowser("http://a/");
  // A browser control registered as a browser is in the list, but has no window of its own.
  auto& mail = desk.createProcess("mail");
  platform::WindowSpec spec;
  spec.className = "MailFrame";
  spec.visible = true;
  sim::BrowserOpenOptions o;
  o.kind = sim::BrowserKind::Control;
  o.host = mail.platform().windows.createWindow(spec);
  o.registered = true;
  auto control = desk.browsers().open("http://c/", o);
  desk.loop().pumpPending();
  // Both browsers are in the shell window list, so it is the 0 handle, not absence from the list,
  // that makes the control get skipped.
  ASSERT_EQ(desk.browsers().shellWindows()->count(), 2);
  ASSERT_EQ(control->hwnd(), 0);
  platform::WindowHandle h = 0;
  NotifyBrowsers(ie, h);
  EXPECT_EQ(h, a->hwnd());
  EXPECT_EQ(a->settingsReads(), 1);
  EXPECT_EQ(control->settingsReads(), 0);
}

// With no browsers open, nothing is told and h keeps its 0.
TEST_F(IEUtilitiesTest, NotifyBrowsersWithNoWindowLeavesZero) {
  platform::WindowHandle h = 0;
  NotifyBrowsers(ie, h);
  EXPECT_EQ(h, 0);
}

// FindProcessWindow answers the first top-level window of the given process at or after the start
// window in the list. It skips child windows and owned windows, and answers 0 for a pid of 0, a
// start of 0, or no match.
TEST_F(IEUtilitiesTest, FindProcessWindowSkipsOtherProcessesChildAndOwnedWindows) {
  auto& w = program.platform().windows;
  platform::WindowSpec top;
  top.className = "Main";
  auto mine = w.createWindow(top);
  platform::WindowSpec child;
  child.parent = mine;
  w.createWindow(child);
  // A dialog the main window owns lies in front of it.
  platform::WindowSpec owned;
  owned.className = "Dialog";
  owned.owner = mine;
  auto dialog = w.createWindow(owned);
  auto tops = w.topLevelWindows();
  // The owned dialog lies before the main window, so the search meets the dialog first and has to
  // skip it to reach mine.
  ASSERT_LT(std::find(tops.begin(), tops.end(), dialog), std::find(tops.begin(), tops.end(), mine));
  auto& other = desk.createProcess("other");
  auto theirs = other.platform().windows.createWindow(top);
  auto list = w.topLevelWindows();
  // The other process's window is newest and at the front. Starting there, the search passes it
  // and the dialog, and then reaches mine.
  ASSERT_EQ(list.front(), theirs);
  EXPECT_EQ(FindProcessWindow(ie, program.currentProcessId(), theirs), mine);
  EXPECT_EQ(FindProcessWindow(ie, other.currentProcessId(), mine), 0);  // it lies before the start
  EXPECT_EQ(FindProcessWindow(ie, 0, theirs), 0);
  EXPECT_EQ(FindProcessWindow(ie, program.currentProcessId(), 0), 0);
}

// NewTempFileName creates an empty file in the temp folder and answers its bare name. The name is
// 12 characters: the 4-character prefix, 4 characters that differ between calls, and ".tmp".
TEST_F(IEUtilitiesTest, NewTempFileNameCreatesAFreshFileEachTime) {
  std::string a = NewTempFileName(ie);
  std::string b = NewTempFileName(ie);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  for (const auto& n : {a, b}) {
    EXPECT_TRUE(text::startsWith(n, "~qdx")) << n;
    EXPECT_TRUE(text::endsWith(n, ".tmp")) << n;
    EXPECT_EQ(n.size(), 12u);
    EXPECT_TRUE(std::filesystem::is_regular_file(desk.sandbox().temp() + "/" + n));
    EXPECT_EQ(std::filesystem::file_size(desk.sandbox().temp() + "/" + n), 0u);
  }
  // The transcript logs the creation relative to $TEMP rather than as the full path.
  EXPECT_NE(transcript().find("file: created $TEMP/" + a), std::string::npos);
}

TEST_F(IEUtilitiesTest, NewTempFileNameFailsWhenTheTempFolderCannotBeWritten) {
  // Removing the temp folder makes file creation fail, and the name comes back empty instead of
  // naming a file that does not exist.
  std::filesystem::remove_all(desk.sandbox().temp());
  EXPECT_EQ(NewTempFileName(ie), "");
}

TEST_F(IEUtilitiesTest, VersionAndWindowTitle) {
  // The simulated desktop has the browser installed.
  EXPECT_EQ(IEVersion(ie), "6.0.2900.2180");
  set(registry, platform::RegRoot::LocalMachine, kIEKey, "Version", "7.0.5730.13");
  // IEVersion reads "Version" under kIEKey in LocalMachine, and answers "" once that value is
  // deleted.
  EXPECT_EQ(IEVersion(ie), "7.0.5730.13");
  ASSERT_TRUE(registry.deleteValue(platform::RegRoot::LocalMachine, kIEKey, "Version"));
  EXPECT_EQ(IEVersion(ie), "");
  EXPECT_EQ(IEWindowTitle(ie), "microsoft internet explorer");
  set(registry, platform::RegRoot::CurrentUser, kIEMainKey, "Window Title", "My Browser");
  // The title is read from "Window Title" under kIEMainKey for the current user and returned
  // lower-cased, so "My Browser" comes back as "my browser".
  EXPECT_EQ(IEWindowTitle(ie), "my browser");
}

TEST_F(IEUtilitiesTest, StartPage) {
  EXPECT_EQ(GetStartPage(ie), "");
  // The start page is empty on a fresh desktop; SetStartPage reports success and GetStartPage
  // reads the new value back.
  EXPECT_TRUE(SetStartPage(ie, "http://home/"));
  EXPECT_EQ(GetStartPage(ie), "http://home/");
}

TEST_F(IEUtilitiesTest, PlayAnimationsAndErrorDialogNotifyTheWindows) {
  auto b = openBrowser("http://a/");
  EXPECT_EQ(GetPlayAnimations(ie), "yes");
  platform::WindowHandle h = 0;
  // SetPlayAnimations writes the setting and then notifies the windows as NotifyBrowsers does, so
  // h comes back as the browser's handle and its read count rises to 1.
  SetPlayAnimations(ie, "no", h);
  EXPECT_EQ(GetPlayAnimations(ie), "no");
  EXPECT_EQ(h, b->hwnd());
  EXPECT_EQ(b->settingsReads(), 1);
  // h now holds b's handle, so this notice goes to b alone after "Error Dlg Displayed On Every
  // Error" is written.
  SetErrorDialog(ie, "no", h);
  EXPECT_EQ(get(registry, platform::RegRoot::CurrentUser, kIEMainKey, "Error Dlg Displayed On Every Error"), "no");
  EXPECT_EQ(b->settingsReads(), 2);
}

TEST_F(IEUtilitiesTest, ScriptDebuggerSetting) {
  struct Case {
    const char* disable;    // "Disable Script Debugger", nullptr: missing
    const char* disableIE;  // "DisableScriptDebuggerIE", nullptr: missing
    const char* expected;
  };
  // The debugger counts as disabled ("yes") only when both values are "yes"; every other pairing,
  // missing values included, answers "no".
  const Case cases[] = {
      {nullptr, nullptr, "no"}, {"no", "yes", "no"}, {"yes", nullptr, "no"}, {"yes", "yes", "yes"}, {"yes", "no", "no"},
  };
  for (const auto& c : cases) {
    // Deleting the key first makes each case start with both values missing, so nothing written by
    // the previous case leaks in.
    registry.deleteKey(platform::RegRoot::CurrentUser, kIEMainKey);
    if (c.disable) set(registry, platform::RegRoot::CurrentUser, kIEMainKey, "Disable Script Debugger", c.disable);
    if (c.disableIE) set(registry, platform::RegRoot::CurrentUser, kIEMainKey, "DisableScriptDebuggerIE", c.disableIE);
    EXPECT_EQ(GetScriptDebugger(ie), c.expected)
        << (c.disable ? c.disable : "-") << "/" << (c.disableIE ? c.disableIE : "-");
  }
  platform::WindowHandle h = 0;
  // Setting writes the same answer to both values, which is what the getter needs to read "yes"
  // back.
  SetScriptDebugger(ie, "yes", h);
  EXPECT_EQ(get(registry, platform::RegRoot::CurrentUser, kIEMainKey, "Disable Script Debugger"), "yes");
  EXPECT_EQ(get(registry, platform::RegRoot::CurrentUser, kIEMainKey, "DisableScriptDebuggerIE"), "yes");
  EXPECT_EQ(GetScriptDebugger(ie), "yes");
}

TEST(ScaleConfigFont, FontFollowsTheWindowSize) {
  struct Case {
    int availWidth, windowWidth, screenWidth;
    const char* expected;
  };
  // The cases bear out this formula: percent = 100 + availWidth×100/720 −
  // screenWidth×100/windowWidth, rounded half to even and raised to at least 80. For example,
  // 1024, 12000 and 15360 give 100 + 142.2 − 128 = 114.2, shown as "114%".
  const Case cases[] = {
      {720, 5000, 15000, "80%"},     // 100 + 100 - 300, raised to 80
      {1440, 10000, 10000, "200%"},  // 100 + 200 - 100
      {1024, 12000, 15360, "114%"},  // 100 + 142 - 128
      // Halves go to the even neighbour.
      {1098, 10000, 10000, "152%"},  // 100 + 152.5 - 100
      {1026, 10000, 10000, "142%"},  // 100 + 142.5 - 100
      {720, 200, 201, "100%"},       // 100 + 100 - 100.5
      {720, 200, 203, "98%"},        // 100 + 100 - 101.5
  };
  for (const auto& c : cases) {
    // A new document for each case keeps an earlier case's font size from carrying over.
    auto doc = dom::Document::fromHtml("<body><div id=x></div></body>", "res://config/index.htm");
    // ScaleConfigFont gets the available width through the document's window, so the window must
    // hold the document and stay alive during the call.
    auto win = std::make_shared<dom::Window>();
    win->setDocument(doc);
    win->setScreenAvailWidth(c.availWidth);
    ScaleConfigFont(doc->body(), c.windowWidth, c.screenWidth);
    EXPECT_EQ(doc->body()->style()->fontSize(), c.expected) << c.availWidth << " " << c.windowWidth;
  }
}

TEST(ScaleConfigFont, ScalesTheShownPageAndLetsItsScrollContainerResize) {
  auto index = dom::Document::fromHtml(
      "<body style=\"font-size:80%\"><iframe id=showpage src=page.htm></iframe></body>", "res://config/index.htm");
  auto win = std::make_shared<dom::Window>();
  win->setDocument(index);
  win->setScreenAvailWidth(720);
  auto frame = std::make_shared<dom::Window>("showpage");
  auto shown = dom::Document::fromHtml(
      "<body><div id=ScrollContainer></div><script>scrollcontainer.Resizing = function(){};</script></body>",
      "res://config/page.htm");
  frame->setDocument(shown);
  // Linking the frame window as the content window of the iframe "showpage" is how the index page
  // reaches the shown page.
  std::static_pointer_cast<dom::Node>(index->getElementById("showpage"))->setContentWindow(frame);
  std::vector<std::string> calls;
  // The handler records each script method call as "id.method" and reports it as handled.
  shown->setScriptMethodHandler([&](dom::Node& e, const std::string& m, const std::vector<std::string>&) {
    calls.push_back(e.id() + "." + m);
    return true;
  });
  // These widths work out to 80%. The index body already has that size, so its style text is left
  // exactly as written, while the shown page is scaled and its scroll container is told to resize.
  ScaleConfigFont(index->body(), 5000, 15000);
  EXPECT_EQ(index->body()->getAttribute("style", 2), "FONT-SIZE: 80%");  // already right: left as it was
  EXPECT_EQ(shown->body()->style()->fontSize(), "80%");
  EXPECT_EQ(calls, (std::vector<std::string>{"ScrollContainer.Resizing"}));
  // No element, or a window of no width, changes nothing.
  ScaleConfigFont(nullptr, 5000, 15000);
  ScaleConfigFont(index->body(), 0, 15000);
  // The count stays at 1, showing that neither the null element nor the zero window width reached
  // the shown page.
  EXPECT_EQ(calls.size(), 1u);
}
