// The core vocabulary: the machine, time, input, dialogs, windows, files and test timers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "common/Text.h"
#include "platform/posix/DialogButtons.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"

namespace vornex::scenario {
namespace {
namespace fs = std::filesystem;
using sim::Transcript;

// Timers and events that a script makes by itself, to show how the message loop behaves.
struct ScriptTimers {
  // The runner is kept so that timer and event handlers can write to the transcript.
  explicit ScriptTimers(Runner& r) : runner(r) {}
  struct Timer {
    std::unique_ptr<platform::ITimer> timer;
    // Each action is a word list with the verb first, such as `{"sleep", "2s"}`; `timerDoes`
    // checks it before storing it.
    std::vector<std::vector<std::string>> actions;  // what its handler does, in order
    // How many of this timer's ticks are currently running. It rises above zero when a sleep or
    // pump inside its own actions fires it again.
    int depth = 0;
  };
  Runner& runner;
  // Made on first use and then shared by every script timer and every "post" event.
  sim::SimProcess* process = nullptr;
  std::map<std::string, Timer> timers;

  // Creates the process lazily, so a script with no timers or posts adds no "scenario script"
  // process to the desktop.
  sim::SimProcess& proc() {
    if (!process) process = &runner.desk().createProcess("scenario script");
    return *process;
  }
  void tick(const std::string& name);
  void act(const std::string& who, const std::vector<std::string>& action);
};

// Runs one stored action in the script process's loop.
void ScriptTimers::act(const std::string& who, const std::vector<std::string>& a) {
  auto& loop = proc().platform().loop;
  if (a[0] == "sleep") {
    long long ms = parseDuration(a.at(1));
    runner.say(who, "sleeps " + a[1] + " while pumping");
    // Sleeping pumps the loop, so other timers (and this one) can fire inside the sleep before
    // "woke" is written.
    loop.sleepPumping(static_cast<int>(ms));
    runner.say(who, "woke");
  } else if (a[0] == "pump") {
    runner.say(who, "pumps");
    loop.pumpPending();
  } else if (a[0] == "post") {
    std::string ev = a.at(1);
    // The event captures this object, which lives as long as the runner's extension.
    loop.post([this, ev] { runner.say("event", ev + " ran"); });
    runner.say(who, "posted " + ev);
  } else if (a[0] == "disable") {
    // `timerDoes` made sure the named timer existed when the action was added.
    timers.at(a.at(1)).timer->setEnabled(false);
    runner.say(who, "disabled " + a[1]);
  } else if (a[0] == "enable") {
    timers.at(a.at(1)).timer->setEnabled(true);
    runner.say(who, "enabled " + a[1]);
  } else {
    throw ScenarioError("unknown timer action " + a[0]);
  }
}

// A name no longer in the map is ignored. The header says "fired (re-entered)" when a tick of the
// same timer is already running further up the stack.
void ScriptTimers::tick(const std::string& name) {
  auto it = timers.find(name);
  if (it == timers.end()) return;
  Timer& t = it->second;
  std::string who = "timer " + name;
  runner.say(who, t.depth > 0 ? "fired (re-entered)" : "fired");
  ++t.depth;
  // Loops over a copy of the action list, so the loop does not rely on the stored list staying the
  // same while an action pumps.
  auto actions = t.actions;
  for (const auto& a : actions) act(who, a);
  --t.depth;
  // "done" is written only for timers that have actions.
  if (!actions.empty()) runner.say(who, "done");
}

// An all-digit ref is a handle and must name an existing window. Any other ref is matched exactly
// against captions in the order of `all()`, and the first match wins.
std::optional<platform::WindowHandle> findWindow(Runner& r, const std::string& ref) {
  auto& w = r.desk().windows();
  if (!ref.empty() && std::all_of(ref.begin(), ref.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    auto h = static_cast<platform::WindowHandle>(std::stoll(ref));
    if (w.find(h)) return h;
    return std::nullopt;
  }
  for (auto h : w.all())
    if (w.find(h)->spec.caption == ref) return h;
  return std::nullopt;
}

// A form over a sandbox path: the full path and how the transcript shows it.
Handler onPath(std::function<void(Runner&, const Statement&, const std::string&, const std::string&)> act) {
  // `s.words[2]` is the path; the action gets the full path and its display form.
  return [act](Runner& r, const Statement& s) {
    std::string path = r.desk().sandbox().resolve(s.words[2]);
    act(r, s, path, shownPath(r, path));
  };
}

void filePrint(Runner& r, const Statement&, const std::string& path, const std::string& shown) {
  auto content = r.desk().files().readFile(path);
  // An unreadable file is reported in the transcript rather than failing the run.
  if (!content) {
    r.say("file", shown + " cannot be read");
    return;
  }
  r.say("file", shown + " (" + std::to_string(content->size()) + " bytes):");
  sayLines(r, *content);
}

void fileWrite(Runner& r, const Statement& s, const std::string& path, const std::string& shown) {
  const std::string& verb = s.words[1];
  // "file write PATH TEXT" or a body: one of the two is required, and giving both is a usage
  // error.
  if (!s.hasBody && s.words.size() < 4) throw ScenarioError("file " + verb + " needs a body (<<END ... END) or a text");
  if (s.hasBody && s.words.size() > 3) throw UsageError("a body or a text, not both");
  std::string content = s.hasBody ? s.body : s.words[3];
  std::error_code ec;
  // Missing parent folders are created first; an error here only shows up as the stream failing
  // below.
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Binary mode writes the content byte for byte. "append" adds at the end, and "write" truncates
  // first.
  std::ofstream out(path, verb == "append" ? std::ios::app | std::ios::binary : std::ios::trunc | std::ios::binary);
  out << content;
  if (!out) throw ScenarioError("cannot write " + shown);
  r.say("script", (verb == "write" ? "wrote " : "appended to ") + shown);
}

void fileList(Runner& r, const Statement&, const std::string& path, const std::string& shown) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) throw ScenarioError(shown + " is not a folder");
  std::vector<std::string> names;
  // Directory entries get a trailing "/"; the listing stops at the first iteration error.
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string() + (it->is_directory() ? "/" : ""));
  // Sorted, so the transcript does not depend on the order the file system returns.
  std::sort(names.begin(), names.end());
  r.say("file", shown + " holds " + counted(names.size(), "entry", "entries"));
  for (const auto& n : names) r.say("|", n);
}

