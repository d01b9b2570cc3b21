// The whole page walk of a loaded page, every detector on: the walk a completed page gets
// (ProcessDocument: Flash, images with web bugs and floating layers, scripts, definition-list
// layers) and the ad-network check of its download, on a generated page of about 1 MB with
// 10,000 elements: text, tables, images (the page's own, web bugs, counters still arriving),
// Flash EMBEDs and OBJECTs, floating DIV layers and scripts with timers. Twice: with the default
// rules (next to no rule list), and with 1,000 user and 300 learned ad rules, so that every
// candidate's decision walks a long list. The baseline is parsing the same page into its tree.
// Target: the walk costs at most a quarter of the parse.
#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>

#include "RatioReporter.h"
#include "browser/clsIEBrowser.h"
#include "doubles/BrowserHost.h"
#include "platform/dom/Document.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace {
using namespace vornex;

// Every run parses and walks the page at this address, and PageBrowser reports it as the location.
// Its host is also the site of twenty of the long list's user rules, so some rules match the
// page's own site.
constexpr const char* kUrl = "http://www.news.example/index.html";

// About 1 MB and 10,000 elements, in blocks of about 15.
std::string MakePage() {
  // The head and the script tag below are written before the loop starts counting, so they do not
  // count toward the 10,000 elements.
  std::string html = "<html><head><title>News</title><meta http-equiv=refresh content=\"60\"></head><body>\n";
  html += "<script src=\"http://ads.pointroll.com/pr.js\"></script>\n";
  int elements = 0;
  // The loop stops once the count reaches 10,000, so the last block can overshoot by up to one
  // block's worth of elements.
  for (int i = 0; elements < 10000; ++i) {
    // The block number goes into each src, href, id and function name, which keeps every generated
    // address and name distinct within the page.
    std::string n = std::to_string(i);
    // Only the text added after this offset is scanned below, so counting stays linear in the page
    // size instead of rescanning the whole page for every block.
    std::size_t blockStart = html.size();
    html += "<div class=story><h2>Headline number " + n + " of the day</h2>";
    html +=
        "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
        "aliquip ex ea commodo consequat. <b>Duis aute</b> irure dolor in <a href=\"story" +
        n +
        ".html\">reprehenderit</a> in voluptate velit esse cillum dolore eu fugiat nulla pariatur. Excepteur "
        "sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt mollit anim id est laborum.</p>";
    html +=
        "<p>Sed ut perspiciatis unde omnis iste natus error sit voluptatem accusantium doloremque laudantium, "
        "totam rem aperiam, eaque ipsa quae ab illo inventore veritatis et quasi architecto beatae vitae dicta "
        "sunt explicabo. Nemo enim ipsam voluptatem quia voluptas sit aspernatur aut odit aut fugit, sed quia "
        "consequuntur magni dolores eos qui ratione voluptatem sequi nesciunt. Neque porro quisquam est, qui "
        "dolorem ipsum quia dolor sit amet, consectetur, adipisci velit, sed quia non numquam eius modi tempora "
        "incidunt ut labore et dolore magnam aliquam quaerat voluptatem. Ut enim ad minima veniam, quis nostrum "
        "exercitationem ullam corporis suscipit laboriosam, nisi ut aliquid ex ea commodi consequatur.</p>";
    html += "<table><tr><td><img src=\"/img/photo" + n + ".jpg\" width=120 height=90 alt=\"photo\"></td><td>Caption " +
            n + " with a few words</td></tr></table>";
    // Each block gets one special element, rotating on i % 10, so each of cases 0 to 5 appears in
    // a tenth of the blocks and the plain list fills the other four tenths.
    switch (i % 10) {
      case 0: html += "<img src=\"http://count.tracker.example/c.gif?page=" + n + "\" width=0 height=0>"; break;
      case 1:
        html += "<embed src=\"http://media.ads.example/b" + n +
                ".swf\" type=\"application/x-shockwave-flash\" width=468 height=60>";
        break;
      case 2:
        // This movie's address is given in a PARAM child, not in a src attribute as the EMBED case
        // does.
        html +=
            "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=300 height=250>"
            "<param name=movie value=\"http://media.ads.example/t" +
            n + ".swf\"><param name=quality value=high></object>";
        break;
      case 3:
        // This case writes two absolutely placed layers: a hidden 200x200 one and a 50x50 one
        // whose image has an onload handler. For i = 13 the first is at left 23px, top 33px and
        // the second at left 43px, top 53px.
        html += "<div id=float" + n + " style=\"position:absolute;left:" + std::to_string(10 + i % 500) +
                "px;top:" + std::to_string(20 + i % 300) +
                "px;width:200px;height:200px;visibility:hidden\">"
                "<img src=\"/ads/f" +
                n + ".gif\"></div>";
        html += "<div id=layer" + n + " style=\"position:absolute;left:" + std::to_string(30 + i % 500) +
                "px;top:" + std::to_string(40 + i % 300) + "px;width:50px;height:50px\"><img src=\"/ads/l" + n +
                ".gif\" onload=\"fly(" + n + ")\"></div>";
        break;
      case 4:
        html += "<script>var delay" + n + " = 5000; function rotate" + n + "() { setTimeout('rotate" + n +
                "()', delay" + n + "); }</script>";
        break;
      case 5: html += "<dl><dd><a href=\"#\" onclick=\"menu=0\">menu entry " + n + "</a></dd></dl>"; break;
      default: html += "<ul><li>One</li><li>Two</li><li>Three <i>and</i> four</li></ul>"; break;
    }
    html += "</div>\n";
    // Every start tag is an element; the parser adds a TBODY to the table.
    for (std::size_t k = blockStart; k + 1 < html.size(); ++k)
      if (html[k] == '<' && std::isalpha(static_cast<unsigned char>(html[k + 1]))) ++elements;
    // For example, a block with i % 10 == 6 has 16 start tags: div, h2, two p, b, a, table, tr,
    // two td, img, ul, three li and i. With the TBODY that makes 17.
    elements += 1;
  }
  html += "</body></html>\n";
  return html;
}

