// Browser commands: the pages of the simulated web, browser and file-manager windows, what the
// user and the pages do in them, and printing what they show.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "browser/basIE_Utilities.h"
#include "common/Text.h"
#include "platform/dom/Node.h"
#include "scenario/BrowserRefs.h"
#include "scenario/Runner.h"
#include "shell/basSystem.h"
#include "store/MRegistry.h"

namespace vornex::scenario {
namespace {
using sim::SimBrowser;
using sim::Transcript;

// Names the script gave its windows.
struct BrowserNames {
  explicit BrowserNames(Runner&) {}
  std::map<std::string, platform::WindowHandle> names;
};

bool isNumber(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<SimBrowser> needBrowser(Runner& r, const std::string& ref) {
  auto& names = r.ext<BrowserNames>().names;
  platform::WindowHandle h = 0;
  if (auto it = names.find(ref); it != names.end()) h = it->second;
  else if (isNumber(ref)) h = static_cast<platform::WindowHandle>(toNumber(ref, "the window"));
  auto b = h ? r.desk().browsers().find(h) : nullptr;
  if (!b) throw ScenarioError("no open browser window " + ref);
  return b;
}

std::shared_ptr<dom::Window> frameOrTop(const std::shared_ptr<SimBrowser>& b, std::optional<int> frame) {
  if (!frame) return b->topWindow();
  auto fs = b->topWindow()->frames();
  if (*frame < 0 || static_cast<std::size_t>(*frame) >= fs.size())
    throw ScenarioError("the page has no frame " + std::to_string(*frame));
  return std::static_pointer_cast<dom::Window>(fs[static_cast<std::size_t>(*frame)]);
}

std::shared_ptr<dom::Document> needDocument(const std::shared_ptr<SimBrowser>& b, std::optional<int> frame) {
  auto d = frameOrTop(b, frame)->doc();
  if (!d || !b->showsPages()) throw ScenarioError("window " + std::to_string(b->handle()) + " shows no page");
  return d;
}

// Options after the fixed words: "until interactive", "hidden", "at X Y W H", "frame N|NAME",
// "click ID", "on TYPE"; the first other word is the address.
struct Options {
  std::string url;
  bool urlGiven = false;
  sim::StopAt stop = sim::StopAt::Complete;
  bool hidden = false;
  std::optional<platform::Rect> rect;
  std::string frame;
  std::string click;
  std::string on;
  std::optional<platform::Point> at;
};

Options readOptions(const Statement& s, std::size_t from, const std::string& usage) {
  Options o;
  auto need = [&](std::size_t i, std::size_t n) {
    if (i + n >= s.words.size()) throw ScenarioError("usage: " + s.words[0] + " " + usage);
  };
  for (std::size_t i = from; i < s.words.size(); ++i) {
    const std::string& w = s.words[i];
    if (w == "until") {
      need(i, 1);
      if (s.words[i + 1] != "interactive") throw ScenarioError("a load can wait at: until interactive");
      o.stop = sim::StopAt::Interactive;
      ++i;
    } else if (w == "hidden") {
      o.hidden = true;
    } else if (w == "at") {
      need(i, 2);
      int x = static_cast<int>(toNumber(s.words[i + 1], "X")), y = static_cast<int>(toNumber(s.words[i + 2], "Y"));
      if (i + 4 < s.words.size() && isNumber(s.words[i + 3]) && isNumber(s.words[i + 4])) {
        o.rect = platform::Rect{x, y, static_cast<int>(toNumber(s.words[i + 3], "the width")),
                                static_cast<int>(toNumber(s.words[i + 4], "the height"))};
        i += 4;
      } else {
        o.at = platform::Point{x, y};
        i += 2;
      }
    } else if (w == "frame" || w == "click" || w == "on") {
      need(i, 1);
      (w == "frame" ? o.frame : w == "click" ? o.click : o.on) = s.words[i + 1];
      ++i;
    } else if (!o.urlGiven) {
      o.url = w;
      o.urlGiven = true;
    } else {
      throw ScenarioError("usage: " + s.words[0] + " " + usage);
    }
  }
  return o;
}

std::optional<int> frameIndex(const std::string& f) {
  if (f.empty()) return std::nullopt;
  return static_cast<int>(toNumber(f, "the frame index"));
}

void printLines(Runner& r, const std::string& text) {
  std::string t = text::replaceAll(text, "\r\n", "\n");
  for (const auto& l : text::split(t, "\n")) r.say("|", l);
}

const char* stateName(int s) {
  switch (s) {
    case 1: return "loading";
    case 2: return "loaded";
    case 3: return "interactive";
    case 4: return "complete";
    default: return "uninitialized";
  }
}

void openCommand(Runner& r, const Statement& s, sim::BrowserKind kind) {
  const std::string usage = kind == sim::BrowserKind::Browser
                                ? "open NAME [URL] [until interactive] [hidden] [at X Y WIDTH HEIGHT]"
                                : "open NAME FOLDER [tree] [hidden] [at X Y WIDTH HEIGHT]";
  if (s.words.size() < 3) throw ScenarioError("usage: " + s.words[0] + " " + usage);
  std::string name = s.words[2];
  if (isNumber(name)) throw ScenarioError("a window name must not be a number");
  std::vector<std::string> rest(s.words.begin() + 3, s.words.end());
  bool tree = false;
  if (kind != sim::BrowserKind::Browser) {
    auto it = std::find(rest.begin(), rest.end(), "tree");
    if (it != rest.end()) {
      tree = true;
      rest.erase(it);
    }
  }
  Statement st = s;
  st.words = {s.words[0]};
  st.words.insert(st.words.end(), rest.begin(), rest.end());
  Options o = readOptions(st, 1, usage);
  if (kind != sim::BrowserKind::Browser && !o.urlGiven) throw ScenarioError("usage: " + s.words[0] + " " + usage);
  if (kind != sim::BrowserKind::Browser) o.url = r.desk().sandbox().resolve(o.url);
  sim::BrowserOpenOptions bo;
  bo.kind = tree ? sim::BrowserKind::ExplorerTree : kind;
  bo.visible = !o.hidden;
  bo.rect = o.rect;
  bo.stop = o.stop;
  auto b = r.desk().browsers().open(o.url, bo);
  r.ext<BrowserNames>().names[name] = b->handle();
  r.desk().loop().pumpPending();
}

// browser control NAME HOST [URL] [registered] [titled] [until interactive]
void controlCommand(Runner& r, const Statement& s) {
  const std::string usage = "control NAME HOST [URL] [registered] [titled] [until interactive]";
  if (s.words.size() < 4) throw ScenarioError("usage: browser " + usage);
  std::string name = s.words[2];
  if (isNumber(name)) throw ScenarioError("a window name must not be a number");
  sim::BrowserOpenOptions bo;
  bo.kind = sim::BrowserKind::Control;
  bo.host = needWindow(r, s.words[3]);
  std::vector<std::string> rest;
  for (std::size_t i = 4; i < s.words.size(); ++i) {
    if (s.words[i] == "registered") bo.registered = true;
    else if (s.words[i] == "titled") bo.captionShowsTitle = true;
    else rest.push_back(s.words[i]);
  }
  Statement st = s;
  st.words = {s.words[0]};
  st.words.insert(st.words.end(), rest.begin(), rest.end());
  Options o = readOptions(st, 1, usage);
  if (o.hidden || o.rect || o.at || !o.frame.empty() || !o.click.empty() || !o.on.empty())
    throw ScenarioError("usage: browser " + usage);
  bo.stop = o.stop;
  auto b = r.desk().browsers().open(o.url, bo);
  if (!b) throw ScenarioError("window " + s.words[3] + " cannot hold a browser control");
  r.ext<BrowserNames>().names[name] = b->handle();
  r.say("browser", std::to_string(b->handle()) + " browser control in window " + std::to_string(bo.host) +
                       (bo.registered ? ", registered as a browser" : ""));
  r.desk().loop().pumpPending();
}

void browserCommand(Runner& r, const Statement& s) {
  if (s.words.size() < 2)
    throw ScenarioError("usage: browser open|control|navigate|complete|stop|close|popup|event|menubar|move|dom|status|state|list|trace ...");
  const std::string& verb = s.words[1];
  auto& desk = r.desk();
  if (verb == "open") return openCommand(r, s, sim::BrowserKind::Browser);
  if (verb == "control") return controlCommand(r, s);
  if (verb == "list") {
    needWords(s, 1, 1, "list");
    auto ws = desk.browsers().registeredWindows();
    r.say("browser", "shell windows: " + std::to_string(ws.size()));
    for (const auto& b : ws) {
      auto* w = desk.windows().find(b->handle());
      r.say("|", std::to_string(b->handle()) + " class " + Transcript::quote(w ? w->spec.className : "") + " caption " +
                     Transcript::quote(w ? w->spec.caption : "") + " at " +
                     Transcript::quote(desk.browsers().showPaths(b->locationURL())) +
                     " ready state " + std::to_string(b->readyState()));
    }
    return;
  }
  if (verb == "trace") {
    needWords(s, 2, 2, "trace on|off");
    if (s.words[2] != "on" && s.words[2] != "off") throw ScenarioError("usage: browser trace on|off");
    desk.browsers().traceEvents = s.words[2] == "on";
    return;
  }
  if (s.words.size() < 3) throw ScenarioError("usage: browser " + verb + " WINDOW ...");
  auto b = needBrowser(r, s.words[2]);
  std::string h = std::to_string(b->handle());
  if (verb == "navigate") {
    const std::string usage = "navigate WINDOW URL [until interactive] [frame NAME] [click ELEMENT-ID]";
    Options o = readOptions(s, 3, usage);
    if (!o.urlGiven) throw ScenarioError("usage: browser " + usage);
    if (!b->showsPages() && !text::istartsWith(o.url, "file:")) o.url = desk.sandbox().resolve(o.url);
    if (!o.click.empty() && !b->setEvent({"click", o.click, std::nullopt, -1}))
      throw ScenarioError("the page has no element " + o.click);
    b->navigate(o.url, o.frame, o.stop);
    b->clearEvent();
    desk.loop().pumpPending();
  } else if (verb == "complete") {
    needWords(s, 2, 2, "complete WINDOW");
    if (!b->completeLoad()) throw ScenarioError("window " + h + " has no load waiting at interactive");
    desk.loop().pumpPending();
  } else if (verb == "stop") {
    needWords(s, 2, 2, "stop WINDOW");
    b->stop();
    desk.loop().pumpPending();
  } else if (verb == "close") {
    needWords(s, 2, 2, "close WINDOW");
    // A control goes with the window that holds it.
    desk.windows().postClose(b->topLevelHandle());
    desk.loop().pumpPending();
  } else if (verb == "popup") {
    const std::string usage = "popup WINDOW URL [click ELEMENT-ID | on load|unload|beforeunload]";
    Options o = readOptions(s, 3, usage);
    if (!o.urlGiven || (!o.click.empty() && !o.on.empty())) throw ScenarioError("usage: browser " + usage);
    if (!o.click.empty() && !b->setEvent({"click", o.click, o.at, -1}))
      throw ScenarioError("the page has no element " + o.click);
    if (!o.on.empty() && !b->setEvent({text::toLower(o.on), "", std::nullopt, -1}))
      throw ScenarioError("window " + h + " shows no page");
    b->requestNewWindow(o.url);
    b->clearEvent();
    desk.loop().pumpPending();
  } else if (verb == "event") {
    const std::string usage = "event WINDOW TYPE|none [ELEMENT-ID] [at X Y] [frame N]";
    if (s.words.size() < 4) throw ScenarioError("usage: browser " + usage);
    Options o = readOptions(s, 4, usage);
    auto frame = frameIndex(o.frame);
    if (s.words[3] == "none") {
      b->clearEvent(frame.value_or(-1));
      r.say("browser", h + " page handles no event");
      return;
    }
    if (!b->setEvent({text::toLower(s.words[3]), o.url, o.at, frame.value_or(-1)}))
      throw ScenarioError("no such element or frame in window " + h);
  } else if (verb == "menubar") {
    needWords(s, 3, 3, "menubar WINDOW on|off");
    b->showMenuBar(s.words[3] == "on");
    desk.loop().pumpPending();
  } else if (verb == "move") {
    needWords(s, 6, 6, "move WINDOW X Y WIDTH HEIGHT");
    b->setGeometry({static_cast<int>(toNumber(s.words[3], "X")), static_cast<int>(toNumber(s.words[4], "Y")),
                    static_cast<int>(toNumber(s.words[5], "the width")), static_cast<int>(toNumber(s.words[6], "the height"))});
    r.say("browser", h + " at " + s.words[3] + "," + s.words[4] + " size " + s.words[5] + "x" + s.words[6]);
  } else if (verb == "dom") {
    Options o = readOptions(s, 3, "dom WINDOW [frame N]");
    auto d = needDocument(b, frameIndex(o.frame));
    std::string html = d->documentElement()->outerHTML();
    r.say("browser", h + " page " + Transcript::quote(d->URL()) + " (" + d->readyState() + "):");
    printLines(r, html);
  } else if (verb == "status") {
    needWords(s, 2, 2, "status WINDOW");
    r.say("browser", h + " status text " + Transcript::quote(b->statusText()));
  } else if (verb == "state") {
    needWords(s, 2, 2, "state WINDOW");
    auto d = b->document();
    r.say("browser", h + " ready state " + std::to_string(b->readyState()) + " (" + stateName(b->readyState()) + "), " +
                         (b->busy() ? "busy" : "not busy") + ", document " +
                         (d ? Transcript::quote(d->readyState()) : std::string("none")) + ", " +
                         (b->visible() ? "visible" : "hidden") + ", at " +
                         Transcript::quote(desk.browsers().showPaths(b->locationURL())));
  } else {
    throw ScenarioError("unknown browser command " + verb);
  }
}

// dom WINDOW ELEMENT-ID VERB ...: the script edits or reads a page through the page tree.
void domCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "WINDOW[:FRAME] ID show|remove [shallow]|attr NAME VALUE|style PROPERTY VALUE|prop NAME|text TEXT|html <<END|"
      "complete true|false  |  WINDOW[:FRAME] find TEXT";
  if (s.words.size() < 4) throw ScenarioError("usage: dom " + usage);
  std::string ref = s.words[1];
  std::optional<int> frame;
  if (auto colon = ref.find(':'); colon != std::string::npos) {
    frame = static_cast<int>(toNumber(ref.substr(colon + 1), "the frame index"));
    ref = ref.substr(0, colon);
  }
  auto b = needBrowser(r, ref);
  auto d = needDocument(b, frame);
  std::string h = std::to_string(b->handle());
  if (s.words[2] == "find") {
    auto range = d->createTextRange();
    std::string what = joinFrom(s, 3);
    if (!range || !range->findText(what)) {
      r.say("dom", h + " text " + Transcript::quote(what) + " not found");
      return;
    }
    auto p = range->parentElement();
    r.say("dom", h + " text " + Transcript::quote(range->text()) + " found in " + (p ? p->tagName() : "nothing") +
                     (p && !p->id().empty() ? " id=" + p->id() : std::string()));
    return;
  }
  auto el = d->getElementById(s.words[2]);
  if (!el) throw ScenarioError("the page has no element " + s.words[2]);
  std::string who = el->tagName() + " id=" + s.words[2];
  const std::string& verb = s.words[3];
  auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= s.words.size()) throw ScenarioError("usage: dom " + usage);
    return s.words[i];
  };
  if (verb == "show") {
    r.say("dom", h + " " + who + ":");
    printLines(r, el->outerHTML());
  } else if (verb == "remove") {
    bool deep = !(s.words.size() > 4 && s.words[4] == "shallow");
    el->removeNode(deep);
    r.say("dom", h + " removed " + who + (deep ? "" : " (its content stays)"));
  } else if (verb == "attr") {
    el->setAttribute(arg(4), arg(5));
    r.say("dom", h + " " + who + " " + text::toLower(arg(4)) + " = " + Transcript::quote(arg(5)));
  } else if (verb == "style") {
    el->style()->set(arg(4), arg(5));
    r.say("dom", h + " " + who + " style " + arg(4) + " = " + Transcript::quote(arg(5)));
  } else if (verb == "prop") {
    auto v = el->property(arg(4));
    r.say("dom", h + " " + who + " " + arg(4) + " = " + (v ? Transcript::quote(*v) : std::string("null")));
  } else if (verb == "text") {
    el->setInnerText(joinFrom(s, 4));
    r.say("dom", h + " " + who + " text set");
  } else if (verb == "complete") {
    // An image that did not arrive (a web bug whose server never answered) on a page that did.
    const std::string& v = arg(4);
    if (v != "true" && v != "false") throw ScenarioError("usage: dom WINDOW ID complete true|false");
    if (el->tagName() != "IMG") throw ScenarioError(who + " is not an image");
    std::static_pointer_cast<dom::Node>(el)->setImageComplete(v == "true");
    r.say("dom", h + " " + who + " complete = " + Transcript::quote(el->property("complete").value_or("")));
  } else if (verb == "html") {
    if (!s.hasBody) throw ScenarioError("dom ... html takes a body (<<END ... END)");
    std::string body = s.body;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    el->setInnerHTML(body);
    r.say("dom", h + " " + who + " content replaced");
  } else {
    throw ScenarioError("usage: dom " + usage);
  }
}