void fileChmod(Runner& r, const Statement& s, const std::string& path, const std::string& shown) {
  const std::string& m = s.words[3];
  // One to four octal digits.
  if (m.empty() || m.size() > 4 || m.find_first_not_of("01234567") != std::string::npos)
    throw ScenarioError("the mode is octal, like 600 or 0755");
  // Read as base 8; for example, "0755" is 493, which is rwxr-xr-x.
  auto mode = static_cast<fs::perms>(std::stoi(m, nullptr, 8));
  std::error_code ec;
  fs::permissions(path, mode, ec);
  if (ec) throw ScenarioError("cannot change the mode of " + shown);
  r.say("script", "mode of " + shown + " is " + s.words[3]);
}

std::vector<Form> fileForms() {
  using S = std::string;
  return {
      {"print PATH", onPath(filePrint)},
      {"write|append PATH [TEXT] [<<END ... END]", onPath(fileWrite)},
      {"exists PATH", onPath([](Runner& r, const Statement&, const S& path, const S& shown) {
         std::error_code ec;
         r.say("file", shown + (fs::exists(path, ec) ? " exists" : " does not exist"));
       })},
      {"delete PATH", onPath([](Runner& r, const Statement&, const S& path, const S& shown) {
         std::error_code ec;
         if (!fs::exists(path, ec)) throw ScenarioError("nothing to delete at " + shown);
         fs::remove_all(path, ec);
         if (ec) throw ScenarioError("cannot delete " + shown + ": " + ec.message());
         r.say("script", "deleted " + shown);
       })},
      {"list PATH", onPath(fileList)},
      {"mkdir PATH", onPath([](Runner& r, const Statement&, const S& path, const S& shown) {
         std::error_code ec;
         fs::create_directories(path, ec);
         r.say("script", "made folder " + shown);
       })},
      {"mode PATH", onPath([](Runner& r, const Statement&, const S& path, const S& shown) {
         std::error_code ec;
         auto st = fs::status(path, ec);
         if (ec) throw ScenarioError("cannot read " + shown);
         char buf[8];
         // Only the permission bits are printed, as three octal digits; for example, 0644 prints
         // "644" and set-id bits are dropped.
         std::snprintf(buf, sizeof buf, "%03o", static_cast<unsigned>(st.permissions()) & 0777u);
         r.say("file", shown + " mode " + buf);
       })},
      {"chmod PATH MODE", onPath(fileChmod)},
  };
}

