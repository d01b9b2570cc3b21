// The notifier's vocabulary: dock the desktop's task bar, look at the running program's notifier
// window, call its operations as the program's other parts do, press its lines and status line,
// drag its border, and store pending records for it to list.
#include <string>

#include "common/Text.h"
#include "notifier/frmPopQ.h"
#include "platform/INotifierView.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
using sim::Transcript;

namespace {

std::string onOff(bool b) { return b ? "on" : "off"; }

int edgeOf(const std::string& word) {
  if (word == "left") return 0;
  if (word == "top") return 1;
  if (word == "right") return 2;
  if (word == "bottom") return 3;
  throw ScenarioError("usage: taskbar left|top|right|bottom SIZE");
}

void taskbarCommand(Runner& r, const Statement& s) {
  needWords(s, 2, 2, "left|top|right|bottom SIZE");
  int edge = edgeOf(s.words[1]);
  long long size = toNumber(s.words[2], "the size in pixels");
  if (size < 1 || size > 300) throw ScenarioError("the task bar is 1 to 300 pixels thick");
  r.desk().windows().setTaskbar(edge, static_cast<int>(size));
}

int buttonOf(const std::string& word) {
  if (word == "left") return platform::kButtonLeft;
  if (word == "right") return platform::kButtonRight;
  if (word == "middle") return platform::kButtonMiddle;
  throw ScenarioError("a button is left, right or middle, not " + word);
}

int shiftOf(const Statement& s, std::size_t from) {
  int shift = 0;
  for (std::size_t i = from; i < s.words.size(); ++i) {
    const std::string& w = s.words[i];
    if (w == "shift") shift |= platform::kShiftKey;
    else if (w == "ctrl") shift |= platform::kCtrlKey;
    else if (w == "alt") shift |= platform::kAltKey;
    else throw ScenarioError("a held key is shift, ctrl or alt, not " + w);
  }
  return shift;
}

struct Running {
  ShellState::Program& program;
  notifier::frmPopQ& form;
};

Running running(Runner& r) {
  ShellState::Program& p = r.ext<ShellState>().needRunning();
  return {p, *p.notifier};
}

// The window as the desktop draws it; a scenario error when it is not loaded.
sim::SimNotifierView& view(const Running& run) {
  sim::SimNotifierView* v = run.program.process->notifierViews().current();
  if (!v || !run.form.IsLoaded()) throw ScenarioError("the notifier window is not loaded");
  return *v;
}

void printState(Runner& r, const Running& run) {
  notifier::frmPopQ& f = run.form;
  if (!f.IsLoaded()) {
    r.say("notifier", "not loaded");
    return;
  }
  auto& windows = run.program.process->platform().windows;
  platform::WindowHandle h = f.getHWND();
  int opacity = windows.opacity(h);
  r.say("notifier", "loaded, shown " + onOff(f.IsShown()) + ", closing " + onOff(f.IsClosing()) +
                        ", window " + (windows.isVisible(h) ? "visible" : "hidden") +
                        (windows.isTopmost(h) ? ", topmost" : "") +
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
  const std::string usage = "pending popup COUNT LINK SITE ACTION | pending cookie URL [SPECIAL]";
  if (s.words.size() < 3) throw ScenarioError("usage: notifier " + usage);
  shell::basMain& main = *run.program.main;
  if (s.words[2] == "popup") {
    needWords(s, 6, 6, usage);
    store::clsXMLrecordset* rs = main.rsAdControl();
    if (!rs) throw ScenarioError("the program has no ad-control recordset");
    long long count = toNumber(s.words[3], "the count");
    if (count < 1 || count > 1000) throw ScenarioError("the count is 1 to 1000");
    for (long long i = 1; i <= count; ++i) {
      std::string link = count == 1 ? s.words[4] : s.words[4] + std::to_string(i);
      rs->AddNew("link", link);
      rs->SetField("site", s.words[5]);
      rs->SetField("action", s.words[6]);
      rs->SetField("type", "PopUp");
      rs->SetField("auto_added", "Yes");
      rs->SetField("temp", "");
    }
    r.say("notifier", std::to_string(count) + " pending learned pop-up rule" + (count == 1 ? "" : "s") + " stored");
  } else if (s.words[2] == "cookie") {
    needWords(s, 3, 4, usage);
    store::clsXMLrecordset* rs = main.rsCookieControl();
    if (!rs) throw ScenarioError("the program has no cookie-control recordset");
    rs->AddNew("url", s.words[3]);
    rs->SetField("action", "Crunch");
    rs->SetField("special", s.words.size() > 4 ? s.words[4] : std::string());
    rs->SetField("temp", "");
    r.say("notifier", "pending crunched cookie " + Transcript::quote(s.words[3]) + " stored");
  } else {
    throw ScenarioError("usage: notifier " + usage);
  }
}

const char* kNotifierUsage =
    "state | refresh | show | hide | close | begin-progress [MESSAGE] | end-progress completed|paused | "
    "pause-state paused|running | auto-close | save-position | transparency LEVEL | "
    "press-line N left|right|middle [shift] [ctrl] [alt] | press-status left|right|middle [shift] [ctrl] [alt] | "
    "resize WIDTH HEIGHT | system-close | format-time DATE [suppress-old] | "
    "pending popup COUNT LINK SITE ACTION | pending cookie URL [SPECIAL]";

void notifierCommand(Runner& r, const Statement& s) {
  needWords(s, 1, 7, kNotifierUsage);
  const std::string& verb = s.words[1];
  Running run = running(r);
  notifier::frmPopQ& f = run.form;
  auto exact = [&](std::size_t min, std::size_t max) { needWords(s, min, max, kNotifierUsage); };
  if (verb == "state") {
    exact(1, 1);
    printState(r, run);
    return;
  }
  if (verb == "refresh") {
    exact(1, 1);
    f.RefreshNotifier();
  } else if (verb == "show" || verb == "hide") {
    exact(1, 1);
    f.IsVisisble(verb == "show");
  } else if (verb == "close") {
    exact(1, 1);
    f.CloseNotifier();
  } else if (verb == "begin-progress") {
    exact(1, 2);
    f.BeginProgress(s.words.size() > 2 ? s.words[2] : std::string());
  } else if (verb == "end-progress") {
    exact(2, 2);
    if (s.words[2] != "completed" && s.words[2] != "paused") throw ScenarioError("usage: notifier " + std::string(kNotifierUsage));
    f.EndProgress(s.words[2] == "paused");
  } else if (verb == "pause-state") {
    exact(2, 2);
    if (s.words[2] != "paused" && s.words[2] != "running") throw ScenarioError("usage: notifier " + std::string(kNotifierUsage));
    f.SetPauseState(s.words[2] == "paused");
  } else if (verb == "auto-close") {
    exact(1, 1);
    f.StartAutoClose();
  } else if (verb == "save-position") {
    exact(1, 1);
    bool changed = f.SavePosition();
    r.say("notifier", changed ? "position saved" : "position unchanged, nothing written");
  } else if (verb == "transparency") {
    exact(2, 2);
    long long level = toNumber(s.words[2], "the level");
    if (level < 0 || level > 255) throw ScenarioError("the level is 0 to 255");
    f.Transparency(static_cast<int>(level));
  } else if (verb == "press-line") {
    exact(3, 6);
    long long index = toNumber(s.words[2], "the line number");
    int button = buttonOf(s.words[3]);
    view(run).pressLine(static_cast<int>(index), button, shiftOf(s, 4));
  } else if (verb == "press-status") {
    exact(2, 5);
    int button = buttonOf(s.words[2]);
    view(run).pressStatus(button, shiftOf(s, 3));
  } else if (verb == "resize") {
    exact(3, 3);
    long long w = toNumber(s.words[2], "the width in twips");
    long long h = toNumber(s.words[3], "the height in twips");
    if (w < 0 || h < 0 || w > 100000 || h > 100000) throw ScenarioError("a size is 0 to 100000 twips");
    view(run).userResize(static_cast<int>(w), static_cast<int>(h));
  } else if (verb == "system-close") {
    exact(1, 1);
    run.program.process->platform().windows.postClose(view(run).hwnd());
  } else if (verb == "format-time") {
    exact(2, 3);
    bool suppress = s.words.size() > 3;
    if (suppress && s.words[3] != "suppress-old") throw ScenarioError("usage: notifier format-time DATE [suppress-old]");
    DateTime now = r.desk().clock().now();
    r.say("notifier", "FormatEventTime(" + Transcript::quote(s.words[2]) + ", " + (suppress ? "True" : "False") +
                          ") = " + Transcript::quote(notifier::frmPopQ::FormatEventTime(s.words[2], suppress, now)));
    return;
  } else if (verb == "pending") {
    addPending(r, run, s);
    return;
  } else {
    throw ScenarioError("usage: notifier " + std::string(kNotifierUsage));
  }
  r.desk().loop().pumpPending();
}

}  // namespace

void registerNotifierCommands(Registry& reg) {
  reg.add("taskbar", "left|top|right|bottom SIZE",
          "Docks the desktop's task bar at that edge of the 1024 x 768 screen, SIZE pixels thick (at the start: the "
          "bottom, 30 pixels).",
          taskbarCommand);
  reg.add("notifier", kNotifierUsage,
          "Looks at the running program's notifier window, calls its operations, presses its lines (0 is the first) "
          "and its status line, drags its border, and stores pending records for it to list.",
          notifierCommand);
}

}  // namespace vornex::scenario