// The browser utilities, run as the program runs them, in a process of their own.
struct UtilitiesState {
  explicit UtilitiesState(Runner& r) : runner(r) { app.enabled = true; }
  Runner& runner;
  sim::SimProcess* process = nullptr;
  state::AppState app;
  std::unique_ptr<store::MRegistry> reg;
  std::unique_ptr<shell::basSystem> sys;
  std::unique_ptr<browser::IEUtilities> ie;

  browser::IEUtilities& utilities() {
    if (!ie) {
      process = &runner.desk().createProcess("browser utilities");
      reg = std::make_unique<store::MRegistry>(runner.desk().registry(), app.settingsRoot);
      sys = std::make_unique<shell::basSystem>(process->platform(), app, *reg);
      ie = std::make_unique<browser::IEUtilities>(browser::IEUtilities{process->platform(), app, [this] { return sys->MouseClick(); }});
    }
    return *ie;
  }
};

void ieCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "open-url URL | launch COMMAND [direct] | login-dialog on|off | default-browser | temp-folder | temp-file | "
      "notify [WINDOW] | find-process-window PID WINDOW | version | window-title | start-page [URL] | "
      "animations [VALUE] | script-debugger [VALUE] | error-dialog VALUE";
  if (s.words.size() < 2) throw ScenarioError("usage: ie " + usage);
  auto& st = r.ext<UtilitiesState>();
  auto& ie = st.utilities();
  const std::string& verb = s.words[1];
  auto say = [&](const std::string& t) { r.say("ie", t); };
  auto windowArg = [&](std::size_t i) -> platform::WindowHandle {
    if (i >= s.words.size()) return 0;
    auto& names = r.ext<BrowserNames>().names;
    if (auto it = names.find(s.words[i]); it != names.end()) return it->second;
    return static_cast<platform::WindowHandle>(toNumber(s.words[i], "the window"));
  };
  if (verb == "open-url") {
    needWords(s, 2, 2, "open-url URL");
    auto before = st.app.launchedBrowserPid;
    browser::OpenURL(ie, s.words[2]);
    say("OpenURL(" + Transcript::quote(s.words[2]) + ")" +
        (st.app.launchedBrowserPid != before ? " started process " + std::to_string(st.app.launchedBrowserPid)
                                              : std::string(" started nothing")));
    r.desk().loop().pumpPending();
  } else if (verb == "launch") {
    needWords(s, 2, 3, "launch COMMAND [direct]");
    bool direct = s.words.size() == 4 && s.words[3] == "direct";
    bool ok = browser::LaunchProcess(ie, s.words[2], direct);
    say(std::string("LaunchProcess -> ") + (ok ? "true" : "false") + ", launched-browser process id " +
        std::to_string(st.app.launchedBrowserPid));
    r.desk().loop().pumpPending();
  } else if (verb == "login-dialog") {
    needWords(s, 2, 2, "login-dialog on|off");
    st.app.loginDialogOpen = s.words[2] == "on";
    say(std::string("password dialog ") + (st.app.loginDialogOpen ? "open" : "closed"));
  } else if (verb == "default-browser") {
    std::int32_t code = 0;
    std::string path = browser::DefaultBrowserPath(ie, code);
    say("DefaultBrowserPath -> " + Transcript::quote(path) + " code " + std::to_string(code));
  } else if (verb == "temp-folder") {
    say("TempFolder -> " + Transcript::quote(r.desk().sandbox().display(browser::TempFolder(ie))));
  } else if (verb == "temp-file") {
    say("NewTempFileName -> " + Transcript::quote(browser::NewTempFileName(ie)));
  } else if (verb == "notify") {
    needWords(s, 1, 2, "notify [WINDOW]");
    platform::WindowHandle h = windowArg(2);
    browser::NotifyBrowsers(ie, h);
    say("NotifyBrowsers -> " + std::to_string(h));
  } else if (verb == "find-process-window") {
    needWords(s, 3, 3, "find-process-window PID WINDOW");
    auto h = browser::FindProcessWindow(ie, toNumber(s.words[2], "the process id"), windowArg(3));
    say("FindProcessWindow -> " + std::to_string(h));
  } else if (verb == "version") {
    say("IEVersion -> " + Transcript::quote(browser::IEVersion(ie)));
  } else if (verb == "window-title") {
    say("IEWindowTitle -> " + Transcript::quote(browser::IEWindowTitle(ie)));
  } else if (verb == "start-page") {
    if (s.words.size() > 2) say(std::string("SetStartPage -> ") + (browser::SetStartPage(ie, s.words[2]) ? "true" : "false"));
    else say("GetStartPage -> " + Transcript::quote(browser::GetStartPage(ie)));
  } else if (verb == "animations" || verb == "script-debugger" || verb == "error-dialog") {
    if (s.words.size() > 2) {
      platform::WindowHandle h = windowArg(3);
      if (verb == "animations") browser::SetPlayAnimations(ie, s.words[2], h);
      else if (verb == "script-debugger") browser::SetScriptDebugger(ie, s.words[2], h);
      else browser::SetErrorDialog(ie, s.words[2], h);
      r.desk().loop().pumpPending();
    } else if (verb == "animations") {
      say("GetPlayAnimations -> " + Transcript::quote(browser::GetPlayAnimations(ie)));
    } else if (verb == "script-debugger") {
      say("GetScriptDebugger -> " + Transcript::quote(browser::GetScriptDebugger(ie)));
    } else {
      throw ScenarioError("usage: ie error-dialog VALUE [WINDOW]");
    }
  } else {
    throw ScenarioError("usage: ie " + usage);
  }
}

}  // namespace