// --- timer ---------------------------------------------------------------------------------------

void timerAdd(Runner& r, const Statement& s) {
  // Words: "timer add NAME MS [once]". Adding a name again replaces its timer but keeps the
  // actions already given to it.
  auto& st = r.ext<ScriptTimers>();
  std::string name = s.words[2];
  bool once = s.words.size() == 5;
  auto& t = st.timers[name];
  t.timer = st.proc().platform().loop.createTimer(
      name, [&st, name] { st.tick(name); }, once);
  t.timer->setInterval(static_cast<int>(toNumber(s.words[3], "the interval")));
  r.say("script", "timer " + name + " every " + s.words[3] + " ms" + (once ? " (once)" : ""));
}

// For the forms "timer NAME ...", `s.words[1]` is the timer name.
ScriptTimers::Timer& namedTimer(Runner& r, const Statement& s) {
  auto& timers = r.ext<ScriptTimers>().timers;
  auto it = timers.find(s.words[1]);
  if (it == timers.end()) throw ScenarioError("no script timer " + s.words[1]);
  return it->second;
}

// Words: "timer NAME does ACTION [ARG]", so the action starts at index 3.
void timerDoes(Runner& r, const Statement& s) {
  auto& t = namedTimer(r, s);
  std::vector<std::string> action(s.words.begin() + 3, s.words.end());
  const std::string& a = action[0];
  bool oneArg = a == "sleep" || a == "post" || a == "enable" || a == "disable";
  if (!(oneArg && action.size() == 2) && !(a == "pump" && action.size() == 1))
    throw ScenarioError("timer actions: sleep DURATION, pump, post EVENT, enable NAME, disable NAME");
  // The sleep must fit in an int, because `act` passes it to `sleepPumping` as int milliseconds.
  if (a == "sleep" && parseDuration(action[1]) > 2147483647LL) throw ScenarioError("a sleep is at most 2147483647 ms");
  // The target of enable or disable must already exist when the action is added.
  if ((a == "enable" || a == "disable") && !r.ext<ScriptTimers>().timers.count(action[1]))
    throw ScenarioError("no script timer " + action[1]);
  t.actions.push_back(std::move(action));
}

// --- dialogs -------------------------------------------------------------------------------------

void queueAnswer(Runner& r, const Statement& s) {
  // Each answer is queued for the next dialog that asks. A button name must be one
  // `answerFromName` knows, such as Yes or Retry.
  sim::QueuedAnswer a;
  if (s.words[1] == "text") {
    a = {sim::QueuedAnswer::Kind::Text, s.words[2]};
  } else if (s.words[1] == "cancel") {
    a = {sim::QueuedAnswer::Kind::Cancel, "Cancel"};
  } else {
    if (!posix::answerFromName(s.words[1])) throw ScenarioError("no button named " + s.words[1]);
    a = {sim::QueuedAnswer::Kind::Button, s.words[1]};
  }
  r.desk().dialogs().queue(a);
}

void openMessageBox(Runner& r, const Statement& s) {
  // OK buttons and no icon unless a fifth word names a button set from the map.
  platform::MessageBoxRequest m{s.words[2], s.words[3], platform::MsgButtons::OK, platform::MsgIcon::None, 0};
  if (s.words.size() == 5) {
    static const std::map<std::string, platform::MsgButtons> kinds = {
        {"OK", platform::MsgButtons::OK},
        {"OKCancel", platform::MsgButtons::OKCancel},
        {"YesNo", platform::MsgButtons::YesNo},
        {"YesNoCancel", platform::MsgButtons::YesNoCancel},
        {"RetryCancel", platform::MsgButtons::RetryCancel},
        {"AbortRetryIgnore", platform::MsgButtons::AbortRetryIgnore}};
    auto k = kinds.find(s.words[4]);
    if (k == kinds.end()) throw ScenarioError("unknown buttons " + s.words[4]);
    m.buttons = k->second;
  }
  r.desk().dialogs().messageBox(m);
}

