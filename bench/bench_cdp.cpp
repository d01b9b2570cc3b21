// The real browser (headless Chromium on a loopback page of about 1 MB and 10,000 elements):
// building the mirror of the page against the browser's own document fetch alone (the baseline),
// an edit made through the tree until the page shows it, and the time from a paused document
// request reaching the program to the program's answer (a cancel) being on its way. Skipped when
// Chromium is not installed.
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
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLoop.h"
#include "platform/posix/PrivateTempFolder.h"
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
    browsers->onRequestAnswered = [this](double ms) { answers.push_back(ms); };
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

Rig* rig() {
  static Rig* r = access(kChromium, X_OK) == 0 ? new Rig() : nullptr;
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
  if (auto* r = rig()) {
    // Each figure is the median of every measurement of the run.
    if (!r->edits.empty())
      std::printf("edit round trip (an edit through the tree until the page shows it): median %.3f ms over %zu\n",
                  median(r->edits), r->edits.size());
    if (!r->answers.empty())
      std::printf(
          "answer to a cancel decision (paused request to answer sent): median %.3f ms over %zu "
          "(target: within 5 ms)\n",
          median(r->answers), r->answers.size());
  }
  benchmark::Shutdown();
  delete rig();
  return 0;
}
