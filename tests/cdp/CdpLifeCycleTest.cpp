// A window's life cycle from the browser's page events as they can arrive, without a browser:
// a document that the browser had ready tells of its stop before its commit, and still completes;
// a navigation that stops without committing completes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cdp/CdpBrowser.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"

using namespace vornex;
using cdp::Json;

namespace {

// Records each event as one short line, so a case checks the whole order of events in a single
// comparison.
struct Sink : platform::IWebBrowserEvents {
  std::vector<std::string> log;
  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override { log.push_back("BN2 " + a.url); }
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>&, const std::string& url) override {
    log.push_back("NC2 " + url);
  }
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>&, const std::string& url) override {
    log.push_back("DC " + url);
  }
  void DownloadComplete() override { log.push_back("DLC"); }
};

TEST(CdpLifeCycleTest, APageCompletesWhateverTheOrderOfItsStopAndCommit) {
  // Every event names this frame id, the same one the browser is created with below.
  const std::string frame = "F1";
  auto started = [&] { return Json{{"frameId", frame}}; };
  auto stopped = [&] { return Json{{"frameId", frame}}; };
  // Each navigation carries its own loader id; the cancelled-then-loaded case uses "L2" and a
  // second URL so its completion can't be mistaken for the first.
  auto navigated = [&](const std::string& url, const std::string& loader) {
    return Json{{"frame", {{"id", frame}, {"url", url}, {"loaderId", loader}}}};
  };
  struct Step {
    const char* method;
    Json params;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> log;
    platform::ReadyState state;
  };
  // Once a load has both committed and stopped, in either order, the log is navigate complete,
  // download complete, document complete; a stop with no commit since the last start adds nothing.
  const Case cases[] = {
      {"a plain load",
       {{"Page.frameStartedLoading", started()},
        {"Page.frameNavigated", navigated("http://a/", "L1")},
        {"Page.frameStoppedLoading", stopped()}},
       {"NC2 http://a/", "DLC", "DC http://a/"},
       platform::kComplete},
      {"a page brought back: its stop first",
       {{"Page.frameStartedLoading", started()},
        {"Page.frameStoppedLoading", stopped()},
        {"Page.frameNavigated", navigated("http://a/", "L1")}},
       {"NC2 http://a/", "DLC", "DC http://a/"},
       platform::kComplete},
      {"a cancelled navigation, then a plain load",
       {{"Page.frameStartedLoading", started()},
        {"Page.frameStoppedLoading", stopped()},
        {"Page.frameStartedLoading", started()},
        {"Page.frameNavigated", navigated("http://b/", "L2")},
        {"Page.frameStoppedLoading", stopped()}},
       {"NC2 http://b/", "DLC", "DC http://b/"},
       platform::kComplete},
      {"a plain load still loading",
       {{"Page.frameStartedLoading", started()}, {"Page.frameNavigated", navigated("http://a/", "L1")}},
       {"NC2 http://a/"},
       platform::kLoading},
      {"a cancelled navigation alone",
       {{"Page.frameStartedLoading", started()}, {"Page.frameStoppedLoading", stopped()}},
       {},
       platform::kUninitialized},
  };
  posix::PosixClock clock;
  posix::PosixLoop loop(clock);
  // The program path does not exist, so no browser is started; the browsers object only lends its
  // connection to each window made below.
  cdp::CdpBrowsers::Options o;
  o.launch.program = "/nonexistent/chromium";
  cdp::CdpBrowsers browsers(loop, o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh browser for each case, so no state from an earlier case carries over.
    auto b = std::make_shared<cdp::CdpBrowser>(browsers, browsers.connection(), frame, 0x1234);
    Sink sink;
    // The returned link is held until the end of the case, while the events are fed in.
    auto link = b->connect(sink);
    // Events go straight to handleEvent on the browser's own session, in the order the case lists
    // them.
    for (const Step& s : c.steps) b->handleEvent(b->session(), s.method, s.params);
    EXPECT_EQ(sink.log, c.log);
    EXPECT_EQ(b->readyState(), c.state);
    // busy is true exactly when the state is loading: false both when complete and when nothing
    // ever committed.
    EXPECT_EQ(b->busy(), c.state == platform::kLoading);
  }
}

}  // namespace