std::shared_ptr<SimBrowser> NeedBrowser(Runner& r, const std::string& ref) { return needBrowser(r, ref); }

void registerBrowserCommands(Registry& reg) {
  reg.add("ie",
          "open-url URL | launch COMMAND [direct] | login-dialog on|off | default-browser | temp-folder | temp-file | "
          "notify [WINDOW] | find-process-window PID WINDOW | version | window-title | start-page [URL] | "
          "animations [VALUE [WINDOW]] | script-debugger [VALUE [WINDOW]] | error-dialog VALUE [WINDOW]",
          "Runs a browser utility as the program does (in a process of its own) and shows its answer: opening an "
          "address in a new browser, the default browser, temporary files, the notice to open browser windows, and "
          "the browser's settings.",
          ieCommand);

  reg.add("page", "URL <<END ... END  |  URL file PATH",
          "Puts a page on the simulated web at URL, from the body or from a file of the sandbox. An address with no "
          "page loads an empty one.",
          [](Runner& r, const Statement& s) {
            needWords(s, 1, 3, "URL <<END ... END | URL file PATH");
            std::string html;
            if (s.words.size() == 4 && s.words[2] == "file") {
              auto path = r.desk().sandbox().resolve(s.words[3]);
              auto content = r.desk().files().readFile(path);
              if (!content) throw ScenarioError("cannot read " + s.words[3]);
              html = *content;
            } else if (s.words.size() == 2 && s.hasBody) {
              html = s.body;
            } else {
              throw ScenarioError("usage: page URL <<END ... END | page URL file PATH");
            }
            r.desk().browsers().pages().define(s.words[1], html);
            r.say("script", "page " + Transcript::quote(s.words[1]) + " (" + std::to_string(html.size()) + " bytes)");
          });

  reg.add("browser",
          "open NAME [URL] [until interactive] [hidden] [at X Y W H] | control NAME HOST [URL] [registered] [titled] "
          "[until interactive] | navigate WINDOW URL [until interactive] [frame NAME] [click ID] | complete|stop|close|status|state WINDOW | popup WINDOW URL [click ID | on "
          "load|unload|beforeunload] | event WINDOW TYPE|none [ID] [at X Y] [frame N] | menubar WINDOW on|off | move "
          "WINDOW X Y W H | dom WINDOW [frame N] | list | trace on|off",
          "Browser windows: open one (or a browser control inside another program's window HOST), navigate it (as the user or, with click, after a click in the page), let a load "
          "waiting at interactive complete, stop a load, close it, make its page ask for a new window or handle an "
          "event, and print its page, status text, state or the shell-window list. WINDOW is a NAME given at open "
          "or a window handle.",
          browserCommand);

  reg.add("explorer", "open NAME FOLDER [tree] [hidden] [at X Y W H]",
          "Opens a file-manager window on FOLDER (class CabinetWClass, or ExploreWClass with tree); it shares the "
          "browser's window list and its commands.",
          [](Runner& r, const Statement& s) {
            if (s.words.size() < 2 || s.words[1] != "open") throw ScenarioError("usage: explorer open NAME FOLDER [tree]");
            openCommand(r, s, sim::BrowserKind::Explorer);
          });

  reg.add("dom",
          "WINDOW[:FRAME] ID show|remove [shallow]|attr NAME VALUE|style PROPERTY VALUE|prop NAME|text TEXT|html <<END|"
          "complete true|false | WINDOW[:FRAME] find TEXT",
          "Reads or edits the page of a window through the page tree, as the program would: shows an element's "
          "markup, removes it, sets an attribute, a style property, its text or its markup, reads a property, marks "
          "an image as not (or again) loaded, or looks for a text.",
          domCommand);
}

}  // namespace vornex::scenario
