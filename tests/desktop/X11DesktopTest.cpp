// The X11 services against a real X server: key and button state as another program (xdotool)
// makes it, and other programs' windows as the server lists them.
#include "platform/qt/X11Desktop.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/Xvfb.h"

using namespace vornex;
using vornex::testing::eventually;

class X11DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<vornex::testing::Xvfb>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    if (server_->display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    x_ = std::make_unique<qt::X11Desktop>(server_->display());
    ASSERT_TRUE(x_->connected());
    x_->drain();
    x_->latched() = {};
  }
  int xdotool(const std::string& args) { return server_->run("xdotool " + args); }
  // Lets the server's events reach the connection and be latched.
  qt::X11Desktop::Presses settle() {
    eventually([&] {
      x_->drain();
      return x_->latched().any;
    });
    return x_->latched();
  }

  static std::unique_ptr<vornex::testing::Xvfb> server_;
  std::unique_ptr<qt::X11Desktop> x_;
};
std::unique_ptr<vornex::testing::Xvfb> X11DesktopTest::server_;

TEST_F(X11DesktopTest, SeesTheQuickDisableKeysWhileTheyAreHeld) {
  EXPECT_FALSE(x_->ctrlDown());
  ASSERT_EQ(xdotool("keydown Control_L"), 0);
  EXPECT_TRUE(eventually([&] { return x_->ctrlDown(); }));
  EXPECT_FALSE(x_->shiftDown());
  ASSERT_EQ(xdotool("keydown Shift_R"), 0);
  EXPECT_TRUE(eventually([&] { return x_->shiftDown(); }));
  xdotool("keyup Shift_R keyup Control_L");
  EXPECT_TRUE(eventually([&] { return !x_->ctrlDown() && !x_->shiftDown(); }));
}

TEST_F(X11DesktopTest, LatchesPressesThatAreAlreadyOver) {
  struct Case {
    const char* keys;
    bool ctrl, returnOrUnassigned, tabOrReturn, button;
  } cases[] = {
      {"key Control_L", true, false, false, false}, {"key Return", false, true, true, false},
      {"key Tab", false, false, true, false},       {"key a", false, false, false, false},
      {"click 1", false, false, false, true},       {"click 3", false, false, false, false},
  };
  for (const Case& c : cases) {
    x_->latched() = {};
    ASSERT_EQ(xdotool(c.keys), 0) << c.keys;
    qt::X11Desktop::Presses p = settle();
    EXPECT_TRUE(p.any) << c.keys;
    EXPECT_EQ(p.ctrl, c.ctrl) << c.keys;
    EXPECT_EQ(p.returnOrUnassigned, c.returnOrUnassigned) << c.keys;
    EXPECT_EQ(p.tabOrReturn, c.tabOrReturn) << c.keys;
    EXPECT_EQ(p.primaryButton, c.button) << c.keys;
  }
}

TEST_F(X11DesktopTest, FindsAnotherProgramsWindowAndChangesItsOpacity) {
  EXPECT_EQ(x_->screen(), (platform::Rect{0, 0, 1024, 768}));
  // No window manager: the work area is the whole screen and there is no panel.
  EXPECT_EQ(x_->workArea(), x_->screen());
  server_->run("xmessage -name probe -title 'Probe Window' -geometry 300x100+40+50 hello &");
  platform::WindowHandle probe = 0;
  ASSERT_TRUE(eventually([&] {
    for (platform::WindowHandle w : x_->clientWindows())
      if (x_->title(w) == "Probe Window") probe = w;
    return probe != 0;
  }));
  EXPECT_EQ(x_->className(probe), "Xmessage");
  EXPECT_TRUE(x_->isViewable(probe));
  // The client area, inside the window's border.
  EXPECT_NEAR(x_->geometry(probe).left, 40, 2);
  EXPECT_EQ(x_->geometry(probe).width, 300);
  EXPECT_EQ(x_->opacity(probe), 0);
  EXPECT_TRUE(x_->setOpacity(probe, 128));
  EXPECT_EQ(x_->opacity(probe), 128);
  EXPECT_TRUE(x_->setOpacity(probe, 0));
  EXPECT_EQ(x_->opacity(probe), 0);
  EXPECT_TRUE(x_->setTitle(probe, "Renamed"));
  EXPECT_EQ(x_->title(probe), "Renamed");
  EXPECT_TRUE(x_->setOpacity(probe, 255));
  EXPECT_EQ(x_->opacity(probe), 255);
  EXPECT_TRUE(x_->unmap(probe));
  EXPECT_TRUE(eventually([&] { return !x_->isViewable(probe); }));
  // A window the program hid is still its to find, show and close.
  EXPECT_TRUE(x_->isClient(probe));
  EXPECT_TRUE(x_->map(probe));
  EXPECT_TRUE(eventually([&] { return x_->isViewable(probe); }));
  // Without a window manager the close request goes to the window itself.
  EXPECT_TRUE(x_->close(probe));
  EXPECT_TRUE(eventually([&] { return !x_->isClient(probe); }));
  server_->run("pkill -f 'xmessage -name probe'");
}
