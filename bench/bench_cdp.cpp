// The real browser (headless Chromium on a loopback page of about 1 MB and 10,000 elements):
// building the mirror of the page against the browser's own document fetch alone (the baseline),
// an edit made through the tree until the page shows it, and the time from a paused document
// request reaching the program to the program's answer (a cancel) being on its way, both for a
// navigation a plain sink cancels and for a page's pop-up that the whole program, running around
// the page, cancels by its own decision. Skipped when Chromium is not installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "BigPage.h"
#include "RatioReporter.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/cdp/CdpHeadlessPlatform.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PrivateTempFolder.h"
#include "shell/Program.h"
#include "support/LoopbackServer.h"

namespace {

using namespace vornex;

constexpr const char* kChromium = "/usr/bin/chromium";

struct Rig {
  posix::PosixClock clock;
  posix::PosixLoop loop{clock};
  testsupport::LoopbackServer server;
  std::filesystem::path profile = std::filesystem::path(posix::privateTempFolder("vornex-cdp-bench-"));
  std::unique_ptr<cdp::CdpBrowsers> browsers;
  std::shared_ptr<cdp::CdpBrowser> page;
  std::vector<double> answers;  // ms from a paused request to its answer
  std::vector<double> edits;    // ms from an edit through the tree until the page shows it

