// vornex-browse: opens a page in the real browser (Chromium, watched over the DevTools pipe) and
// lets the ad-control decision judge every new window its pages ask for, printing what happened:
// windows registered and revoked, navigations, completed documents, pop-ups blocked or allowed,
// the status text shown, and the rules learned. The browser-window tracker and the pop-up
// decision of the running program are not built yet, so this command asks the ad-control
// decision itself: a new window that the user did not click for, or that a rule blocks, is
// cancelled before its request is made.
//
//   vornex-browse [--show] [--seconds N] [--data FOLDER] URL
//   vornex-browse --demo        serves a page that opens a pop-up as it loads, on the loopback;
//                               exits with 1 unless the pop-up was blocked before its request was
//                               made and its rule learned (77 when Chromium is not installed)
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/basIE_Allowed.h"
#include "platform/cdp/CdpBrowsers.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixLoop.h"
#include "state/AppState.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

using namespace vornex;

namespace {

void say(const std::string& who, const std::string& text) {
  std::printf("[%s] %s\n", who.c_str(), text.c_str());
  std::fflush(stdout);
}

// The link that names a request: the clicked link's handler text or address, else "[object]".
std::string popupLink(const platform::ElementPtr& source) {
  for (auto e = source; e; e = e->parentElement())
    if (e->tagName() == "A") {
      auto onclick = e->property("onclick");
      if (onclick && !onclick->empty()) return *onclick;
      return e->property("href").value_or("[object]");
    }
  return "[object]";
}

struct Program;

// Watches one window: its events go to the transcript, its new-window requests to the decision.
struct WindowWatch : platform::IWebBrowserEvents {
  WindowWatch(Program& p, std::shared_ptr<platform::IWebBrowser> b);
  Program& program;
  std::shared_ptr<platform::IWebBrowser> browser;
  std::string name;
  platform::Connection connection;

  void BeforeNavigate2(platform::BeforeNavigate2Args& a) override { say(name, "BeforeNavigate2 " + a.url); }
  void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>&, const std::string& url) override {
    say(name, "NavigateComplete2 " + url);
  }
  void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
    say(name, std::string("DocumentComplete ") + (p->typeName() == "IWebBrowser2" ? "" : "(frame) ") + url);
  }
  void NewWindow2(platform::NewWindow2Args& a) override;
  void OnQuit() override { say(name, "OnQuit"); }
};

struct Program : platform::IShellWindowsEvents {
  cdp::CdpBrowsers& browsers;
  std::shared_ptr<platform::IShellWindows> shell;
  platform::Connection link;
  browser::AdControl& ad;
  state::AppState& state;
  std::map<platform::WindowHandle, std::unique_ptr<WindowWatch>> watched;

  Program(cdp::CdpBrowsers& b, browser::AdControl& a, state::AppState& s) : browsers(b), ad(a), state(s) {
    shell = browsers.shellWindows();
    link = shell->connect(*this);
  }
  void WindowRegistered(long) override {
    for (const auto& w : shell->items())
      if (!watched.count(w->hwnd())) {
        auto watch = std::make_unique<WindowWatch>(*this, w);
        say(watch->name, "registered (" + std::to_string(shell->count()) + " open)");
        watched[w->hwnd()] = std::move(watch);
      }
  }
  void WindowRevoked(long) override {
    for (auto it = watched.begin(); it != watched.end();)
      if (it->second->browser->hwnd() == 0) {
        say(it->second->name, "revoked (" + std::to_string(shell->count()) + " open)");
        it = watched.erase(it);
      } else {
        ++it;
      }
  }
};

WindowWatch::WindowWatch(Program& p, std::shared_ptr<platform::IWebBrowser> b)
    : program(p), browser(std::move(b)), name("window " + std::to_string(browser->hwnd())) {
  connection = browser->connect(*this);
}

void WindowWatch::NewWindow2(platform::NewWindow2Args& a) {
  auto doc = browser->document();
  auto win = doc ? doc->parentWindow() : nullptr;
  auto event = win ? win->event() : nullptr;
  std::string type = event ? event->type() : "";
  bool clicked = type == "click";
  std::string link = popupLink(clicked ? event->srcElement() : nullptr);
  std::string site = doc ? doc->domain() : browser->locationURL();
  say(name, "NewWindow2 (page event: " + (type.empty() ? std::string("none") : type) + ", link " + link + ")");
  std::string none;
  std::int32_t rule = browser::Allowed(program.ad, link, site, none, "");
  bool block = rule == browser::kBlockedByRule || (rule != browser::kAllowedByRule && !clicked);
  std::string action = block ? "Block" : "Allow";
  browser::Allowed(program.ad, link, site, action, "");
  if (!block) {
    say(name, "pop-up allowed: " + link + " on " + site);
    return;
  }
  a.cancel = true;
  auto& popup = program.state.annoyances[0];
  ++popup.counter;
  std::string status = std::string(state::kAppTitle) + " action '" + popup.label + " (" +
                       std::to_string(popup.counter) + ") - ' Hold 'CTRL' key down to disable.";
  browser->setStatusText(status);
  say(name, "pop-up blocked: " + link + " on " + site);
  say(name, "status text: " + status);
}

