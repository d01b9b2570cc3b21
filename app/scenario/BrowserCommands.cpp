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
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
namespace {
using sim::SimBrowser;
using sim::Transcript;

// Names the script gave its windows.
struct BrowserNames {
  // Built by `r.ext<BrowserNames>()` with the runner, which it does not keep. One map per runner
  // is shared by every command here, including "explorer open", "control" and `nameBrowser`.
  explicit BrowserNames(Runner&) {}
  // Script name to window handle. Writing a name again points it at the newer window, and nothing
  // here removes an entry when its window closes.
  std::map<std::string, platform::WindowHandle> names;
};

// Digits only, with no sign or point, so "-5" and "1.5" are not numbers. Window names may not pass
// this test, because lookups treat a numeric word as a handle.
bool isNumber(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// With no frame, the top window is used. Otherwise the frame is picked by index among the top
// window's frames; for example, frame 2 on a page with two frames is a scenario error.
std::shared_ptr<dom::Window> frameOrTop(const std::shared_ptr<SimBrowser>& b, std::optional<int> frame) {
  if (!frame) return b->topWindow();
  auto fs = b->topWindow()->frames();
  if (*frame < 0 || static_cast<std::size_t>(*frame) >= fs.size())
    throw ScenarioError("the page has no frame " + std::to_string(*frame));
  return std::static_pointer_cast<dom::Window>(fs[static_cast<std::size_t>(*frame)]);
}

// The document must exist and the browser must show pages. A window for which `showsPages()` is
// false fails here even when `doc()` returns one.
std::shared_ptr<dom::Document> needDocument(const std::shared_ptr<SimBrowser>& b, std::optional<int> frame) {
  auto d = frameOrTop(b, frame)->doc();
  if (!d || !b->showsPages()) throw ScenarioError("window " + std::to_string(b->handle()) + " shows no page");
  return d;
}

// Options after the fixed words: "until interactive", "hidden", "at X Y W H", "frame N|NAME",
// "click ID", "on TYPE"; the first other word is the address.
struct Options {
  // The first word that is not an option keyword, whatever its position among the options.
  std::string url;
  bool urlGiven = false;
  // Loads run to completion unless "until interactive" stops them at the interactive state.
  sim::StopAt stop = sim::StopAt::Complete;
  bool hidden = false;
  // Set by "at" with four numbers; `at` below is set by "at" with two numbers. A statement gets
  // one or the other from a single "at".
  std::optional<platform::Rect> rect;
  // Kept as a word: `browserNavigate` passes it on as a frame name, while `frameIndex` reads it as
  // a number.
  std::string frame;
  std::string click;
  std::string on;
  std::optional<platform::Point> at;
};

// Reads `s.words` from index `from` to the end. `need(i, n)` demands that the n words after word i
// exist. A second free word, or an option word missing its argument, is a usage error.
Options readOptions(const Statement& s, std::size_t from) {
  Options o;
  auto need = [&](std::size_t i, std::size_t n) {
    if (i + n >= s.words.size()) throw UsageError();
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
      // "at" takes the width and height only when both following words are digits. For example,
      // "at 10 20 300 200" gives a rectangle, while "at 10 20 hidden" gives the point 10,20 and
      // then reads "hidden" as the next option.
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
      throw UsageError();
    }
  }
  return o;
}

// An empty word means no frame, which callers pass on as -1 or as the top window.
std::optional<int> frameIndex(const std::string& f) {
  if (f.empty()) return std::nullopt;
  return static_cast<int>(toNumber(f, "the frame index"));
}

// Windows line ends become plain newlines before the text is split into transcript lines.
void printLines(Runner& r, const std::string& text) { sayLines(r, text::replaceAll(text, "\r\n", "\n"), true); }

// `s.words[0]` is the group ("browser" or "explorer"), `words[1]` is "open" and `words[2]` is the
// name. The rest are options, plus "tree" for file-manager windows only.
void openCommand(Runner& r, const Statement& s, sim::BrowserKind kind) {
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
  // Rebuilds the statement as group word plus options, so `readOptions` can start at index 1 once
  // "tree" is gone.
  Statement st = s;
  st.words = {s.words[0]};
  st.words.insert(st.words.end(), rest.begin(), rest.end());
  Options o = readOptions(st, 1);
  // A file-manager window needs a folder, which is resolved as a sandbox path. A browser may open
  // with no address and then gets an empty url.
  if (kind != sim::BrowserKind::Browser && !o.urlGiven) throw UsageError();
  if (kind != sim::BrowserKind::Browser) o.url = r.desk().sandbox().resolve(o.url);
  sim::BrowserOpenOptions bo;
  bo.kind = tree ? sim::BrowserKind::ExplorerTree : kind;
  bo.visible = !o.hidden;
  bo.rect = o.rect;
  bo.stop = o.stop;
  auto b = r.desk().browsers().open(o.url, bo);
  r.ext<BrowserNames>().names[name] = b->handle();
  // Runs the events the open queued, so their transcript lines appear before the next statement
  // runs.
  r.desk().loop().pumpPending();
}

// browser control NAME HOST [URL] [registered] [titled] [until interactive]
void controlCommand(Runner& r, const Statement& s) {
  // Words: "browser control NAME HOST ..."; HOST goes through `needWindow`, so it may be a handle
  // or an exact caption.
  std::string name = s.words[2];
  if (isNumber(name)) throw ScenarioError("a window name must not be a number");
  sim::BrowserOpenOptions bo;
  bo.kind = sim::BrowserKind::Control;
  bo.host = needWindow(r, s.words[3]);
  std::vector<std::string> rest;
  // "registered" and "titled" are taken out here; everything else goes to `readOptions`.
  for (std::size_t i = 4; i < s.words.size(); ++i) {
    if (s.words[i] == "registered") bo.registered = true;
    else if (s.words[i] == "titled") bo.captionShowsTitle = true;
    else rest.push_back(s.words[i]);
  }
  Statement st = s;
  st.words = {s.words[0]};
  st.words.insert(st.words.end(), rest.begin(), rest.end());
  Options o = readOptions(st, 1);
  // A control takes only an address and "until interactive". Position, visibility, frame, click
  // and event options are rejected.
  if (o.hidden || o.rect || o.at || !o.frame.empty() || !o.click.empty() || !o.on.empty()) throw UsageError();
  bo.stop = o.stop;
  auto b = r.desk().browsers().open(o.url, bo);
  // `open` returns null when the host window cannot hold a control.
  if (!b) throw ScenarioError("window " + s.words[3] + " cannot hold a browser control");
  r.ext<BrowserNames>().names[name] = b->handle();
  r.say("browser", std::to_string(b->handle()) + " browser control in window " + std::to_string(bo.host) +
                       (bo.registered ? ", registered as a browser" : ""));
  r.desk().loop().pumpPending();
}

// A form over the browser window named by the third word.
Handler onBrowser(
    std::function<void(Runner&, const Statement&, const std::shared_ptr<SimBrowser>&, const std::string&)> act) {
  // Looks up the window by name or handle before the action runs. The action gets the handle as
  // text for its transcript lines.
  return [act](Runner& r, const Statement& s) {
    auto b = needBrowser(r, s.words[2]);
    act(r, s, b, std::to_string(b->handle()));
  };
}

using BrowserPtr = std::shared_ptr<SimBrowser>;
using Handle = std::string;

// Lists only the windows the browser set counts as registered shell windows. A window the window
// list cannot find prints empty class and caption.
void browserList(Runner& r, const Statement&) {
  auto& desk = r.desk();
  auto ws = desk.browsers().registeredWindows();
  r.say("browser", "shell windows: " + std::to_string(ws.size()));
  for (const auto& b : ws) {
    auto* w = desk.windows().find(b->handle());
    r.say("|", std::to_string(b->handle()) + " class " + Transcript::quote(w ? w->spec.className : "") + " caption " +
                   Transcript::quote(w ? w->spec.caption : "") + " at " +
                   Transcript::quote(desk.browsers().showPaths(b->locationURL())) + " ready state " +
                   std::to_string(b->readyState()));
  }
}

// Words: "browser navigate WINDOW URL ...", so options start at 3.
void browserNavigate(Runner& r, const Statement& s, const BrowserPtr& b, const Handle&) {
  Options o = readOptions(s, 3);
  if (!o.urlGiven) throw UsageError();
  // A window that does not show pages (a file-manager window) takes a sandbox path unless the
  // address is already a "file:" URL.
  if (!b->showsPages() && !text::istartsWith(o.url, "file:")) o.url = r.desk().sandbox().resolve(o.url);
  // With "click ID", the navigation runs while a click on that element is the current page event.
  // The event is cleared afterwards, so later actions do not see it.
  if (!o.click.empty() && !b->setEvent({"click", o.click, std::nullopt, -1}))
    throw ScenarioError("the page has no element " + o.click);
  b->navigate(o.url, o.frame, o.stop);
  b->clearEvent();
  r.desk().loop().pumpPending();
}

// The new-window request is made either as the result of a click (optionally at a point) or during
// a page event such as load or unload, never both.
void browserPopup(Runner& r, const Statement& s, const BrowserPtr& b, const Handle& h) {
  Options o = readOptions(s, 3);
  if (!o.urlGiven || (!o.click.empty() && !o.on.empty())) throw UsageError();
  if (!o.click.empty() && !b->setEvent({"click", o.click, o.at, -1}))
    throw ScenarioError("the page has no element " + o.click);
  // Event types are lowercased, so "on Load" and "on load" ask for the same event.
  if (!o.on.empty() && !b->setEvent({text::toLower(o.on), "", std::nullopt, -1}))
    throw ScenarioError("window " + h + " shows no page");
  b->requestNewWindow(o.url);
  b->clearEvent();
  r.desk().loop().pumpPending();
}

// Words: "browser event WINDOW TYPE|none ...". Options start at 4, and the first free word is the
// element ID, read into `o.url`. For example, "event w click btn at 5 5 frame 1" sets `{"click",
// "btn", {5,5}, 1}`.
void browserEvent(Runner& r, const Statement& s, const BrowserPtr& b, const Handle& h) {
  Options o = readOptions(s, 4);
  auto frame = frameIndex(o.frame);
  if (s.words[3] == "none") {
    // Clears the handled event in the given frame, or passes -1 when no frame is named.
    b->clearEvent(frame.value_or(-1));
    r.say("browser", h + " page handles no event");
    return;
  }
  if (!b->setEvent({text::toLower(s.words[3]), o.url, o.at, frame.value_or(-1)}))
    throw ScenarioError("no such element or frame in window " + h);
}

// Prints the browser's ready state as a number and a name, busy and visible flags, the document's
// own ready state (or none) and the location through `showPaths`.
void browserState(Runner& r, const Statement&, const BrowserPtr& b, const Handle& h) {
  auto d = b->document();
  r.say("browser", h + " ready state " + std::to_string(b->readyState()) + " (" +
                       std::string(platform::readyStateName(b->readyState())) + "), " +
                       (b->busy() ? "busy" : "not busy") + ", document " +
                       (d ? Transcript::quote(d->readyState()) : std::string("none")) + ", " +
                       (b->visible() ? "visible" : "hidden") + ", at " +
                       Transcript::quote(r.desk().browsers().showPaths(b->locationURL())));
}

std::vector<Form> browserForms() {
  return {
      {"open NAME [URL] [until interactive] [hidden] [at X Y W H]",
       [](Runner& r, const Statement& s) { openCommand(r, s, sim::BrowserKind::Browser); }},
      {"control NAME HOST [URL] [registered] [titled] [until interactive]", controlCommand},
      {"navigate WINDOW URL [until interactive] [frame NAME] [click ID]", onBrowser(browserNavigate)},
      {"complete WINDOW", onBrowser([](Runner& r, const Statement&, const BrowserPtr& b, const Handle& h) {
         // `completeLoad` is false when no load was stopped at interactive.
         if (!b->completeLoad()) throw ScenarioError("window " + h + " has no load waiting at interactive");
         r.desk().loop().pumpPending();
       })},
      {"stop WINDOW", onBrowser([](Runner& r, const Statement&, const BrowserPtr& b, const Handle&) {
         b->stop();
         r.desk().loop().pumpPending();
       })},
      {"close WINDOW [popup URL]", onBrowser([](Runner& r, const Statement& s, const BrowserPtr& b, const Handle&) {
         // Five words means "close WINDOW popup URL"; the URL is set as a popup the page asks for
         // as it unloads.
         if (s.words.size() == 5) b->setUnloadPopup(s.words[4]);
         // A control goes with the window that holds it.
         r.desk().windows().postClose(b->topLevelHandle());
         r.desk().loop().pumpPending();
       })},
      {"status WINDOW", onBrowser([](Runner& r, const Statement&, const BrowserPtr& b, const Handle& h) {
         r.say("browser", h + " status text " + Transcript::quote(b->statusText()));
       })},
      {"state WINDOW", onBrowser(browserState)},
      {"popup WINDOW URL [click ID [at X Y] | on load|unload|beforeunload]", onBrowser(browserPopup)},
      {"event WINDOW TYPE|none [ID] [at X Y] [frame N]", onBrowser(browserEvent)},
      {"menubar WINDOW on|off", onBrowser([](Runner& r, const Statement& s, const BrowserPtr& b, const Handle&) {
         b->showMenuBar(s.words[3] == "on");
         r.desk().loop().pumpPending();
       })},
      {"move WINDOW X Y W H", onBrowser([](Runner& r, const Statement& s, const BrowserPtr& b, const Handle& h) {
         // Sets the geometry from four numbers; the transcript line echoes the words as the script
         // wrote them.
         b->setGeometry({static_cast<int>(toNumber(s.words[3], "X")), static_cast<int>(toNumber(s.words[4], "Y")),
                         static_cast<int>(toNumber(s.words[5], "the width")),
                         static_cast<int>(toNumber(s.words[6], "the height"))});
         r.say("browser", h + " at " + s.words[3] + "," + s.words[4] + " size " + s.words[5] + "x" + s.words[6]);
       })},
      {"dom WINDOW [frame N]", onBrowser([](Runner& r, const Statement& s, const BrowserPtr& b, const Handle& h) {
         // "dom WINDOW [frame N]": any free word is a usage error, and the frame must be a number.
         Options o = readOptions(s, 3);
         if (o.urlGiven) throw UsageError();
         auto d = needDocument(b, frameIndex(o.frame));
         r.say("browser", h + " page " + Transcript::quote(d->URL()) + " (" + d->readyState() + "):");
         printLines(r, d->documentElement()->outerHTML());
       })},
      {"list", browserList},
      {"trace on|off", [](Runner& r, const Statement& s) { r.desk().browsers().traceEvents = s.words[2] == "on"; }},
  };
}

// dom WINDOW[:FRAME] ID VERB ...: the script edits or reads a page through the page tree.
struct DomTarget {
  // The handle as text, for transcript lines.
  std::string handle;
  std::shared_ptr<dom::Document> document;
};

// "WINDOW:FRAME" splits at the first colon. For example, "w1:0" is frame 0 of the window named w1,
// while "w1" alone is its top document.
DomTarget domTarget(Runner& r, const Statement& s) {
  std::string ref = s.words[1];
  std::optional<int> frame;
  if (auto colon = ref.find(':'); colon != std::string::npos) {
    frame = static_cast<int>(toNumber(ref.substr(colon + 1), "the frame index"));
    ref = ref.substr(0, colon);
  }
  auto b = needBrowser(r, ref);
  return {std::to_string(b->handle()), needDocument(b, frame)};
}

// A form over one element of the page: the handle, the element and how the transcript names it.
Handler onElement(
    std::function<void(Runner&, const Statement&, const std::string&, platform::ElementPtr, const std::string&)> act) {
  // `s.words[2]` is the element ID. The label passed on reads like "DIV id=menu", taking the tag
  // name from the element.
  return [act](Runner& r, const Statement& s) {
    DomTarget t = domTarget(r, s);
    auto el = t.document->getElementById(s.words[2]);
    if (!el) throw ScenarioError("the page has no element " + s.words[2]);
    act(r, s, t.handle, el, el->tagName() + " id=" + s.words[2]);
  };
}

// Searches the document's text range for the words after the first three joined together. A page
// without a text range reports "not found", the same as a missing text.
void domFind(Runner& r, const Statement& s) {
  DomTarget t = domTarget(r, s);
  auto range = t.document->createTextRange();
  std::string what = joinFrom(s, 3);
  if (!range || !range->findText(what)) {
    r.say("dom", t.handle + " text " + Transcript::quote(what) + " not found");
    return;
  }
  auto p = range->parentElement();
  // Reports the matched text as the range holds it and the element containing it, with the id only
  // when it has one.
  r.say("dom", t.handle + " text " + Transcript::quote(range->text()) + " found in " + (p ? p->tagName() : "nothing") +
                   (p && !p->id().empty() ? " id=" + p->id() : std::string()));
}

std::vector<Form> domForms() {
  using E = platform::ElementPtr;
  using S = std::string;
  return {
      {"WINDOW[:FRAME] find TEXT...", domFind},
      {"WINDOW[:FRAME] ID show", onElement([](Runner& r, const Statement&, const S& h, E el, const S& who) {
         r.say("dom", h + " " + who + ":");
         printLines(r, el->outerHTML());
       })},
      {"WINDOW[:FRAME] ID remove [shallow]",
       onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         // Four words ("dom W ID remove") removes the element with its content. A fifth word
         // ("shallow") removes only the element and keeps its content in place.
         bool deep = s.words.size() == 4;
         el->removeNode(deep);
         r.say("dom", h + " removed " + who + (deep ? "" : " (its content stays)"));
       })},
      {"WINDOW[:FRAME] ID attr NAME VALUE",
       onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         el->setAttribute(s.words[4], s.words[5]);
         // The attribute name is shown lowercased and the value quoted.
         r.say("dom", h + " " + who + " " + text::toLower(s.words[4]) + " = " + Transcript::quote(s.words[5]));
       })},
      {"WINDOW[:FRAME] ID style PROPERTY VALUE",
       onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         // The property name and value go to the element's style as written.
         el->style()->set(s.words[4], s.words[5]);
         r.say("dom", h + " " + who + " style " + s.words[4] + " = " + Transcript::quote(s.words[5]));
       })},
      {"WINDOW[:FRAME] ID prop NAME", onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         // A property the element does not have prints as null, not as an empty string.
         auto v = el->property(s.words[4]);
         r.say("dom", h + " " + who + " " + s.words[4] + " = " + (v ? Transcript::quote(*v) : std::string("null")));
       })},
      {"WINDOW[:FRAME] ID text TEXT...", onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         el->setInnerText(joinFrom(s, 4));
         r.say("dom", h + " " + who + " text set");
       })},
      {"WINDOW[:FRAME] ID html <<END ... END",
       onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         // The markup must come as a body. One trailing newline is dropped, so the markup ends
         // with the last body line.
         if (!s.hasBody) throw UsageError("the markup is a body");
         std::string body = s.body;
         if (!body.empty() && body.back() == '\n') body.pop_back();
         el->setInnerHTML(body);
         r.say("dom", h + " " + who + " content replaced");
       })},
      {"WINDOW[:FRAME] ID complete true|false",
       onElement([](Runner& r, const Statement& s, const S& h, E el, const S& who) {
         // An image that did not arrive (a web bug whose server never answered) on a page that did.
         if (el->tagName() != "IMG") throw ScenarioError(who + " is not an image");
         // The completeness flag is set on the node behind the element pointer, then read back
         // through the "complete" property so the transcript shows what the page sees.
         std::static_pointer_cast<dom::Node>(el)->setImageComplete(s.words[4] == "true");
         r.say("dom", h + " " + who + " complete = " + Transcript::quote(el->property("complete").value_or("")));
       })},
  };
}

