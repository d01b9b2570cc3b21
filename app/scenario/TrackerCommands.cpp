// The tracker's vocabulary: browser windows that register without a page or close in two steps,
// the running program's tracker and its handlers, the shared pop-up state, the program flags the
// handlers read and write, and the browser-side password dialog.
#include <string>

#include "browser/clsIEcollection.h"
#include "common/Text.h"
#include "scenario/BrowserRefs.h"
#include "scenario/Runner.h"
#include "scenario/ShellStandIns.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
namespace {
using sim::Transcript;

std::string onOff(bool b) { return b ? "on" : "off"; }

std::string dateText(const DateTime& d) { return Transcript::quote(d.ms() == 0 ? std::string() : d.toGeneralText()); }

bool onOffWord(const std::string& w) {
  if (w == "on" || w == "true") return true;
  if (w == "off" || w == "false") return false;
  throw ScenarioError("expected on or off, not " + w);
}

// browser-window open NAME [URL|empty|busy] [caption TEXT] [hidden]
void openWindow(Runner& r, const Statement& s) {
  const std::string usage = "open NAME [URL|empty|busy] [caption TEXT] [hidden]";
  if (s.words.size() < 3) throw ScenarioError("usage: browser-window " + usage);
  sim::BrowserOpenOptions o;
  std::string url;
  for (std::size_t i = 3; i < s.words.size(); ++i) {
    const std::string& w = s.words[i];
    if (w == "empty") o.navigate = false;
    else if (w == "busy") o.navigate = false, o.busy = true;
    else if (w == "hidden") o.visible = false;
    else if (w == "caption" && i + 1 < s.words.size()) o.caption = s.words[++i];
    else if (url.empty()) url = w;
    else throw ScenarioError("usage: browser-window " + usage);
  }
  if (!o.navigate && !url.empty()) throw ScenarioError("an empty or busy window has no address");
  auto b = r.desk().browsers().open(url, o);
  NameBrowser(r, s.words[2], b->handle());
  if (!o.navigate) r.say("browser", std::to_string(b->handle()) + (o.busy ? " busy" : " empty") + ", no page");
  r.desk().loop().pumpPending();
}

void browserWindowCommand(Runner& r, const Statement& s) {
  const std::string usage = "open NAME [URL|empty|busy] [caption TEXT] [hidden] | quit-notice|revoke|vanish WINDOW";
  if (s.words.size() < 2) throw ScenarioError("usage: browser-window " + usage);
  const std::string& verb = s.words[1];
  if (verb == "open") return openWindow(r, s);
  needWords(s, 2, 2, usage);
  auto b = NeedBrowser(r, s.words[2]);
  const std::string h = std::to_string(b->handle());
  if (verb == "quit-notice") {
    r.say("browser", h + " announces it quits");
    b->quitNotice();
  } else if (verb == "revoke" || verb == "vanish") {
    r.say("browser", h + (verb == "revoke" ? " goes" : " vanishes without a word"));
    r.desk().windows().destroy(b->handle());
  } else {
    throw ScenarioError("usage: browser-window " + usage);
  }
  r.desk().loop().pumpPending();
}

browser::clsIEcollection& needTracker(Runner& r) {
  auto& p = r.ext<ShellState>().needRunning();
  ProgramTracker* t = p.standIns->programTrackers.current;
  browser::clsIEcollection* c = t ? t->Collection() : nullptr;
  if (!c) throw ScenarioError("the running program has no tracker (the protection is off)");
  return *c;
}

void trackerCommand(Runner& r, const Statement& s) {
  const std::string usage = "show | handler WINDOW | shared | set last-opener URL";
  needWords(s, 1, 3, usage);
  const std::string& verb = s.words[1];
  if (verb == "show") {
    needWords(s, 1, 1, usage);
    auto& t = needTracker(r);
    r.say("tracker", std::to_string(t.Count()) + " handlers, keys " + Transcript::quote(t.KeyList()) + ", active " +
                         Transcript::quote(t.ActiveBrowsers()) + ", pending close " +
                         Transcript::quote(t.PendingClose()));
  } else if (verb == "handler") {
    needWords(s, 2, 2, usage);
    auto& t = needTracker(r);
    auto b = NeedBrowser(r, s.words[2]);
    auto h = t.Item(std::to_string(b->handle()));
    if (!h) {
      r.say("tracker", "no handler for window " + std::to_string(b->handle()));
      return;
    }
    r.say("tracker", "handler " + std::to_string(h->IEhwnd) + ": load state " + std::to_string(h->HomePageLoading) +
                         ", home page " + onOff(h->HomePage) + ", loading page " + Transcript::quote(h->LoadingPage) +
                         ", new window pending " + onOff(h->newWindowPending) + ", page clicked " +
                         onOff(h->pageClicked) + ", download " + onOff(h->downloadNavigation) + ", quitting " +
                         onOff(h->quitting) + ", last document " + Transcript::quote(h->lastDocumentUrl) +
                         ", top document " +
                         (h->topDocument ? Transcript::quote(h->topDocument->URL()) : std::string("none")));
  } else if (verb == "shared") {
    needWords(s, 1, 1, usage);
    auto& pop = needTracker(r).Context().popup;
    r.say("tracker",
          "last opener " + Transcript::quote(pop.LastOpenerURL) + ", last pop-up link " +
              Transcript::quote(pop.LastPopupLink) + ", last click " + dateText(pop.LastClickTime) +
              ", last navigate " + dateText(pop.LastNavigateTime) + ", quick disabled " + onOff(pop.QuickDisabled) +
              ", opener document " +
              (pop.PopupOpenerDocument ? Transcript::quote(pop.PopupOpenerDocument->URL()) : std::string("none")));
  } else if (verb == "set" && s.words.size() == 4 && s.words[2] == "last-opener") {
    needTracker(r).Context().popup.LastOpenerURL = s.words[3];
    r.say("tracker", "last opener " + Transcript::quote(s.words[3]));
  } else {
    throw ScenarioError("usage: tracker " + usage);
  }
}

void programFlagCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "show | set pause-request|crunch-cookies|login-dialog on|off | set cleaned-items N | set "
      "login-time|last-activity DATE";
  needWords(s, 1, 3, usage);
  auto& a = r.ext<ShellState>().needRunning().main->State();
  const std::string& verb = s.words[1];
  if (verb == "show") {
    needWords(s, 1, 1, usage);
  } else if (verb == "set") {
    needWords(s, 3, 3, usage);
    const std::string& name = s.words[2];
    const std::string& value = s.words[3];
    if (name == "pause-request") a.pauseRequest = onOffWord(value);
    else if (name == "crunch-cookies") a.crunchCookies = onOffWord(value);
    else if (name == "login-dialog") a.loginDialogOpen = onOffWord(value);
    else if (name == "cleaned-items") a.cleanedItems = static_cast<std::int32_t>(toNumber(value, "the count"));
    else if (name == "login-time" || name == "last-activity") {
      auto d = DateTime::parse(value);
      if (!d) throw ScenarioError("not a date: " + value);
      (name == "login-time" ? a.loginTime : a.lastClickTime) = *d;
    } else {
      throw ScenarioError("usage: program-flag " + usage);
    }
  } else {
    throw ScenarioError("usage: program-flag " + usage);
  }
  r.say("program", "pause request " + onOff(a.pauseRequest) + ", cleaned items " + std::to_string(a.cleanedItems) +
                       ", crunch cookies " + onOff(a.crunchCookies) + ", login dialog " + onOff(a.loginDialogOpen) +
                       ", login time " + dateText(a.loginTime) + ", last activity " + dateText(a.lastClickTime));
}