constexpr const char* kDemoOpener =
    "<html><head><title>A page with a pop-up</title></head>"
    "<body onload=\"window.open('/popup.html', 'ad', 'width=300,height=200')\">"
    "<h1>News of the day</h1><p>This page opens a pop-up as it loads.</p>"
    "<p><a id=more href='/more.html' target=_blank>More news</a></p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  std::string url, data;
  bool ownData = false;
  bool show = false, demo = false;
  int seconds = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--show") show = true;
    else if (a == "--demo") demo = true;
    else if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (a == "--data" && i + 1 < argc) data = argv[++i];
    else if (!a.empty() && a[0] != '-') url = a;
    else {
      std::fprintf(stderr, "usage: vornex-browse [--show] [--seconds N] [--data FOLDER] (URL | --demo)\n");
      return 2;
    }
  }
  if (url.empty() && !demo) {
    std::fprintf(stderr, "usage: vornex-browse [--show] [--seconds N] [--data FOLDER] (URL | --demo)\n");
    return 2;
  }
  if (access("/usr/bin/chromium", X_OK) != 0) {
    std::fprintf(stderr, "vornex-browse: Chromium is not installed (/usr/bin/chromium)\n");
    return demo ? 77 : 1;
  }
  // The rule documents live in a folder of this run unless one is named, so that trying the
  // command leaves the user's own rules alone.
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("vornex-browse-" + std::to_string(getpid()));
  if (data.empty()) {
    data = (work / "data").string();
    ownData = true;
  }
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  // The loopback page of the demonstration.
  std::unique_ptr<httplib::Server> server;
  std::thread serving;
  std::vector<std::string> served;
  std::mutex servedMutex;
  if (demo) {
    server = std::make_unique<httplib::Server>();
    server->Get("/",
                [](const httplib::Request&, httplib::Response& res) { res.set_content(kDemoOpener, "text/html"); });
    server->Get("/popup.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>An advertisement</body></html>", "text/html");
    });
    server->set_logger([&](const httplib::Request& req, const httplib::Response&) {
      std::lock_guard<std::mutex> g(servedMutex);
      served.push_back(req.path);
    });
    int port = server->bind_to_any_port("127.0.0.1");
    serving = std::thread([&] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    url = "http://127.0.0.1:" + std::to_string(port) + "/";
  }

  posix::PosixClock clock;
  posix::PosixLoop loop(clock);
  posix::PosixFiles files;
  posix::PosixFolders folders;
  store::clsXMLCol documents(store::StoreContext{files, folders, 2, "browse"});
  documents.OpenAll(false);
  auto recordset = std::make_unique<store::clsXMLrecordset>(documents);
  recordset->Source("adcontrol");
  recordset->Filter("");
  state::AppState state;
  state::fillAnnoyanceTable(state);
  state.enabled = state.adControlActive = true;
  state.annoyances[0].enabled = true;
  browser::AdControl ad{recordset.get(), state, clock, nullptr};

  cdp::CdpBrowsers::Options o;
  o.launch.profileFolder = (work / "browser").string();
  o.launch.headless = !show;
  o.user = "browse";
  int rc = 0;
  {
    cdp::CdpBrowsers browsers(loop, o);
    Program program(browsers, ad, state);
    say("browser", "opening " + url);
    if (browsers.open(url) == 0) {
      say("browser", "could not open the page: " + browsers.lastError());
      rc = 1;
    } else {
      loop.sleepPumping(seconds * 1000);
      for (const auto& w : program.shell->items())
        say("window " + std::to_string(w->hwnd()), "shows " + w->locationURL());
    }
    browsers.shutdown();
  }
  bool reached = false;
  if (demo) {
    std::lock_guard<std::mutex> g(servedMutex);
    reached = std::find(served.begin(), served.end(), "/popup.html") != served.end();
    say("server", std::string("the pop-up's page was ") + (reached ? "requested" : "never requested"));
    server->stop();
    serving.join();
  }
  store::clsXMLrecordset learned(documents);
  learned.Source("adcontrol");
  learned.Filter("auto_added='Yes'");
  int blockRules = 0;
  for (; !learned.Eof(); learned.MoveNext()) {
    say("adcontrol", "learned rule: link " + learned.GetField("link") + ", site " + learned.GetField("site") +
                         ", action " + learned.GetField("action"));
    if (learned.GetField("action") == "Block") ++blockRules;
  }
  recordset.reset();
  documents.SaveAll();
  std::error_code ec;
  std::filesystem::remove_all(work / "browser", ec);
  if (demo && ownData) {
    std::filesystem::remove_all(work, ec);
    say("adcontrol", "the rules of this demonstration are not kept");
  } else {
    say("adcontrol", "rules saved in " + data);
  }
  if (demo && (reached || state.annoyances[0].counter < 1 || blockRules < 1)) rc = 1;
  return rc;
}
