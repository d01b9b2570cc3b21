// The watched browser's windows as the desktop answers for them: the program tracks a Chromium
// page like any browser frame window, so a window that is still open must exist, have the browser
// frame's class and the browser's process, and go when it is closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/cdp/CdpBrowser.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/qt/QtWindows.h"
#include "platform/qt/X11Desktop.h"

using namespace vornex;

namespace {

// Pumps the loop until the condition holds or ten seconds pass.
template <typename F>
bool within(platform::IMessageLoop& loop, F condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    loop.sleepPumping(50);
  }
  return condition();
}

TEST(BrowserWindowsTest, AWatchedPageIsABrowserFrameWindowUntilItCloses) {
  cdp::CdpBrowsers::Options o;
  if (!std::filesystem::exists(o.launch.program)) GTEST_SKIP() << "Chromium is not installed";
  o.launch.headless = true;
  o.launch.profileFolder = ::testing::TempDir() + "vornex-browser-windows-" + std::to_string(::getpid());
  posix::PosixClock clock;
  posix::PosixLoop loop(clock);
  cdp::CdpBrowsers browsers(loop, o);
  // No X server: only the program's own and the browser's windows are there.
  qt::X11Desktop x11(":65000");
  qt::QtWindows windows(loop, ::getpid(), x11);
  windows.watchBrowserWindows(&browsers);

  platform::WindowHandle first = browsers.open("about:blank");
  platform::WindowHandle second = browsers.open("about:blank");
  ASSERT_NE(first, 0) << browsers.lastError();
  ASSERT_NE(second, 0) << browsers.lastError();
  ASSERT_TRUE(within(loop, [&] { return browsers.find(first) && browsers.find(second); }));

  for (platform::WindowHandle w : {first, second}) {
    EXPECT_TRUE(windows.exists(w));
    EXPECT_EQ(windows.className(w), qt::QtWindows::kBrowserFrameClass);
    EXPECT_EQ(windows.processOf(w), browsers.connection().pid());
    EXPECT_NE(windows.caption(w).find("Chromium"), std::string::npos) << windows.caption(w);
    auto all = windows.topLevelWindows();
    EXPECT_NE(std::find(all.begin(), all.end(), w), all.end());
  }

  // Closing one leaves the other as it was.
  EXPECT_TRUE(windows.postClose(first));
  EXPECT_TRUE(within(loop, [&] { return !windows.exists(first); }));
  EXPECT_TRUE(windows.className(first).empty());
  EXPECT_TRUE(windows.exists(second));
  EXPECT_EQ(windows.className(second), qt::QtWindows::kBrowserFrameClass);
  std::error_code ignored;
  std::filesystem::remove_all(o.launch.profileFolder, ignored);
}

}  // namespace
