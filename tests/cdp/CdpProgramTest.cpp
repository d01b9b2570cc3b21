// The whole program around the real browser, on the headless machine with Chromium: what the
// program's tracker sees of the browser's windows must hold while other windows come and go.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "notifier/frmPopQ.h"
#include "platform/cdp/CdpHeadlessPlatform.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PrivateTempFolder.h"
#include "shell/NotifierLink.h"
#include "shell/SettingsLink.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"
#include "support/LoopbackServer.h"

using namespace vornex;

namespace {

// A fixed path: each test is skipped when no executable file is there.
constexpr const char* kChromium = "/usr/bin/chromium";

// The program as vornex-browse runs it: its settings and documents in a folder of the test.
class CdpProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped in SetUp the body doesn't run, but TearDown still does and finds program_ null and
    // work_ empty, so it does nothing.
    if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "Chromium is not installed at " << kChromium;
    work_ = std::filesystem::path(posix::privateTempFolder("vornex-cdp-program-"));
    ASSERT_FALSE(work_.empty());
    std::filesystem::create_directories(work_ / "data");
    std::filesystem::create_directories(work_ / "config");
    // The program finds its data and settings through these variables, pointed into the work
    // folder so a run never reads or writes the user's own files.
    setenv("XDG_DATA_HOME", (work_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work_ / "config").c_str(), 1);
    cdp::CdpBrowsers::Options o;
    o.launch.program = kChromium;
    o.launch.profileFolder = (work_ / "browser").string();
    o.launch.headless = true;
    o.user = "Tester";
    // The registry is kept as files under the work folder's config and machine folders.
    machine_ = std::make_unique<cdp::CdpHeadlessPlatform>(
        posix::PosixRegistry::filesUnder((work_ / "config").string(), (work_ / "machine").string()), o, nullptr);
    platform::Platform& p = machine_->platform();
    // The order matters: the notifier needs the program's state and its link, and Connect must
    // hand all parts over before Main runs.
    program_ = std::make_unique<shell::basMain>(p, "");
    notifierLink_ = std::make_unique<shell::NotifierLink>(*program_);
    notifier_ = std::make_unique<notifier::frmPopQ>(p, program_->State(), *notifierLink_);
    settings_ = std::make_unique<shell::SettingsLink>(*program_);
    shell::ProgramParts parts;
    parts.notifier = notifier_.get();
    parts.settings = settings_.get();
    program_->Connect(parts);
    program_->Main();
    // A program that ended during Main leaves nothing to test.
    ASSERT_FALSE(program_->Ended());
    // The program's first tick attaches its tracker.
    p.loop.sleepPumping(300);
  }
  // The main window is closed by a posted message, then the machine runs so the close is handled,
  // and only then are the browsers shut down.
  void TearDown() override {
    if (program_) {
      platform::Platform& p = machine_->platform();
      if (shell::frmMM* main = program_->MainWindow()) p.windows.postClose(main->hWnd());
      machine_->run();
      machine_->browsers().shutdown();
    }
    // Released in reverse of creation: settings and notifier before the link and the program they
    // were given, the machine last.
    settings_.reset();
    notifier_.reset();
    notifierLink_.reset();
    program_.reset();
    machine_.reset();
    std::error_code ec;
    if (!work_.empty()) std::filesystem::remove_all(work_, ec);
  }

  // Polls every 10 ms while pumping the loop, so browser events keep being handled during the
  // wait; one last check after the deadline catches a condition that came true in the final pump.
  bool waitFor(const std::function<bool()>& cond, int ms = 8000) {
    auto& p = machine_->platform();
    auto until = p.clock.tickMs() + ms;
    while (p.clock.tickMs() < until) {
      if (cond()) return true;
      p.loop.sleepPumping(10);
    }
    return cond();
  }
  // Opens a window on url and waits until its page completed.
  std::shared_ptr<cdp::CdpBrowser> open(const std::string& url) {
    // A handle of 0 means the window could not be opened; lastError says why.
    auto h = machine_->browsers().open(url);
    EXPECT_NE(h, 0) << machine_->browsers().lastError();
    std::shared_ptr<cdp::CdpBrowser> b;
    EXPECT_TRUE(waitFor([&] {
      // find may give nothing until the browser has the window, and the URL test keeps an earlier
      // page of the same window from counting.
      b = machine_->browsers().find(h);
      return b && b->readyState() == platform::kComplete && b->locationURL() == url;
    }));
    return b;
  }

  testsupport::LoopbackServer server_;
  std::filesystem::path work_;
  std::unique_ptr<cdp::CdpHeadlessPlatform> machine_;
  std::unique_ptr<shell::basMain> program_;
  std::unique_ptr<shell::NotifierLink> notifierLink_;
  std::unique_ptr<notifier::frmPopQ> notifier_;
  std::unique_ptr<shell::SettingsLink> settings_;
};

// Two tracked windows; one closes; the other must still be watched and must still stop its page's
// pop-up.
TEST_F(CdpProgramTest, ClosingOneWindowLeavesTheOthersWatched) {
  server_.page("/one.html", "<html><body>one</body></html>");
  server_.page("/two.html", "<html><body>two</body></html>");
  server_.page("/opener.html", "<html><body onload=\"window.open('/popup.html')\">opener</body></html>");
  server_.page("/popup.html", "<html><body>an advertisement</body></html>");
  auto one = open(server_.url("/one.html"));
  auto two = open(server_.url("/two.html"));
  ASSERT_TRUE(one && two);
  auto& windows = machine_->platform().windows;
  // Both windows show up in the platform's window list with the class name the tracker looks for.
  for (auto h : {one->hwnd(), two->hwnd()}) {
    EXPECT_TRUE(windows.exists(h));
    EXPECT_EQ(windows.className(h), "IEFrame");
  }
  platform::WindowHandle first = one->hwnd();
  // quit closes only this window; the wait ends once the browsers object holds one window.
  one->quit();
  ASSERT_TRUE(waitFor([&] { return machine_->browsers().windows().size() == 1; }));
  // A further 300 ms of pumping so the window list catches up with the close.
  machine_->platform().loop.sleepPumping(300);
  EXPECT_FALSE(windows.exists(first));
  // A closed handle has no class name left.
  EXPECT_EQ(windows.className(first), "");
  // The window left open still has its handler: its page's own pop-up is cancelled before its
  // request is made.
  two->navigate2(server_.url("/opener.html"), "", "", "", "");
  ASSERT_TRUE(waitFor([&] { return two->locationURL() == server_.url("/opener.html") && two->readyState() == 4; }));
  machine_->platform().loop.sleepPumping(1000);
  // The pop-up page was never asked of the server, so it was stopped before its request was made.
  EXPECT_FALSE(server_.requested("/popup.html"));
  // The pop-up added no window either.
  EXPECT_EQ(machine_->browsers().windows().size(), 1u);
}

}  // namespace
