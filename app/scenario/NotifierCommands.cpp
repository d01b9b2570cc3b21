// The notifier's vocabulary: dock the desktop's task bar, look at the running program's notifier
// window, call its operations as the program's other parts do, press its lines and status line,
// drag its border, and store pending records for it to list.
#include <functional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "notifier/frmPopQ.h"
#include "platform/INotifierView.h"
#include "scenario/Format.h"
#include "scenario/Registry.h"
#include "scenario/Runner.h"
#include "scenario/ShellStandIns.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
using sim::Transcript;

namespace {

// Maps the edge word to 0 to 3 in the order left, top, right, bottom, which is the edge number
// setTaskbar receives. Any other word is a usage error with no message of its own.
int edgeOf(const std::string& word) {
  if (word == "left") return 0;
  if (word == "top") return 1;
  if (word == "right") return 2;
  if (word == "bottom") return 3;
  throw UsageError();
}

// Takes words[1] as the edge and words[2] as the thickness. The 1 to 300 check comes before the
// cast to int, so the cast cannot truncate.
void taskbarCommand(Runner& r, const Statement& s) {
  int edge = edgeOf(s.words[1]);
  long long size = toNumber(s.words[2], "the size in pixels");
  if (size < 1 || size > 300) throw UsageError("the task bar is 1 to 300 pixels thick");
  r.desk().windows().setTaskbar(edge, static_cast<int>(size));
}

// Turns a button word into the platform's button constant. Any other word is rejected with a
// message naming it.
int buttonOf(const std::string& word) {
  if (word == "left") return platform::kButtonLeft;
  if (word == "right") return platform::kButtonRight;
  if (word == "middle") return platform::kButtonMiddle;
  throw UsageError("a button is left, right or middle, not " + word);
}

// ORs together a flag for every word from position from to the end, so a repeated key changes
// nothing. For example, "shift ctrl" gives kShiftKey | kCtrlKey, and no words give 0. One unknown
// word rejects the whole statement.
int shiftOf(const Statement& s, std::size_t from) {
  int shift = 0;
  for (std::size_t i = from; i < s.words.size(); ++i) {
    const std::string& w = s.words[i];
    if (w == "shift") shift |= platform::kShiftKey;
    else if (w == "ctrl") shift |= platform::kCtrlKey;
    else if (w == "alt") shift |= platform::kAltKey;
    else throw UsageError("a held key is shift, ctrl or alt, not " + w);
  }
  return shift;
}

// Holds references to the running program and its notifier form, not copies. Each handler builds a
// fresh one per statement through running().
struct Running {
  ShellState::Program& program;
  notifier::frmPopQ& form;
};

Running running(Runner& r) {
  ShellState::Program& p = r.ext<ShellState>().needRunning();
  return {p, p.standIns->notifier};
}

// The window as the desktop draws it; a scenario error when it is not loaded.
sim::SimNotifierView& view(const Running& run) {
  // Both checks are needed: the process may have no current notifier view, or the form may not be
  // loaded even though a view exists.
  sim::SimNotifierView* v = run.program.process->notifierViews().current();
  if (!v || !run.form.IsLoaded()) throw ScenarioError("the notifier window is not loaded");
  return *v;
}

// Reports the form's flags and timers, then the window's visibility, topmost state and opacity as
// the platform's window table holds them. It stops after one line when the form is not loaded,
// because view() would throw.
void printState(Runner& r, const Running& run) {
  notifier::frmPopQ& f = run.form;
  if (!f.IsLoaded()) {
    r.say("notifier", "not loaded");
    return;
  }
  auto& windows = run.program.process->platform().windows;
  platform::WindowHandle h = f.getHWND();
  // An opacity of 0 or less is reported as "not layered" instead of as a number.
  int opacity = windows.opacity(h);
  r.say("notifier", "loaded, shown " + onOff(f.IsShown()) + ", closing " + onOff(f.IsClosing()) + ", window " +
                        (windows.isVisible(h) ? "visible" : "hidden") + (windows.isTopmost(h) ? ", topmost" : "") +
                        (opacity > 0 ? ", opacity " + std::to_string(opacity) : ", not layered"));
  r.say("notifier", "fade level " + std::to_string(f.Transparency()) + ", fade steps " + std::to_string(f.FadeSteps()) +
                        ", close seconds " + std::to_string(f.CloseSeconds()) + ", auto-close " +
                        onOff(f.AutoCloseChecked()) + ", Timer1 " + onOff(f.Timer1Running()) + ", tmrClean " +
                        onOff(f.CounterRefreshRunning()));
  r.say("notifier", "progress begun " + onOff(f.ProgressActive()) + ", shown before progress " +
                        onOff(f.ShownBeforeProgress()) + ", visit caption " + Transcript::quote(f.VisitCaption()));
  for (const std::string& line : view(run).describe()) r.say("notifier", line);
}

// Pending records, as the deciding code leaves them for the notifier.
void addPending(Runner& r, const Running& run, const Statement& s) {
  // words[2] picks the recordset. Every word other than "popup" takes the cookie branch, although
  // the registered forms only allow "popup" or "cookie".
  shell::basMain& main = *run.program.main;
  if (s.words[2] == "popup") {
    store::clsXMLrecordset* rs = main.rsAdControl();
    if (!rs) throw ScenarioError("the program has no ad-control recordset");
    long long count = toNumber(s.words[3], "the count");
    if (count < 1 || count > 1000) throw UsageError("the count is 1 to 1000");
    for (long long i = 1; i <= count; ++i) {
      // With a count of 1 the link is stored exactly as given. Otherwise each copy gets a number,
      // so LINK "ad" with a count of 3 stores "ad1", "ad2" and "ad3".
      std::string link = count == 1 ? s.words[4] : s.words[4] + std::to_string(i);
      // AddNew starts each record with its key field, and the SetField calls that follow fill in
      // the rest of that same record.
      rs->AddNew("link", link);
      rs->SetField("site", s.words[5]);
      rs->SetField("action", s.words[6]);
      rs->SetField("type", "PopUp");
      rs->SetField("auto_added", "Yes");
      rs->SetField("temp", "");
    }
    r.say("notifier", std::to_string(count) + " pending learned pop-up rule" + (count == 1 ? "" : "s") + " stored");
  } else {
    store::clsXMLrecordset* rs = main.rsCookieControl();
    if (!rs) throw ScenarioError("the program has no cookie-control recordset");
    rs->AddNew("url", s.words[3]);
    rs->SetField("action", "Crunch");
    // An omitted SPECIAL word stores an empty field.
    rs->SetField("special", s.words.size() > 4 ? s.words[4] : std::string());
    rs->SetField("temp", "");
    r.say("notifier", "pending crunched cookie " + Transcript::quote(s.words[3]) + " stored");
  }
}

// Runs one of the window's operations, then lets the program's queued events run.
Handler operation(std::function<void(Runner&, const Statement&, notifier::frmPopQ&)> act) {
  return [act = std::move(act)](Runner& r, const Statement& s) {
    Running run = running(r);
    act(r, s, run.form);
    // The pump runs after the operation, so the events it queued are handled before the next
    // statement looks at the state.
    r.desk().loop().pumpPending();
  };
}

// The same for what a person does to the window.
Handler gesture(std::function<void(Runner&, const Statement&, const Running&)> act) {
  // Gestures receive the whole Running, not just the form, because they act through the desktop's
  // view of the window.
  return [act = std::move(act)](Runner& r, const Statement& s) {
    Running run = running(r);
    act(r, s, run);
    r.desk().loop().pumpPending();
  };
}

std::vector<Form> notifierForms() {
  using F = notifier::frmPopQ;
  return {
      {"state", [](Runner& r, const Statement&) { printState(r, running(r)); }},
      {"refresh", operation([](Runner&, const Statement&, F& f) { f.RefreshNotifier(); })},
      {"show", operation([](Runner&, const Statement&, F& f) { f.IsVisisble(true); })},
      {"hide", operation([](Runner&, const Statement&, F& f) { f.IsVisisble(false); })},
      {"close", operation([](Runner&, const Statement&, F& f) { f.CloseNotifier(); })},
      {"begin-progress [MESSAGE]",
       operation([](Runner&, const Statement& s, F& f) { f.BeginProgress(s.words.size() > 2 ? s.words[2] : ""); })},
      {"end-progress completed|paused",
       operation([](Runner&, const Statement& s, F& f) { f.EndProgress(s.words[2] == "paused"); })},
      {"pause-state paused|running",
       operation([](Runner&, const Statement& s, F& f) { f.SetPauseState(s.words[2] == "paused"); })},
      {"auto-close", operation([](Runner&, const Statement&, F& f) { f.StartAutoClose(); })},
      {"save-position", operation([](Runner& r, const Statement&, F& f) {
         // SavePosition's result tells whether anything was written.
         r.say("notifier", f.SavePosition() ? "position saved" : "position unchanged, nothing written");
       })},
      {"transparency LEVEL", operation([](Runner&, const Statement& s, F& f) {
         long long level = toNumber(s.words[2], "the level");
         // The 0 to 255 range is checked on the long long value before it is narrowed to int.
         if (level < 0 || level > 255) throw UsageError("the level is 0 to 255");
         f.Transparency(static_cast<int>(level));
       })},
      {"press-line N left|right|middle [KEY...]", gesture([](Runner&, const Statement& s, const Running& run) {
         long long index = toNumber(s.words[2], "the line number");
         int button = buttonOf(s.words[3]);
         // The held keys start at word 4, after the line number and the button.
         view(run).pressLine(static_cast<int>(index), button, shiftOf(s, 4));
       })},
      {"press-status left|right|middle [KEY...]", gesture([](Runner&, const Statement& s, const Running& run) {
         view(run).pressStatus(buttonOf(s.words[2]), shiftOf(s, 3));
       })},
      {"resize WIDTH HEIGHT", gesture([](Runner&, const Statement& s, const Running& run) {
         long long w = toNumber(s.words[2], "the width in twips");
         long long h = toNumber(s.words[3], "the height in twips");
         // Both sizes are checked before the cast to int. A value of 0 is allowed.
         if (w < 0 || h < 0 || w > 100000 || h > 100000) throw UsageError("a size is 0 to 100000 twips");
         view(run).userResize(static_cast<int>(w), static_cast<int>(h));
       })},
      {"system-close", gesture([](Runner&, const Statement&, const Running& run) {
         // Posts a close request to the window's handle through the platform. The gesture
         // wrapper's pump then delivers it to the form.
         run.program.process->platform().windows.postClose(view(run).hwnd());
       })},
      {"format-time DATE [suppress-old]",
       [](Runner& r, const Statement& s) {
         // Any fourth word turns suppression on, not only "suppress-old". "Now" comes from the
         // desk's simulated clock, so results do not depend on the real time.
         bool suppress = s.words.size() > 3;
         DateTime now = r.desk().clock().now();
         r.say("notifier",
               "FormatEventTime(" + Transcript::quote(s.words[2]) + ", " + (suppress ? "True" : "False") +
                   ") = " + Transcript::quote(notifier::frmPopQ::FormatEventTime(s.words[2], suppress, now)));
       }},
      {"pending popup COUNT LINK SITE ACTION", [](Runner& r, const Statement& s) { addPending(r, running(r), s); }},
      {"pending cookie URL [SPECIAL]", [](Runner& r, const Statement& s) { addPending(r, running(r), s); }},
  };
}

}  // namespace

// Registers two commands. "taskbar" has a single form, and "notifier" dispatches on its second
// word through the form list built by notifierForms.
void registerNotifierCommands(Registry& reg) {
  reg.add("taskbar", "left|top|right|bottom SIZE",
          "Docks the desktop's task bar at that edge of the 1024 x 768 screen, SIZE pixels thick (at the start: the "
          "bottom, 30 pixels).",
          taskbarCommand);
  reg.add("notifier",
          "Looks at the running program's notifier window, calls its operations, presses its lines (0 is the first) "
          "and its status line (KEY: shift, ctrl or alt held), drags its border, and stores pending records for it "
          "to list.",
          notifierForms());
}

}  // namespace vornex::scenario