void pollInput(Runner& r, const Statement& s) {
  auto& in = r.desk().input();
  const std::string& what = s.words[2];
  // Each query reports and consumes what happened since the last call, so polling twice in a row
  // gives yes and then no. Any word other than click, key or tab asks about ctrl.
  bool v = what == "click" ? in.primaryButtonPressedSinceLastCall()
           : what == "key" ? in.returnOrUnassignedKeySinceLastCall()
           : what == "tab" ? in.tabOrReturnSinceLastCall()
                           : in.ctrlPressedSinceLastCall();
  r.say("input", "poll " + what + " -> " + yes(v));
}

void showInput(Runner& r, const Statement&) {
  auto& in = r.desk().input();
  auto p = in.cursorPosition();
  r.say("input", std::string("ctrl ") + (in.ctrlDown() ? "down" : "up") + ", shift " +
                     (in.shiftDown() ? "down" : "up") + ", cursor " + std::to_string(p.x) + "," + std::to_string(p.y) +
                     ", input " + (in.inputPending() ? "pending" : "none pending"));
}

}  // namespace

// Throws a scenario error when the handle or caption names no window.
platform::WindowHandle needWindow(Runner& r, const std::string& ref) {
  auto h = findWindow(r, ref);
  if (!h) throw ScenarioError("no window " + ref);
  return *h;
}

