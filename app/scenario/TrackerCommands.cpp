// The tracker's vocabulary: browser windows that register without a page or close in two steps,
// the running program's tracker and its handlers, the shared pop-up state, the program flags the
// handlers read and write, and the browser-side password dialog.
#include <string>

#include "browser/clsIEcollection.h"
#include "common/Text.h"
#include "scenario/BrowserRefs.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/ShellStandIns.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
namespace {
using sim::Transcript;

// A zero date is shown as an empty quoted string rather than a formatted date.
std::string dateText(const DateTime& d) { return Transcript::quote(d.ms() == 0 ? std::string() : d.toGeneralText()); }

void openWindow(Runner& r, const Statement& s) {
  sim::BrowserOpenOptions o;
  std::string url;
  // Options follow the window name in any order: "empty" and "busy" both stop navigation, "busy"
  // also marks the window busy, "caption" takes the next word, and any other word becomes the
  // address, the last one winning.
  for (std::size_t i = 3; i < s.words.size(); ++i) {
    const std::string& w = s.words[i];
    if (w == "empty") o.navigate = false;
    else if (w == "busy") o.navigate = false, o.busy = true;
    else if (w == "hidden") o.visible = false;
    else if (w == "caption" && i + 1 < s.words.size()) o.caption = s.words[++i];
    else url = w;
  }
  // Checked after the loop, so an address given before or after "empty" or "busy" is rejected
  // alike.
  if (!o.navigate && !url.empty()) throw ScenarioError("an empty or busy window has no address");
  auto b = r.desk().browsers().open(url, o);
  // The script name is bound to the new window's handle so later statements can refer to it.
  nameBrowser(r, s.words[2], b->handle());
  if (!o.navigate) r.say("browser", std::to_string(b->handle()) + (o.busy ? " busy" : " empty") + ", no page");
  // Pumping lets the shell-window registration reach the program's tracker before the next
  // statement.
  r.desk().loop().pumpPending();
}

// quit-notice: OnQuit now, the window stays; revoke: the window goes and the shell windows revoke
// it; vanish: it goes without a word.
void closeWindow(Runner& r, const Statement& s) {
  const std::string& verb = s.words[1];
  auto b = needBrowser(r, s.words[2]);
  const std::string h = std::to_string(b->handle());
  // A quit notice leaves the window in place, so its handler sees OnQuit while the window still
  // exists.
  if (verb == "quit-notice") {
    r.say("browser", h + " announces it quits");
    b->quitNotice();
  } else {
    r.say("browser", h + (verb == "revoke" ? " goes" : " vanishes without a word"));
    // Revoke and vanish both destroy the window here; they differ only in the transcript line.
    r.desk().windows().destroy(b->handle());
  }
  r.desk().loop().pumpPending();
}

browser::clsIEcollection& needTracker(Runner& r) {
  auto& p = r.ext<ShellState>().needRunning();
  ProgramTracker* t = p.standIns->programTrackers.current;
  browser::clsIEcollection* c = t ? t->collection() : nullptr;
  if (!c) throw ScenarioError("the running program has no tracker (the protection is off)");
  return *c;
}

void trackerShow(Runner& r, const Statement&) {
  auto& t = needTracker(r);
  r.say("tracker", std::to_string(t.Count()) + " handlers, keys " + Transcript::quote(t.KeyList()) + ", active " +
                       Transcript::quote(t.ActiveBrowsers()) + ", pending close " +
                       Transcript::quote(t.PendingClose()));
}

void trackerHandler(Runner& r, const Statement& s) {
  auto& t = needTracker(r);
  auto b = needBrowser(r, s.words[2]);
  // Handlers are keyed by the window handle written in decimal, so window 1234 is looked up as
  // "1234"; a missing handler is reported, not thrown.
  auto h = t.Item(std::to_string(b->handle()));
  if (!h) {
    r.say("tracker", "no handler for window " + std::to_string(b->handle()));
    return;
  }
  // A handler with no top document shows "none".
  r.say("tracker", "handler " + std::to_string(h->IEhwnd) + ": load state " + std::to_string(h->HomePageLoading) +
                       ", home page " + onOff(h->HomePage) + ", loading page " + Transcript::quote(h->LoadingPage) +
                       ", new window pending " + onOff(h->newWindowPending) + ", page clicked " +
                       onOff(h->pageClicked) + ", download " + onOff(h->downloadNavigation) + ", quitting " +
                       onOff(h->quitting) + ", last document " + Transcript::quote(h->lastDocumentUrl) +
                       ", top document " +
                       (h->topDocument ? Transcript::quote(h->topDocument->URL()) : std::string("none")));
}

void trackerShared(Runner& r, const Statement&) {
  auto& pop = needTracker(r).Context().popup;
  r.say("tracker",
        "last opener " + Transcript::quote(pop.LastOpenerURL) + ", last pop-up link " +
            Transcript::quote(pop.LastPopupLink) + ", last click " + dateText(pop.LastClickTime) + ", last navigate " +
            dateText(pop.LastNavigateTime) + ", quick disabled " + onOff(pop.QuickDisabled) + ", opener document " +
            (pop.PopupOpenerDocument ? Transcript::quote(pop.PopupOpenerDocument->URL()) : std::string("none")));
}

void trackerSetOpener(Runner& r, const Statement& s) {
  // The statement is "tracker set last-opener URL", so the address is words[3].
  needTracker(r).Context().popup.LastOpenerURL = s.words[3];
  r.say("tracker", "last opener " + Transcript::quote(s.words[3]));
}

state::AppState& runningProgramState(Runner& r) { return r.ext<ShellState>().needRunning().main->State(); }

void flagsShow(Runner& r, const Statement&) {
  auto& a = runningProgramState(r);
  r.say("program", "pause request " + onOff(a.pauseRequest) + ", cleaned items " + std::to_string(a.cleanedItems) +
                       ", crunch cookies " + onOff(a.crunchCookies) + ", login dialog " + onOff(a.loginDialogOpen) +
                       ", login time " + dateText(a.loginTime) + ", last activity " + dateText(a.lastClickTime));
}

// Any name other than pause-request or crunch-cookies sets the login-dialog flag.
void flagSwitch(Runner& r, const Statement& s) {
  auto& a = runningProgramState(r);
  const std::string& name = s.words[2];
  // Any word other than "on" turns the flag off.
  bool on = s.words[3] == "on";
  if (name == "pause-request") a.pauseRequest = on;
  else if (name == "crunch-cookies") a.crunchCookies = on;
  else a.loginDialogOpen = on;
  // The whole flag line is shown again, so the transcript records the state after the change.
  flagsShow(r, s);
}

void flagCleanedItems(Runner& r, const Statement& s) {
  // The parsed number is narrowed to 32 bits to fit the counter.
  runningProgramState(r).cleanedItems = static_cast<std::int32_t>(toNumber(s.words[3], "the count"));
  flagsShow(r, s);
}

void flagTime(Runner& r, const Statement& s) {
  auto& a = runningProgramState(r);
  // A date that cannot be parsed stops the statement before any flag changes.
  auto d = DateTime::parse(s.words[3]);
  if (!d) throw ScenarioError("not a date: " + s.words[3]);
  (s.words[2] == "login-time" ? a.loginTime : a.lastClickTime) = *d;
  flagsShow(r, s);
}

// Null when the running program shows no password dialog.
doubles::LoginDialog* shownLogin(Runner& r) { return r.ext<ShellState>().needRunning().standIns->loginDialogs.current; }

void loginShow(Runner& r, const Statement&) {
  r.say("login", shownLogin(r) ? std::string("a browser window's password dialog is shown")
                               : std::string("no password dialog is shown"));
}

void loginAnswer(Runner& r, const Statement& s) {
  doubles::LoginDialog* d = shownLogin(r);
  if (!d) throw ScenarioError("no browser window's password dialog is shown");
  // Any answer other than "ok" counts as cancel; pumping afterwards lets the dialog's result reach
  // the program.
  d->answer(s.words[2] == "ok");
  r.desk().loop().pumpPending();
}

}  // namespace