// The page lives in a function-local static, so it is built once per process, on the first call,
// and every benchmark parses the same text.
const std::string& Page() {
  static const std::string page = MakePage();
  return page;
}

// The window's browser object: it shows the page being walked.
class PageBrowser : public platform::IWebBrowser {
 public:
  // Fixture::Walk sets this before each walk, and document() hands it to the handler.
  platform::DocumentPtr doc;
  // The remaining members give fixed answers: a complete, idle, visible 800x600 window at kUrl.
  // Navigation, stop and quit do nothing, and connect returns no connection.
  std::string typeName() const override { return "IWebBrowser2"; }
  platform::DocumentPtr document() const override { return doc; }
  std::string locationURL() const override { return kUrl; }
  std::string locationName() const override { return "News"; }
  platform::ReadyState readyState() const override { return platform::kComplete; }
  bool busy() const override { return false; }
  platform::WindowHandle hwnd() const override { return 1; }
  bool visible() const override { return true; }
  void setVisible(bool) override {}
  // The status text is stored, so whatever the handler writes can be read back.
  std::string statusText() const override { return status; }
  void setStatusText(const std::string& t) override { status = t; }
  int height() const override { return 600; }
  int width() const override { return 800; }
  void navigate2(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&) override {}
  void stop() override {}
  void quit() override {}
  platform::Connection connect(platform::IWebBrowserEvents&) override { return nullptr; }
  std::string status;
};

// Builds one adcontrol record. Learned rules get "Yes" in auto_added and user rules leave it
// empty; the action is always Block, and the annoyance is "a" followed by the link.
std::string Rule(const std::string& link, const std::string& site, const std::string& type, bool learned) {
  return "\t<links><link>" + link + "</link><type>" + type + "</type><site>" + site +
         "</site><count>1</count><add_time></add_time><auto_added>" + (learned ? "Yes" : "") +
         "</auto_added><action>Block</action><all_links>0</all_links><password></password><annoyance>a" + link +
         "</annoyance><temp></temp></links>\n";
}

// Members are built in declaration order, and that order matters: process is taken from desk, and
// context is given appState, host, guard, cookies and logins, so each of these must be declared
// before what uses it.
struct Fixture {
  sim::SimDesktop desk;
  sim::SimProcess& process = desk.createProcess("vornex");
  state::AppState appState;
  doubles::BrowserHost host;
  browser::NullNavigationGuard guard;
  browser::NullCookieHooks cookies;
  password::NoLoginDialogFactory logins;
  // The store is created in the constructor, after the optional rules file has been written, so
  // that OpenAll finds that file.
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rules;
  std::shared_ptr<browser::BrowserContext> context;
  std::shared_ptr<browser::clsIEBrowser> handler;
  std::shared_ptr<PageBrowser> browser = std::make_shared<PageBrowser>();

