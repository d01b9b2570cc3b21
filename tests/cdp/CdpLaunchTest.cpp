// Starting the real browser: the command line it gets (a pipe and no port, a profile of its own,
// the program's decision over the browser's own pop-up blocker, the sandbox kept unless running as
// root), and a browser that can't be started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/cdp/CdpBrowsers.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PrivateTempFolder.h"

using namespace vornex;

namespace {

// True only when some argument equals this string exactly, so a switch that carries a value must
// be given with that value, as in "--user-data-dir=...".
bool has(const std::vector<std::string>& args, const std::string& a) {
  return std::find(args.begin(), args.end(), a) != args.end();
}

// All four combinations of headless and root are tried, so each switch is shown to follow only its
// own input: the sandbox switch only root, the headless switch only headless, and the rest
// neither.
TEST(CdpLaunchTest, TheBrowsersCommandLine) {
  struct Case {
    bool headless;
    bool root;
  };
  for (auto c : {Case{true, true}, Case{true, false}, Case{false, false}, Case{false, true}}) {
    // The trace names the combination, so a failure inside the loop says which of the four cases
    // broke.
    SCOPED_TRACE(std::string(c.headless ? "headless" : "shown") + (c.root ? " as root" : " as a user"));
    cdp::LaunchOptions o;
    // The folder holds a blank, which has to reach the browser inside one argument rather than
    // split into two.
    o.profileFolder = "/home/jo/.local/share/Ad Vornex/browser";
    o.headless = c.headless;
    auto args = cdp::chromiumArguments(o, c.root);
    EXPECT_TRUE(has(args, "--remote-debugging-pipe"));
    EXPECT_TRUE(has(args, "--user-data-dir=/home/jo/.local/share/Ad Vornex/browser"));
    EXPECT_TRUE(has(args, "--disable-popup-blocking"));
    EXPECT_EQ(has(args, "--no-sandbox"), c.root);
    EXPECT_EQ(has(args, "--headless=new"), c.headless);
    // Nothing is shown without a request the program decided on.
    EXPECT_TRUE(has(args, "--disable-back-forward-cache"));
    EXPECT_TRUE(has(args, "--disable-features=Prerender2,Prerender2FallbackPrefetchSpecRules"));
    // No argument may even begin with the port switch, whatever value follows it; rfind at
    // position 0 is a prefix test.
    EXPECT_TRUE(std::none_of(args.begin(), args.end(),
                             [](const std::string& a) { return a.rfind("--remote-debugging-port", 0) == 0; }));
  }
}

// A program path that does not exist: open must fail without throwing, and every other part of the
// browsers object must still answer as if no browser ran.
TEST(CdpLaunchTest, ABrowserThatCantBeStartedOpensNoWindow) {
  posix::PosixClock clock;
  posix::PosixLoop loop(clock);
  cdp::CdpBrowsers::Options o;
  o.launch.program = "/nonexistent/chromium";
  o.launch.profileFolder = ::testing::TempDir() + "vornex-no-browser";
  cdp::CdpBrowsers browsers(loop, o);
  // A handle of 0 means no window was opened; the reason is kept in lastError.
  EXPECT_EQ(browsers.open("http://127.0.0.1/"), 0);
  EXPECT_NE(browsers.lastError().find("not installed"), std::string::npos) << browsers.lastError();
  EXPECT_FALSE(browsers.running());
  // The shell windows collection is there even without a browser, and it is empty.
  auto shell = browsers.shellWindows();
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->count(), 0);
  // With no browser the internet object answers with nothing: no cache entries, no cookie, and a
  // cache clear that reports false.
  EXPECT_TRUE(browsers.internet().cacheEntries("").empty());
  EXPECT_FALSE(browsers.internet().getCookie("http://a.com/", ""));
  EXPECT_FALSE(browsers.internet().clearCache());
}

}  // namespace