// Registers four commands, each with its list of forms.
void registerTrackerCommands(Registry& reg) {
  reg.add("browser-window",
          "Browser windows as the tracker meets them: one that registers with the shell windows and never navigates "
          "(empty, or reporting itself busy), one with a caption of its own; a close in two steps (quit-notice: "
          "OnQuit now, the window stays; revoke: the window goes and the shell windows revoke it) and a window that "
          "vanishes without OnQuit.",
          {
              {"open NAME [URL|empty|busy] [caption TEXT] [hidden]", openWindow},
              {"quit-notice|revoke|vanish WINDOW", closeWindow},
          });
  reg.add("tracker",
          "The running program's tracker of the browser windows: its handler count, key list, active list and "
          "pending-close list; one window's handler; the pop-up state the handlers share; setting the address of "
          "the last window that asked for a pop-up.",
          {
              {"show", trackerShow},
              {"handler WINDOW", trackerHandler},
              {"shared", trackerShared},
              {"set last-opener URL", trackerSetOpener},
          });
  reg.add("program-flag",
          "Shows or sets the running program's flags that the browser windows' handlers read and write: the pause "
          "request, the cleaned-item counter, cookie crunching, the login-dialog flag, the login time and the last "
          "activity time.",
          {
              {"show", flagsShow},
              {"set pause-request|crunch-cookies|login-dialog on|off", flagSwitch},
              {"set cleaned-items N", flagCleanedItems},
              {"set login-time|last-activity DATE", flagTime},
          });
  reg.add("login",
          "The password dialog a browser window opens for itself: whether one is shown, and the user's answer (ok "
          "after a right password, which counts as a login now; cancel).",
          {
              {"show", loginShow},
              {"answer ok|cancel", loginAnswer},
          });
}

}  // namespace vornex::scenario