void registerCoreCommands(Registry& reg) {
  reg.add("echo", "TEXT...", "Writes TEXT to the transcript as a \"script:\" line.",
          [](Runner& r, const Statement& s) { r.say("script", joinFrom(s, 1)); });

  reg.add("expect", "TEXT",
          "Fails the run unless the output after the previous expect's match contains TEXT (the rest of the "
          "line, taken literally); the next expect then searches on from the end of this match.",
          [](Runner& r, const Statement& s) {
            // Searches only after the mark, then moves the mark past the match. Two expects for
            // the same text therefore need two occurrences.
            std::size_t at = r.findSinceMark(s.rest);
            if (at == std::string::npos)
              throw ExpectationFailed("expected output containing " + s.rest +
                                      "\n--- output after the previous expect ---\n" + r.outputSinceMark() + "---");
            r.moveMarkTo(at + s.rest.size());
          });

  reg.add("expect-not", "TEXT",
          "Fails the run if the output after the previous expect's match contains TEXT (the rest of the line, "
          "taken literally).",
          [](Runner& r, const Statement& s) {
            // Leaves the mark where it is, so a following expect searches the same output.
            if (r.findSinceMark(s.rest) != std::string::npos)
              throw ExpectationFailed("did not expect output containing " + s.rest +
                                      "\n--- output after the previous expect ---\n" + r.outputSinceMark() + "---");
          });

  reg.add("mark", "", "Makes the following expect and expect-not lines look only at output written after this line.",
          [](Runner& r, const Statement&) { r.moveMarkTo(r.desk().transcript().text().size()); });

  reg.add("clock", "M/D/YYYY [H:MM[:SS] [AM|PM]]",
          "Sets the virtual clock. Timers keep their remaining time; time moves only with advance.",
          [](Runner& r, const Statement& s) {
            auto t = DateTime::parse(joinFrom(s, 1));
            if (!t) throw ScenarioError("not a date: " + joinFrom(s, 1));
            // The clock is set and the transcript is told that a date was set before the "clock:"
            // line is written.
            r.desk().clock().set(*t);
            r.desk().transcript().dateSet();
            r.say("clock", "set to " + t->toGeneralText());
          });

  reg.add("timezone-bias", "MINUTES",
          "Sets the local time-zone bias: the minutes to add to local time to get UTC (300 for US Eastern).",
          [](Runner& r, const Statement& s) {
            // For example, 300 means UTC is local time plus five hours.
            r.desk().clock().setBias(static_cast<int>(toNumber(s.words[1], "the bias")));
            r.say("clock", "time-zone bias " + s.words[1] + " minutes");
          });

  reg.add("user", "Sets the login name that the desktop reports (default \"jo\").",
          {
              {"--unreadable",
               [](Runner& r, const Statement&) {
                 // An empty login name stands for one that cannot be read.
                 r.desk().loginName.clear();
                 r.say("system", "the login name can't be read");
               }},
              {"NAME",
               [](Runner& r, const Statement& s) {
                 r.desk().loginName = s.words[1];
                 r.say("system", "login name " + s.words[1]);
               }},
          });

  reg.add("platform-class", "0|1|2",
          "Sets the operating-system class: 2 = NT 5.0 or later (default), 1 = 9x family, 0 = older NT.",
          [](Runner& r, const Statement& s) {
            // The ad-control "decide" command copies this value into the program state when no
            // program runs.
            r.desk().platformClass = static_cast<int>(toNumber(s.words[1], "the class"));
            r.say("system", "platform class " + s.words[1]);
          });

  reg.add("advance", "DURATION",
          "Moves virtual time forward (100ms, 60s, 5m, 2h, 8d, or joined: 1h30m), firing every timer "
          "that falls due on the way at its own moment.",
          [](Runner& r, const Statement& s) { r.desk().loop().advance(parseDuration(s.words[1])); });

  reg.add("pump", "", "Runs every queued event and every timer due now, without moving time.",
          [](Runner& r, const Statement&) { r.desk().loop().pumpPending(); });

  reg.add("trace", "timers on|off", "Writes a \"timer:\" line for every timer of every process as it fires.",
          [](Runner& r, const Statement& s) { r.desk().loop().setTraceTimers(s.words[2] == "on"); });

  reg.add("key", "Holds or releases Ctrl or Shift, or presses a key once (Ctrl, Return, Tab, or any other key).",
          {
              {"hold|release ctrl|shift",
               [](Runner& r, const Statement& s) {
                 // "hold" presses and anything else releases; any key word other than ctrl
                 // controls shift.
                 bool on = s.words[1] == "hold";
                 const std::string& key = s.words[2];
                 if (key == "ctrl") r.desk().input().setCtrl(on);
                 else r.desk().input().setShift(on);
                 r.say("input", key + (on ? " held down" : " released"));
               }},
              {"press ctrl|return|tab|KEY",
               [](Runner& r, const Statement& s) {
                 std::string key = text::toLower(s.words[2]);
                 auto& in = r.desk().input();
                 // Ctrl is tapped. Every other key is a press flagged as Return, Tab or neither;
                 // for example, "press x" is `pressKey(false, false)`.
                 if (key == "ctrl") in.tapCtrl();
                 else in.pressKey(key == "return", key == "tab");
                 r.say("input", key + " pressed");
               }},
          });

  reg.add("click", "", "Makes a primary mouse-button press pending (seen by the next click test).",
          [](Runner& r, const Statement&) {
            r.desk().input().pressPrimaryButton();
            r.say("input", "mouse click pending");
          });

  reg.add("mouse", "move X Y", "Moves the cursor to screen pixel X, Y.", [](Runner& r, const Statement& s) {
    // The cursor moves without a pump, and the transcript echoes the words as given.
    r.desk().input().moveCursor(
        {static_cast<int>(toNumber(s.words[2], "X")), static_cast<int>(toNumber(s.words[3], "Y"))});
    r.say("input", "cursor at " + s.words[2] + "," + s.words[3]);
  });

  reg.add("input",
          "Shows the key and mouse state, or runs one consuming query as the program would and shows the answer.",
          {{"state", showInput}, {"poll click|key|tab|ctrl", pollInput}});

  reg.add("answer",
          "Queues the answer for the next dialog: a message-box button (Yes, No, OK, Cancel, Retry, Abort, "
          "Ignore), a text for an input or password box, or cancel.",
          {{"BUTTON", queueAnswer}, {"text TEXT", queueAnswer}, {"cancel", queueAnswer}});

  reg.add("dialog", "Opens a dialog from the script itself, to show how queued answers are taken.",
          {
              {"msgbox TITLE TEXT [OK|OKCancel|YesNo|YesNoCancel|RetryCancel|AbortRetryIgnore]", openMessageBox},
              {"input TITLE PROMPT",
               [](Runner& r, const Statement& s) {
                 r.desk().dialogs().inputBox({s.words[2], s.words[3], "", false});
               }},
          });

  reg.add("windows", "", "Lists the top-level windows in z-order, front first.", [](Runner& r, const Statement&) {
    auto& w = r.desk().windows();
    // `topLevel()` gives the front window first.
    auto list = w.topLevel();
    r.say("windows", std::to_string(list.size()) + " top-level");
    for (auto h : list) r.say("|", w.describe(h));
  });

  reg.add("window",
          "Opens a window of another program (in a process of its own), shows one window, posts it a close "
          "request, brings it to the foreground, gives it the keyboard focus without raising it, or tells which "
          "windows are in front and hold the focus. REF is a handle or an exact caption.",
          {
              {"open CLASS CAPTION [hidden]",
               [](Runner& r, const Statement& s) {
                 // Each open starts a new process named after the class. The window is visible
                 // unless a fifth word is given.
                 platform::WindowSpec spec;
                 spec.className = s.words[2];
                 spec.caption = s.words[3];
                 spec.visible = s.words.size() == 4;
                 auto& p = r.desk().createProcess(s.words[2]);
                 p.platform().windows.createWindow(spec);
               }},
              {"show REF",
               [](Runner& r, const Statement& s) {
                 r.say("window", r.desk().windows().describe(needWindow(r, s.words[2])));
               }},
              {"close REF",
               [](Runner& r, const Statement& s) {
                 // The close request is only posted, and the pump runs it.
                 r.desk().windows().postClose(needWindow(r, s.words[2]));
                 r.desk().loop().pumpPending();
               }},
              {"foreground REF",
               [](Runner& r, const Statement& s) {
                 r.desk().windows().setForeground(needWindow(r, s.words[2]));
                 r.desk().loop().pumpPending();
               }},
              {"focus REF",
               [](Runner& r, const Statement& s) {
                 // Sets the keyboard focus and then pumps, so the window's reaction shows before
                 // the next statement.
                 r.desk().windows().setFocus(needWindow(r, s.words[2]));
                 r.desk().loop().pumpPending();
               }},
              {"focus",
               [](Runner& r, const Statement&) {
                 auto& w = r.desk().windows();
                 // Reports the foreground handle and the active window as two handles.
                 r.say("window", "foreground " + std::to_string(w.foreground()) + ", keyboard focus " +
                                     std::to_string(w.activeWindow()));
               }},
          });

  reg.add("file",
          "Works on a file or folder of the sandbox. PATH starts with a folder variable ($APPDATA, $CONFIG, "
          "$STARTUP, $COMMONAPPDATA, $MACHINECONFIG, $COMMONSTARTUP, $PROGRAM, $HOME, $TEMP, $SANDBOX) or is "
          "relative to the sandbox. write and append take a body (<<END ... END) or a quoted text.",
          fileForms());

  reg.add("timer",
          "Script timers, to show the message loop: each prints when it fires and then runs its actions in "
          "order: sleep DURATION (waits while pumping), pump, post EVENT, enable NAME, disable NAME.",
          {
              {"add NAME MS [once]", timerAdd},
              {"NAME on|off",
               [](Runner& r, const Statement& s) { namedTimer(r, s).timer->setEnabled(s.words[2] == "on"); }},
              {"NAME interval MS",
               [](Runner& r, const Statement& s) {
                 // A new interval for a timer made by "timer add".
                 namedTimer(r, s).timer->setInterval(static_cast<int>(toNumber(s.words[3], "the interval")));
               }},
              {"NAME does ACTION [ARG]", timerDoes},
          });

  reg.add("post", "EVENT", "Queues an event that writes \"event: EVENT ran\" when a pump runs it.",
          [](Runner& r, const Statement& s) {
            std::string ev = s.words[1];
            // The event goes to the script process's loop, the one script timers use, and runs
            // only when that loop is pumped.
            r.ext<ScriptTimers>().proc().platform().loop.post([&r, ev] { r.say("event", ev + " ran"); });
          });
}

}  // namespace vornex::scenario