  Rig() {
    cdp::CdpBrowsers::Options o;
    o.launch.program = kChromium;
    o.launch.profileFolder = profile.string();
    o.launch.headless = true;
    browsers = std::make_unique<cdp::CdpBrowsers>(loop, o);
    browsers->onRequestAnswered = [this](double ms, const std::string&, bool) { answers.push_back(ms); };
    server.page("/big.html", bench::bigPage());
    auto h = browsers->open(server.url("/big.html"));
    waitFor([&] { return (page = browsers->find(h)) != nullptr && page->readyState() == platform::kComplete; }, 60000);
  }
  ~Rig() {
    page.reset();
    browsers.reset();
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
  }
  bool waitFor(const std::function<bool()>& cond, int ms) {
    auto until = clock.tickMs() + ms;
    while (clock.tickMs() < until) {
      if (cond()) return true;
      loop.sleepPumping(1);
    }
    return cond();
  }
};

// Made by the first benchmark that needs it.
Rig* rigMade = nullptr;

Rig* rig() {
  static Rig* r = rigMade = access(kChromium, X_OK) == 0 ? new Rig() : nullptr;
  return r && r->page ? r : nullptr;
}

void BM_BrowserDocumentFetch(benchmark::State& state) {
  auto* r = rig();
  if (!r) return state.SkipWithError("Chromium is not installed");
  auto& c = r->browsers->connection();
  for (auto _ : state) {
    auto doc = c.call("DOM.getDocument", {{"depth", -1}, {"pierce", true}}, r->page->session(), 60000);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_BrowserDocumentFetch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MirrorWholePage(benchmark::State& state) {
  auto* r = rig();
  if (!r) return state.SkipWithError("Chromium is not installed");
  auto& m = r->page->mirror();
  for (auto _ : state) {
    m.markDirty(r->page->session());
    m.refresh();
  }
  state.counters["elements"] = static_cast<double>(r->page->document()->all().size());
}
BENCHMARK(BM_MirrorWholePage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditRoundTrip(benchmark::State& state) {
  auto* r = rig();
  if (!r) return state.SkipWithError("Chromium is not installed");
  auto el = r->page->document()->getElementById("layer500");
  if (!el) return state.SkipWithError("the page has no layer500");
  auto& c = r->browsers->connection();
  int n = 0;
  for (auto _ : state) {
    std::string v = std::to_string(++n);
    auto started = std::chrono::steady_clock::now();
    el->setAttribute("data-n", v);
    // The next command's reply comes after the edit was made in the page.
    auto back =
        c.call("Runtime.evaluate",
               {{"expression", "document.getElementById('layer500').getAttribute('data-n')"}, {"returnByValue", true}},
               r->page->session());
    if (!back || (*back)["result"].value("value", "") != v) {
      state.SkipWithError("the edit did not reach the page");
      break;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    r->edits.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(BM_EditRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Canceller : platform::IWebBrowserEvents {
  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override { a.cancel = true; }
};

void BM_CancelAnswer(benchmark::State& state) {
  auto* r = rig();
  if (!r) return state.SkipWithError("Chromium is not installed");
  Canceller sink;
  auto link = r->page->connect(sink);
  r->answers.clear();
  int n = 0;
  for (auto _ : state) {
    std::size_t before = r->answers.size();
    r->page->navigate2(r->server.url("/away" + std::to_string(++n) + ".html"), "", "", "", "");
    if (!r->waitFor([&] { return r->answers.size() > before; }, 10000)) {
      state.SkipWithError("no request was paused");
      break;
    }
    state.SetIterationTime(r->answers.back() / 1000.0);
  }
  if (!r->answers.empty()) state.counters["median_ms"] = median(r->answers);
}
BENCHMARK(BM_CancelAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole program around a page: its tracker gives the window its handler, whose pop-up decision
// (the element under the event, the classifier, the ad-control decision learning a rule, the
// notifier's refresh) answers the paused request of the pop-up the page opens as it loads.
struct ProgramRig {
  std::filesystem::path work = std::filesystem::path(posix::privateTempFolder("vornex-cdp-bench-program-"));
  testsupport::LoopbackServer server;
  std::unique_ptr<cdp::CdpHeadlessPlatform> machine;
  std::unique_ptr<shell::Program> program;
  platform::WindowHandle window = 0;
  std::vector<double> popupAnswers;  // ms from the pop-up's paused request to its answer
  bool allCancelled = true;

  ProgramRig() {
    std::filesystem::create_directories(work / "data");
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    cdp::CdpBrowsers::Options o;
    o.launch.program = kChromium;
    o.launch.profileFolder = (work / "browser").string();
    o.launch.headless = true;
    machine = std::make_unique<cdp::CdpHeadlessPlatform>(
        posix::PosixRegistry::filesUnder((work / "config").string(), (work / "machine").string()), o, nullptr);
    machine->browsers().onRequestAnswered = [this](double ms, const std::string& url, bool cancelled) {
      if (url.find("/popup.html") == std::string::npos) return;
      popupAnswers.push_back(ms);
      allCancelled = allCancelled && cancelled;
    };
    server.page("/opener.html",
                "<html><body onload=\"window.open('/popup.html', 'ad', 'width=300,height=200')\">"
                "<p>A page with a pop-up</p></body></html>");
    server.page("/popup.html", "<html><body>An advertisement</body></html>");
    platform::Platform& p = machine->platform();
    program = std::make_unique<shell::Program>(p, "");
    program->shell().Main();
    // The first tick of the program's event timer attaches its tracker.
    p.loop.sleepPumping(300);
    window = machine->browsers().open(server.url("/opener.html?0"));
    waitFor([&] { return !popupAnswers.empty(); }, 60000);
  }
  ~ProgramRig() {
    // In the resident program's order; the browser after the program that watches it, and before
    // the folder it lives in.
    program.reset();
    machine.reset();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
  bool waitFor(const std::function<bool()>& cond, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (cond()) return true;
      machine->loop().sleepPumping(1);
    }
    return cond();
  }
};

// Made by the first benchmark that needs it.
ProgramRig* programRigMade = nullptr;

ProgramRig* programRig() {
  static ProgramRig* r = programRigMade = access(kChromium, X_OK) == 0 ? new ProgramRig() : nullptr;
  return r && !r->popupAnswers.empty() ? r : nullptr;
}

void BM_PopupCancelByTheProgram(benchmark::State& state) {
  auto* r = programRig();
  if (!r) return state.SkipWithError("Chromium is not installed, or the program blocked no pop-up");
  auto page = r->machine->browsers().find(r->window);
  if (!page) return state.SkipWithError("the page's window is gone");
  r->popupAnswers.clear();
  int n = 0;
  for (auto _ : state) {
    std::size_t before = r->popupAnswers.size();
    page->navigate2(r->server.url("/opener.html?" + std::to_string(++n)), "", "", "", "");
    if (!r->waitFor([&] { return r->popupAnswers.size() > before; }, 10000)) {
      state.SkipWithError("the page's pop-up asked for nothing");
      break;
    }
    state.SetIterationTime(r->popupAnswers.back() / 1000.0);
  }
  if (!r->allCancelled) state.SkipWithError("a pop-up was let through");
}
BENCHMARK(BM_PopupCancelByTheProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

using vornex::bench::printRatio;
using vornex::bench::RatioReporter;

int main(int argc, char** argv) {
  std::printf("page: %zu bytes\n", vornex::bench::bigPage().size());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter, "BM_MirrorWholePage/iterations:10", "BM_BrowserDocumentFetch/iterations:10",
             "(target: within 1.5)");
  // Each figure is the median of every measurement of the run.
  if (auto* r = rigMade) {
    if (!r->edits.empty())
      std::printf("edit round trip (an edit through the tree until the page shows it): median %.3f ms over %zu\n",
                  median(r->edits), r->edits.size());
    if (!r->answers.empty())
      std::printf(
          "answer to a cancel decision (paused request to answer sent): median %.3f ms over %zu "
          "(target: within 5 ms)\n",
          median(r->answers), r->answers.size());
  }
  if (auto* r = programRigMade; r && !r->popupAnswers.empty())
    std::printf(
        "answer to a pop-up cancelled by the program's own decision: median %.3f ms over %zu "
        "(target: within 5 ms)\n",
        median(r->popupAnswers), r->popupAnswers.size());
  benchmark::Shutdown();
  delete rigMade;
  delete programRigMade;
  return 0;
}