// --- ie: the browser utilities, run as the program runs them, in a process of their own ----------

browser::IEUtilities& utilities(Runner& r) { return services(r, "browser utilities").utilities(); }

// Every utility result goes to the transcript under the "ie" label.
void sayIE(Runner& r, const std::string& t) { r.say("ie", t); }

// A window given by the name the script gave it or by its handle; 0 when the word is not there.
platform::WindowHandle windowArg(Runner& r, const Statement& s, std::size_t i) {
  // Names from "browser open" and "control" come before numbers, so a named window is found by its
  // name. Any other word must be a number and is used as a handle without checking that the window
  // exists.
  if (i >= s.words.size()) return 0;
  auto& names = r.ext<BrowserNames>().names;
  if (auto it = names.find(s.words[i]); it != names.end()) return it->second;
  return static_cast<platform::WindowHandle>(toNumber(s.words[i], "the window"));
}

// Gets (without VALUE) or sets (and tells WINDOW) one of the browser's settings.
Handler browserSetting(std::string (*get)(browser::IEUtilities&), const char* getName,
                       void (*set)(browser::IEUtilities&, const std::string&, platform::WindowHandle&)) {
  // A third word means VALUE was given: the setter gets it and the optional window (0 when
  // absent), then queued events are pumped. Otherwise the getter's answer is printed under
  // `getName`.
  return [get, getName, set](Runner& r, const Statement& s) {
    auto& ie = utilities(r);
    if (s.words.size() > 2) {
      platform::WindowHandle h = windowArg(r, s, 3);
      set(ie, s.words[2], h);
      r.desk().loop().pumpPending();
    } else {
      sayIE(r, std::string(getName) + " -> " + Transcript::quote(get(ie)));
    }
  };
}