void loginCommand(Runner& r, const Statement& s) {
  const std::string usage = "show | answer ok|cancel";
  needWords(s, 1, 2, usage);
  auto& p = r.ext<ShellState>().needRunning();
  LoginDialog* d = p.standIns->loginDialogs.shown;
  if (s.words[1] == "show") {
    needWords(s, 1, 1, usage);
    r.say("login",
          d ? std::string("a browser window's password dialog is shown") : std::string("no password dialog is shown"));
  } else if (s.words[1] == "answer" && s.words.size() == 3 && (s.words[2] == "ok" || s.words[2] == "cancel")) {
    if (!d) throw ScenarioError("no browser window's password dialog is shown");
    d->Answer(s.words[2] == "ok");
    r.desk().loop().pumpPending();
  } else {
    throw ScenarioError("usage: login " + usage);
  }
}

}  // namespace

void registerTrackerCommands(Registry& reg) {
  reg.add("browser-window", "open NAME [URL|empty|busy] [caption TEXT] [hidden] | quit-notice|revoke|vanish WINDOW",
          "Browser windows as the tracker meets them: one that registers with the shell windows and never navigates "
          "(empty, or reporting itself busy), one with a caption of its own; a close in two steps (quit-notice: "
          "OnQuit now, the window stays; revoke: the window goes and the shell windows revoke it) and a window that "
          "vanishes without OnQuit.",
          browserWindowCommand);
  reg.add("tracker", "show | handler WINDOW | shared | set last-opener URL",
          "The running program's tracker of the browser windows: its handler count, key list, active list and "
          "pending-close list; one window's handler; the pop-up state the handlers share; setting the address of "
          "the last window that asked for a pop-up.",
          trackerCommand);
  reg.add("program-flag",
          "show | set pause-request|crunch-cookies|login-dialog on|off | set cleaned-items N | set "
          "login-time|last-activity DATE",
          "Shows or sets the running program's flags that the browser windows' handlers read and write: the pause "
          "request, the cleaned-item counter, cookie crunching, the login-dialog flag, the login time and the last "
          "activity time.",
          programFlagCommand);
  reg.add("login", "show | answer ok|cancel",
          "The password dialog a browser window opens for itself: whether one is shown, and the user's answer (ok "
          "after a right password, which counts as a login now; cancel).",
          loginCommand);
}

}  // namespace vornex::scenario