// versionNumberIn picks the dotted number out of the browser's version answer, skipping words or a
// blank before it and text after it; a lone number like "9" or text with no number gives an empty
// string.
TEST(CdpLaunchTest, TheVersionNumberInTheBrowsersAnswer) {
  struct Case {
    const char* text;
    const char* version;
  } cases[] = {
      {"Chromium 156.0.8078.129 built on Debian GNU/Linux 12 (bookworm)\n", "156.0.8078.129"},
      {"Google Chrome 120.0.6099.71 \n", "120.0.6099.71"},
      {" 156.0.8078.129", "156.0.8078.129"},
      {"Chromium2 9 built", ""},
      {"no version here", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vornex::cdp::versionNumberIn(c.text), c.version) << c.text;
}

// browserVersion reads the profile's "Last Version" note; a missing note and one that names no
// version both fall back to kOldestWatchableVersion.
TEST(CdpLaunchTest, TheVersionComesFromTheProfile) {
  // A private folder for this run, so no note from another run can be read.
  std::filesystem::path dir = std::filesystem::path(posix::privateTempFolder("vornex-version-"));
  std::filesystem::create_directories(dir);
  vornex::cdp::LaunchOptions o;
  o.profileFolder = dir.string();
  EXPECT_EQ(vornex::cdp::browserVersion(o), vornex::cdp::kOldestWatchableVersion) << "a browser that never ran here";
  std::ofstream(dir / "Last Version") << "156.0.8078.129";
  EXPECT_EQ(vornex::cdp::browserVersion(o), "156.0.8078.129");
  // Opening the stream empties the file, so "garbage" replaces the version written before rather
  // than following it.
  std::ofstream(dir / "Last Version") << "garbage";
  EXPECT_EQ(vornex::cdp::browserVersion(o), vornex::cdp::kOldestWatchableVersion) << "a note that names no version";
  std::filesystem::remove_all(dir);
}

// The browser's "preload pages" setting is off in its profile before it starts; what else the
// browser keeps there stays, and a settings file that can't be read is not touched.
TEST(CdpLaunchTest, PreloadingIsTurnedOffInTheProfile) {
  // Each case gives the Preferences file before the call, whether turnOffPreloading reports that
  // it turned preloading off, and the file's content afterwards.
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no settings file yet
    bool turnedOff;
    std::string after;  // the file afterwards, as JSON; empty: as it was
  };
  const Case cases[] = {
      {"a new profile", std::nullopt, true, R"({"net":{"network_prediction_options":2}})"},
      {"the browser's own settings kept",
       R"({"browser":{"window_placement":{"left":4}},"net":{"network_prediction_options":0,"other":1}})", true,
       R"({"browser":{"window_placement":{"left":4}},"net":{"network_prediction_options":2,"other":1}})"},
      {"a setting of another type", R"({"net":{"network_prediction_options":"x"}})", true,
       R"({"net":{"network_prediction_options":2}})"},
      {"net not an object", R"({"net":7})", true, R"({"net":{"network_prediction_options":2}})"},
      {"an unreadable file", "{not json", false, ""},
      {"not an object", "[1,2]", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so the file one case leaves never becomes the next case's
    // file before.
    std::filesystem::path dir = std::filesystem::path(posix::privateTempFolder("vornex-prefs-"));
    // The settings live in the profile's Default subfolder, created here only when the case has a
    // file before the call.
    std::filesystem::path file = dir / "Default" / "Preferences";
    if (c.before) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << *c.before;
    }
    // For the new profile nothing exists yet, so the call itself has to create the Default folder
    // and the file.
    EXPECT_EQ(vornex::cdp::turnOffPreloading(dir.string()), c.turnedOff);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty "after" means the file must be byte for byte what was written: a file that is
    // refused is not rewritten at all, not even in its layout.
    if (c.after.empty()) EXPECT_EQ(text, *c.before);
    else EXPECT_EQ(vornex::cdp::Json::parse(text, nullptr, false), vornex::cdp::Json::parse(c.after));
    // No side file by this name may be left behind, whether the file was rewritten or refused.
    EXPECT_FALSE(std::filesystem::exists(dir / "Default" / "Preferences.vornex-new"));
    std::filesystem::remove_all(dir);
  }
}