std::vector<Form> ieForms() {
  return {
      {"open-url URL",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // The launched-browser process id is compared before and after the call to tell whether
         // `OpenURL` started a process.
         auto before = ie.state.launchedBrowserPid;
         browser::OpenURL(ie, s.words[2]);
         sayIE(r, "OpenURL(" + Transcript::quote(s.words[2]) + ")" +
                      (ie.state.launchedBrowserPid != before
                           ? " started process " + std::to_string(ie.state.launchedBrowserPid)
                           : std::string(" started nothing")));
         r.desk().loop().pumpPending();
       }},
      {"launch COMMAND [direct]",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // A fourth word ("direct") is passed as the boolean flag; the answer and the current
         // launched-browser process id are printed.
         bool ok = browser::LaunchProcess(ie, s.words[2], s.words.size() == 4);
         sayIE(r, "LaunchProcess -> " + yes(ok) + ", launched-browser process id " +
                      std::to_string(ie.state.launchedBrowserPid));
         r.desk().loop().pumpPending();
       }},
      {"login-dialog on|off",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // Only the utilities' state flag changes; nothing is opened or pumped.
         ie.state.loginDialogOpen = s.words[2] == "on";
         sayIE(r, std::string("password dialog ") + (ie.state.loginDialogOpen ? "open" : "closed"));
       }},
      {"default-browser",
       [](Runner& r, const Statement&) {
         // `code` is filled in by the call and printed next to the path.
         std::int32_t code = 0;
         std::string path = browser::DefaultBrowserPath(utilities(r), code);
         sayIE(r, "DefaultBrowserPath -> " + Transcript::quote(path) + " code " + std::to_string(code));
       }},
      {"temp-folder",
       [](Runner& r, const Statement&) {
         // The folder is shown with `shownPath`, the same display form the file commands use.
         sayIE(r, "TempFolder -> " + Transcript::quote(shownPath(r, browser::TempFolder(utilities(r)))));
       }},
      {"temp-file",
       [](Runner& r, const Statement&) {
         sayIE(r, "NewTempFileName -> " + Transcript::quote(browser::NewTempFileName(utilities(r))));
       }},
      {"notify [WINDOW]",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // With no WINDOW the notice goes out with handle 0.
         platform::WindowHandle h = windowArg(r, s, 2);
         browser::NotifyBrowsers(ie, h);
         sayIE(r, "NotifyBrowsers -> " + std::to_string(h));
       }},
      {"find-process-window PID WINDOW",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // The process id is taken as a number and the window through `windowArg`, so a name or a
         // handle works.
         auto h = browser::FindProcessWindow(ie, toNumber(s.words[2], "the process id"), windowArg(r, s, 3));
         sayIE(r, "FindProcessWindow -> " + std::to_string(h));
       }},
      {"version",
       [](Runner& r, const Statement&) {
         sayIE(r, "IEVersion -> " + Transcript::quote(browser::IEVersion(utilities(r))));
       }},
      {"window-title",
       [](Runner& r, const Statement&) {
         sayIE(r, "IEWindowTitle -> " + Transcript::quote(browser::IEWindowTitle(utilities(r))));
       }},
      {"start-page [URL]",
       [](Runner& r, const Statement& s) {
         auto& ie = utilities(r);
         // With URL it sets the start page and prints whether that succeeded; without one it
         // prints the current start page.
         if (s.words.size() > 2) sayIE(r, "SetStartPage -> " + yes(browser::SetStartPage(ie, s.words[2])));
         else sayIE(r, "GetStartPage -> " + Transcript::quote(browser::GetStartPage(ie)));
       }},
      {"animations [VALUE [WINDOW]]",
       browserSetting(browser::GetPlayAnimations, "GetPlayAnimations", browser::SetPlayAnimations)},
      {"script-debugger [VALUE [WINDOW]]",
       browserSetting(browser::GetScriptDebugger, "GetScriptDebugger", browser::SetScriptDebugger)},
      {"error-dialog VALUE [WINDOW]",
       [](Runner& r, const Statement& s) {
         // Unlike animations and script-debugger, this setting has no getter form, so VALUE is
         // required and the window is the fourth word.
         platform::WindowHandle h = windowArg(r, s, 3);
         browser::SetErrorDialog(utilities(r), s.words[2], h);
         r.desk().loop().pumpPending();
       }},
  };
}