  // Defaults opens the store without writing a rules file, and Long writes the 1,300 rules first.
  enum class Rules { None, Defaults, Long };
  explicit Fixture(Rules which) {
    const bool longRuleList = which == Rules::Long;
    state::fillAnnoyanceTable(appState);
    // Every annoyance row is enabled so every detector runs. The rows' counters are also what
    // WalkBenchmark sums to count removals.
    for (auto& row : appState.annoyances) row.enabled = true;
    appState.ie6OrLater = true;
    if (longRuleList) {
      // 1,000 user rules over 50 sites (the page's own among them) and 300 learned ones.
      static const char* kTypes[] = {"Flash", "Float", "WebBug", "Timer", "PopUp"};
      std::string xml = "<?xml version=\"1.0\"?>\n<adcontrol>\n";
      // All 300 learned rules are Flash rules for learned.example, and they are written before the
      // user rules.
      for (int i = 0; i < 300; ++i)
        xml += Rule("l" + std::to_string(i) + ".learned.example/", "learned.example", "Flash", true);
      for (int i = 0; i < 1000; ++i) {
        // i = 0, 50, ..., 950 gives 20 rules for the page's own site, and the rest spread over
        // site1 to site49. Each of those 20 indices is a multiple of 5, so every page-site rule
        // has type Flash.
        std::string site = i % 50 == 0 ? "www.news.example" : "site" + std::to_string(i % 50) + ".example";
        xml += Rule("u" + std::to_string(i) + "." + site + "/ad.html", site, kTypes[i % 5], false);
      }
      xml += "</adcontrol>\n";
      // The file goes under the "jo" prefix, matching the StoreContext below, so OpenAll loads it.
      std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
      desk.files().writeFileAtomically(store::joinPath(folder, "jo_adcontrol.xml"), xml, false);
    }
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rules = std::make_unique<store::clsXMLrecordset>(*col);
    // An empty filter selects every record of the adcontrol document.
    rules->Source("adcontrol");
    rules->Filter("");
    // Without a recordset every decision answers "no rule" at once: what the walk itself costs.
    host.rules = which == Rules::None ? nullptr : rules.get();
    context = std::make_shared<browser::BrowserContext>(process.platform(), appState, host, guard, cookies, logins);
    handler = std::make_shared<browser::clsIEBrowser>(context);
    // The handler reaches the page through this browser object, whose doc Walk replaces on each
    // run.
    handler->m_shvIE = browser;
  }

  // Called with timing paused. The ready state is set to complete, matching what PageBrowser
  // reports.
  std::shared_ptr<dom::Document> Parse() {
    auto doc = dom::Document::fromHtml(Page(), kUrl);
    doc->setReadyState(platform::kComplete);
    return doc;
  }
  void Walk(const std::shared_ptr<dom::Document>& doc) {
    browser->doc = doc;
    // Every run walks a page at the same kUrl, so the handler's stored last address is cleared
    // before each walk.
    handler->lastProcessedHref.clear();
    // Both the ad-network check and the document walk fall inside the timed part of WalkBenchmark.
    handler->CheckAdNetworkScripts(doc);
    handler->ProcessDocument(platform::DocumentPtr(doc), false, false);
  }
};

void BM_ParsePage(benchmark::State& st) {
  // Page() is first called here, before the timing loop, so building the page is never timed.
  st.counters["bytes"] = static_cast<double>(Page().size());
  for (auto _ : st) {
    auto doc = dom::Document::fromHtml(Page(), kUrl);
    benchmark::DoNotOptimize(doc.get());
    st.PauseTiming();
    doc.reset();  // dropping the tree is not part of parsing it
    st.ResumeTiming();
  }
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

// The Fixture is built once per benchmark, but each iteration parses a fresh tree with timing
// paused, so every walk starts from an unchanged page.
void WalkBenchmark(benchmark::State& st, Fixture::Rules rules) {
  Fixture f(rules);
  std::int64_t removed = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto doc = f.Parse();
    std::int32_t before = 0;
    for (const auto& row : f.appState.annoyances) before += row.counter;
    st.ResumeTiming();
    f.Walk(doc);
    st.PauseTiming();
    // Removals in this run are the annoyance counters' sum after the walk minus their sum before
    // it. For example, sums of 120 before and 160 after add 40.
    for (const auto& row : f.appState.annoyances) removed += row.counter;
    removed -= before;
    doc.reset();
    st.ResumeTiming();
  }
  // This gives the average number of removals per walked page.
  st.counters["removed/page"] = static_cast<double>(removed) / static_cast<double>(st.iterations());
}

void BM_WalkPage(benchmark::State& st) { WalkBenchmark(st, Fixture::Rules::Defaults); }
BENCHMARK(BM_WalkPage)->Unit(benchmark::kMillisecond);

void BM_WalkPageLongRuleList(benchmark::State& st) { WalkBenchmark(st, Fixture::Rules::Long); }
BENCHMARK(BM_WalkPageLongRuleList)->Unit(benchmark::kMillisecond);

// The same walk with no rule list at all: the decisions cost nothing, the rest is the walk's own.
void BM_WalkPageWithoutDecisions(benchmark::State& st) { WalkBenchmark(st, Fixture::Rules::None); }
BENCHMARK(BM_WalkPageWithoutDecisions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vornex::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each walk variant's time is printed against the parse baseline.
  vornex::bench::printRatio(reporter, "BM_WalkPage", "BM_ParsePage");
  vornex::bench::printRatio(reporter, "BM_WalkPageLongRuleList", "BM_ParsePage");
  vornex::bench::printRatio(reporter, "BM_WalkPageWithoutDecisions", "BM_ParsePage");
  benchmark::Shutdown();
  return 0;
}
