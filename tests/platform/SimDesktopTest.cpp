/*
 * These tests drive a simulated desktop through its dialogs, window manager, sandboxed folders and
 * file writes. Each test builds its own SimDesktop, so queued answers, windows and the sandbox
 * directory never carry over between tests. Results are checked twice: once through return values,
 * and once through the shared transcript text, which records each action with sandbox paths shown
 * by their $-token names. Window events such as close requests are only delivered when the desktop
 * loop is pumped, so tests pump before checking for them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {
namespace {
using platform::MsgAnswer;
using platform::MsgButtons;

// The first call uses up the only queued answer. Later calls fall back to the default picked by
// the last field: 1 gives No and 0 gives Yes, and the transcript marks the latter "(default)".
TEST(SimDialogs, TakeQueuedAnswersThenTheDefault) {
  SimDesktop desk;
  auto& d = desk.dialogs();
  d.queue({QueuedAnswer::Kind::Button, "No"});
  EXPECT_EQ(d.messageBox({"T", "Sure?", MsgButtons::YesNo, platform::MsgIcon::Question, 0}), MsgAnswer::No);
  EXPECT_EQ(d.messageBox({"T", "Sure?", MsgButtons::YesNo, platform::MsgIcon::Question, 1}), MsgAnswer::No);
  EXPECT_EQ(d.messageBox({"T", "Sure?", MsgButtons::YesNo, platform::MsgIcon::Question, 0}), MsgAnswer::Yes);
  EXPECT_NE(desk.transcript().text().find("msgbox: [T] Sure? {Yes/No} -> Yes (default)"), std::string::npos);
  EXPECT_TRUE(d.error().empty());
}

// "Retry" is not one of the Yes/No buttons, so the dialog records an error.
TEST(SimDialogs, AnswerThatDoesNotFitIsReported) {
  SimDesktop desk;
  desk.dialogs().queue({QueuedAnswer::Kind::Button, "Retry"});
  desk.dialogs().messageBox({"T", "x", MsgButtons::YesNo, platform::MsgIcon::None, 0});
  EXPECT_FALSE(desk.dialogs().error().empty());
}

// The last field masks the input. The queued text still comes back to the caller but never reaches
// the transcript.
TEST(SimDialogs, MaskedInputIsNeverWrittenToTheTranscript) {
  SimDesktop desk;
  desk.dialogs().queue({QueuedAnswer::Kind::Text, "s3cret"});
  auto got = desk.dialogs().inputBox({"Password", "Enter", "", true});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "s3cret");
  EXPECT_EQ(desk.transcript().text().find("s3cret"), std::string::npos);
  // With the queue empty, the input box returns no value.
  EXPECT_FALSE(desk.dialogs().inputBox({"Password", "Enter", "", true}).has_value());
}

// New windows go to the front of the z-order, but behind any topmost window. Passing -1 makes a
// window topmost, -2 takes that away without moving it, and 0 brings it to the front.
TEST(SimWindows, ZOrderKeepsTheTopmostBandFirst) {
  SimDesktop desk;
  auto& p = desk.createProcess("app").platform().windows;
  auto a = p.createWindow({"A", "a", 0, 0, true, {}, {}, {}, {}});
  auto b = p.createWindow({"B", "b", 0, 0, true, {}, {}, {}, {}});
  EXPECT_EQ(p.topLevelWindows(), (std::vector<platform::WindowHandle>{b, a}));
  p.setZOrder(a, -1);
  auto c = p.createWindow({"C", "c", 0, 0, true, {}, {}, {}, {}});
  EXPECT_EQ(p.topLevelWindows(), (std::vector<platform::WindowHandle>{a, c, b}));
  p.setZOrder(a, -2);
  EXPECT_FALSE(p.isTopmost(a));
  EXPECT_EQ(p.topLevelWindows().front(), a);
  p.setZOrder(b, 0);
  EXPECT_EQ(p.topLevelWindows().front(), b);
  // Placed after a topmost window, a window joins the topmost band.
  p.setZOrder(c, -1);
  p.setZOrder(a, c);
  EXPECT_TRUE(p.isTopmost(a));
  EXPECT_EQ(p.topLevelWindows(), (std::vector<platform::WindowHandle>{c, a, b}));
}

// Only a window with a close handler survives postClose, and its handler runs on the next pump.
// The plain window is destroyed on that same pump.
TEST(SimWindows, CloseRequestGoesToTheOwnerOnTheNextPump) {
  SimDesktop desk;
  auto& proc = desk.createProcess("app");
  int closes = 0;
  platform::WindowSpec spec{"Main", "main", 0, 0, false, {}, [&] { ++closes; }, {}, {}};
  auto w = proc.platform().windows.createWindow(spec);
  auto plain = proc.platform().windows.createWindow({"Other", "o", 0, 0, true, {}, {}, {}, {}});
  proc.platform().windows.postClose(w);
  proc.platform().windows.postClose(plain);
  EXPECT_EQ(closes, 0);
  desk.loop().pumpPending();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(proc.platform().windows.exists(w));
  EXPECT_FALSE(proc.platform().windows.exists(plain));
}

// setForeground also makes the window active. Destroying the focused window leaves no active
// window, while the foreground stays where it was.
TEST(SimWindows, TheKeyboardFocusFollowsTheForegroundUnlessMovedWithoutRaising) {
  SimDesktop desk;
  auto& w = desk.createProcess("app").platform().windows;
  auto a = w.createWindow({"A", "a", 0, 0, true, {}, {}, {}, {}});
  auto b = w.createWindow({"B", "b", 0, 0, true, {}, {}, {}, {}});
  ASSERT_TRUE(w.setForeground(a));
  EXPECT_EQ(w.activeWindow(), a);
  // The focus moves to b; a stays in front.
  ASSERT_TRUE(desk.windows().setFocus(b));
  EXPECT_EQ(w.foreground(), a);
  EXPECT_EQ(w.activeWindow(), b);
  EXPECT_EQ(w.topLevelWindows().front(), a);
  w.destroyWindow(b);
  EXPECT_EQ(w.activeWindow(), 0);
  EXPECT_EQ(w.foreground(), a);
}

// A window given a parent is left out of topLevelWindows, and sendText reaches its text handler.
// Ending the process destroys both the parent and the child.
TEST(SimWindows, ChildWindowsGoWithTheirParentAndProcess) {
  SimDesktop desk;
  auto& proc = desk.createProcess("app");
  auto& w = proc.platform().windows;
  auto main = w.createWindow({"Main", "m", 0, 0, false, {}, {}, {}, {}});
  std::string got;
  auto box = w.createWindow({"Edit", "", 0, main, false, {}, {}, [&](const std::string& t) { got = t; }, {}});
  EXPECT_EQ(w.topLevelWindows().size(), 1u);
  EXPECT_TRUE(w.sendText(box, "hello"));
  EXPECT_EQ(got, "hello");
  proc.exitProcess(0);
  EXPECT_FALSE(w.exists(box));
  EXPECT_FALSE(w.exists(main));
}

// The inner scope destroys the desktop before the last check, which shows that the sandbox root is
// deleted along with it.
TEST(Sandbox, FoldersStayInsideAndAreRemoved) {
  std::string root;
  {
    SimDesktop desk;
    root = desk.sandbox().root();
    auto& f = desk.folders();
    for (int id : {7, 24, 28, 35}) EXPECT_EQ(f.specialFolder(id).rfind(root, 0), 0u) << id;
    EXPECT_EQ(f.tempFolder().rfind(root, 0), 0u);
    EXPECT_EQ(f.tempFolder().back(), '/');
    // display turns a resolved path back into its $-token form.
    EXPECT_EQ(desk.sandbox().display(f.specialFolder(28) + "/Ad Vornex/x.xml"), "$APPDATA/Ad Vornex/x.xml");
    // resolve throws both for absolute paths outside the sandbox and for unknown tokens.
    EXPECT_THROW(desk.sandbox().resolve("/etc/passwd"), std::runtime_error);
    EXPECT_THROW(desk.sandbox().resolve("$NOPE/x"), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(SimFiles, WritesAreAtomicAndRecorded) {
  SimDesktop desk;
  auto& files = desk.files();
  std::string p = desk.sandbox().temp() + "/a.txt";
  ASSERT_TRUE(files.writeFileAtomically(p, "one", true));
  ASSERT_TRUE(files.writeFileAtomically(p, "two", false));
  EXPECT_EQ(files.readFile(p), "two");
  // The mode chosen at creation is kept by later writes.
  EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(desk.transcript().text().find("file: wrote $TEMP/a.txt"), std::string::npos);
  // No temporary file is left beside it.
  int n = 0;
  // This counts every entry in the temp folder, so it relies on a fresh desktop's temp folder
  // holding nothing but a.txt.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(desk.sandbox().temp())) ++n;
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace vornex::sim

namespace vornex::sim {
namespace {
// ".." is checked after the path is joined: a path may step out and back in, as "$TEMP/../tmp/x"
// does, but any path that ends above the root throws. That includes "a/../../b". A relative path
// is taken from the root, so "." is the root itself.
TEST(Sandbox, DotDotCannotLeaveTheSandbox) {
  SimDesktop desk;
  const auto& b = desk.sandbox();
  for (const char* bad : {"../x", "$TEMP/../../..", "$TEMP/../../../etc/hostname", "..", "a/../../b"})
    EXPECT_THROW(b.resolve(bad), std::runtime_error) << bad;
  EXPECT_EQ(b.resolve("$TEMP/../tmp/x"), b.temp() + "/x");
  EXPECT_EQ(b.resolve("."), b.root());
}
}  // namespace
}  // namespace vornex::sim