// Four words ("page URL file PATH") reads the page from a sandbox file. Any other shape needs a
// body; the fourth word must be "file".
void pageCommand(Runner& r, const Statement& s) {
  std::string html;
  if (s.words.size() == 4) {
    if (s.words[2] != "file") throw UsageError();
    auto content = r.desk().files().readFile(r.desk().sandbox().resolve(s.words[3]));
    if (!content) throw ScenarioError("cannot read " + s.words[3]);
    html = *content;
  } else {
    if (!s.hasBody) throw UsageError("the page is a body");
    html = s.body;
  }
  // The page is registered under the URL as written; the transcript reports its size in bytes.
  r.desk().browsers().pages().define(s.words[1], html);
  r.say("script", "page " + Transcript::quote(s.words[1]) + " (" + std::to_string(html.size()) + " bytes)");
}

}  // namespace

// Names are tried first, then an all-digit handle. Anything else, or a handle the browser set
// cannot find, is a scenario error.
std::shared_ptr<SimBrowser> needBrowser(Runner& r, const std::string& ref) {
  auto& names = r.ext<BrowserNames>().names;
  platform::WindowHandle h = 0;
  if (auto it = names.find(ref); it != names.end()) h = it->second;
  else if (isNumber(ref)) h = static_cast<platform::WindowHandle>(toNumber(ref, "the window"));
  auto b = h ? r.desk().browsers().find(h) : nullptr;
  if (!b) throw ScenarioError("no open browser window " + ref);
  return b;
}

