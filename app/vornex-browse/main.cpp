// vornex-browse: opens a page in the real browser (Chromium, watched over the DevTools pipe) with
// the program running around it, as it runs on the desktop (without its tray, dialogs and notifier
// window), and prints what happened: windows registered and revoked, navigations, completed
// documents, pop-ups blocked or allowed by the handler's pop-up decision, the status text shown,
// and the rules learned. Every window the browser reports gets its handler from the program's
// tracker, so a new window that the page opened by itself, or that a rule blocks, is cancelled
// before its request is made.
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

#include "platform/cdp/CdpBrowsers.h"
#include "platform/cdp/CdpHeadlessPlatform.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/PosixSystem.h"
#include "platform/posix/PrivateTempFolder.h"
#include "shell/Program.h"
#include "shell/frmMM.h"
#include "state/AppState.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

using namespace vornex;

namespace {

void say(const std::string& who, const std::string& text) {
  std::printf("[%s] %s\n", who.c_str(), text.c_str());
  std::fflush(stdout);
}

struct Watch;

// Tells what happens in every window: it watches beside the program's own handlers, and hears
// each event after them, so it sees their decisions.
struct Watch : platform::IShellWindowsEvents {
  struct Window : platform::IWebBrowserEvents {
    Window(std::shared_ptr<platform::IWebBrowser> b)
        : browser(std::move(b)), name("window " + std::to_string(browser->hwnd())) {
      connection = browser->connect(*this);
    }
    std::shared_ptr<platform::IWebBrowser> browser;
    std::string name;
    platform::Connection connection;

    void BeforeNavigate2(platform::BeforeNavigate2Args& a) override {
      say(name, "BeforeNavigate2 " + a.url + (a.cancel ? " (cancelled)" : ""));
    }
    void NavigateComplete2(const std::shared_ptr<platform::IBrowserObject>&, const std::string& url) override {
      say(name, "NavigateComplete2 " + url);
    }
    void DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& p, const std::string& url) override {
      say(name, std::string("DocumentComplete ") + (p->typeName() == "IWebBrowser2" ? "" : "(frame) ") + url);
    }
    void NewWindow2(platform::NewWindow2Args& a) override {
      say(name, std::string("NewWindow2: the pop-up is ") + (a.cancel ? "blocked" : "allowed"));
      std::string status = browser->statusText();
      if (!status.empty()) say(name, "status text: " + status);
    }
    void OnQuit() override { say(name, "OnQuit"); }
  };

  explicit Watch(platform::IBrowsers& b) : shell(b.shellWindows()) {
    if (shell) link = shell->connect(*this);
  }
  void WindowRegistered(long) override {
    for (const auto& w : shell->items())
      if (!watched.count(w->hwnd())) {
        auto watch = std::make_unique<Window>(w);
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
  std::shared_ptr<platform::IShellWindows> shell;
  platform::Connection link;
  std::map<platform::WindowHandle, std::unique_ptr<Window>> watched;
};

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
  // The rule documents live in a folder of this run unless one is named, and the settings store and
  // the start-at-login entry always do, so that trying the command leaves the user's own alone.
  std::filesystem::path work = std::filesystem::path(posix::privateTempFolder("vornex-browse-"));
  if (work.empty()) {
    std::fprintf(stderr, "vornex-browse: no folder of its own could be made in the temporary folder\n");
    return 1;
  }
  if (data.empty()) {
    data = (work / "data").string();
    ownData = true;
  }
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(work / "config");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);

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

  cdp::CdpBrowsers::Options o;
  o.launch.profileFolder = (work / "browser").string();
  o.launch.headless = !show;
  o.user = posix::PosixSystem().loginName();
  int rc = 0;
  int blocked = 0;
  std::string user;
  {
    // The settings store lives in files of this run; dialogs, sounds and the tray are told here.
    cdp::CdpHeadlessPlatform machine(
        posix::PosixRegistry::filesUnder((work / "config").string(), (work / "machine").string()), o,
        [](const std::string& line) { say("desktop", line); });
    platform::Platform& p = machine.platform();
    shell::Program connected(p, "");
    shell::basMain& program = connected.shell();
    program.Main();
    if (program.Ended()) {
      say("program", "ended at start");
      return 1;
    }
    // The program's first tick attaches its tracker; this command's watch comes after it.
    p.loop.sleepPumping(300);
    Watch watch(p.browsers);
    say("browser", "opening " + url);
    if (machine.browsers().open(url) == 0) {
      say("browser", "could not open the page: " + machine.browsers().lastError());
      rc = 1;
    } else {
      p.loop.sleepPumping(seconds * 1000);
      for (const auto& w : watch.shell->items())
        say("window " + std::to_string(w->hwnd()), "shows " + w->locationURL());
    }
    blocked = program.State().annoyances[state::kPopUp].counter;
    // Closing the main window shuts the program down: its documents are written.
    if (shell::frmMM* main = program.MainWindow()) p.windows.postClose(main->hWnd());
    machine.run();
    machine.browsers().shutdown();
  }
  std::error_code ec;
  bool reached = false;
  if (demo) {
    std::lock_guard<std::mutex> g(servedMutex);
    reached = std::find(served.begin(), served.end(), "/popup.html") != served.end();
    say("server", std::string("the pop-up's page was ") + (reached ? "requested" : "never requested"));
    server->stop();
    serving.join();
  }
  // What the program learned, from the document it wrote (named after the user it ran for).
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(data) / state::kAppTitle, ec)) {
    std::string name = f.path().filename().string();
    const std::string suffix = "_adcontrol.xml";
    if (name.size() > suffix.size() && name.ends_with(suffix)) user = name.substr(0, name.size() - suffix.size());
  }
  posix::PosixFiles files;
  posix::PosixFolders folders;
  store::clsXMLCol documents(store::StoreContext{files, folders, 2, user});
  documents.OpenAll(false);
  store::clsXMLrecordset learned(documents);
  learned.Source("adcontrol");
  learned.Filter("auto_added='Yes'");
  int blockRules = 0;
  for (; !learned.Eof(); learned.MoveNext()) {
    say("adcontrol", "learned rule: link " + learned.GetField("link") + ", site " + learned.GetField("site") +
                         ", action " + learned.GetField("action"));
    if (learned.GetField("action") == "Block") ++blockRules;
  }
  std::filesystem::remove_all(work / "browser", ec);
  std::filesystem::remove_all(work / "config", ec);
  std::filesystem::remove_all(work / "machine", ec);
  if (demo && ownData) {
    std::filesystem::remove_all(work, ec);
    say("adcontrol", "the rules of this demonstration are not kept");
  } else {
    say("adcontrol", "rules saved in " + data);
  }
  if (demo && (reached || blocked < 1 || blockRules < 1)) rc = 1;
  return rc;
}