// Enforces the same no-number rule as open, since a numeric name would be ambiguous with a handle.
void nameBrowser(Runner& r, const std::string& name, platform::WindowHandle handle) {
  if (isNumber(name)) throw ScenarioError("a window name must not be a number");
  r.ext<BrowserNames>().names[name] = handle;
}

void registerBrowserCommands(Registry& reg) {
  reg.add("ie",
          "Runs a browser utility as the program does (in a process of its own) and shows its answer: opening an "
          "address in a new browser, the default browser, temporary files, the notice to open browser windows, and "
          "the browser's settings.",
          ieForms());

  reg.add("page", "URL <<END ... END | URL file PATH",
          "Puts a page on the simulated web at URL, from the body or from a file of the sandbox. An address with no "
          "page loads an empty one.",
          pageCommand);

  reg.add("browser",
          "Browser windows: open one (or a browser control inside another program's window HOST), navigate it (as "
          "the user or, with click, after a click in the page), let a load waiting at interactive complete, stop a "
          "load, close it, make its page ask for a new window or handle an event, and print its page, status text, "
          "state or the shell-window list. WINDOW is a NAME given at open or a window handle.",
          browserForms());

  // The file-manager open writes into the same name map as browser open, which is why "browser"
  // commands accept its windows.
  reg.add("explorer",
          "Opens a file-manager window on FOLDER (class CabinetWClass, or ExploreWClass with tree); it shares the "
          "browser's window list and its commands.",
          {{"open NAME FOLDER [tree] [hidden] [at X Y W H]",
            [](Runner& r, const Statement& s) { openCommand(r, s, sim::BrowserKind::Explorer); }}});

  // The element forms locate their element through `getElementById` on the window's or frame's
  // document.
  reg.add("dom",
          "Reads or edits the page of a window through the page tree, as the program would: shows an element's "
          "markup, removes it, sets an attribute, a style property, its text or its markup, reads a property, marks "
          "an image as not (or again) loaded, or looks for a text.",
          domForms());
}

}  // namespace vornex::scenario
