// The program's vocabulary: start and stop the program, look at its state, click its tray icon,
// pick items of its menu, and talk to it over the command channel.
#include <algorithm>
#include <memory>
#include <string>

#include "common/Text.h"
#include "config/ChannelMessage.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/ShellStandIns.h"
#include "scenario/ShellState.h"
#include "shell/frmMM.h"

namespace vornex::scenario {
using sim::Transcript;

namespace {

void startProgram(Runner& r, const std::string& commandLine) {
  auto& st = r.ext<ShellState>();
  auto& desk = r.desk();
  auto prog = std::make_unique<ShellState::Program>();
  prog->process = &desk.createProcess(commandLine);
  prog->main = std::make_unique<shell::basMain>(prog->process->platform(), commandLine);
  prog->standIns = std::make_unique<ShellStandIns>(desk, *prog->process, *prog->main);
  prog->main->Connect(prog->standIns->parts());
  // Taken before the move empties prog; the vector holds pointers, so the Program itself never
  // moves.
  ShellState::Program& p = *prog;
  // Stored before Main runs, so the scenario state owns the program during Main and still owns it
  // if Main throws.
  st.programs.push_back(std::move(prog));
  p.main->Main();
  desk.loop().pumpPending();
}

// Throws needRunning's error when no program runs; every program form except start reaches the
// program through here.
ShellState::Program& running(Runner& r) { return r.ext<ShellState>().needRunning(); }

// The countdown shown is the main window's tmrTempCleanTag, or empty text when there is no main
// window; the tray state appears both as its number and as TrayStateText of it.
void showProgramState(Runner& r, const Statement&) {
  auto& p = running(r);
  auto& a = p.main->State();
  shell::frmMM* frm = p.main->MainWindow();
  int tray = p.main->TrayState();
  r.say("program", "process " + std::to_string(p.process->currentProcessId()) + ", enabled " + onOff(a.enabled) +
                       ", ad control active " + onOff(a.adControlActive) + ", busy " + onOff(a.busy) +
                       ", applied mode " + Transcript::quote(a.appliedModeLabel) + ", tray state " +
                       std::to_string(tray) + " " + Transcript::quote(shell::basMain::TrayStateText(tray)) +
                       ", countdown " + Transcript::quote(frm ? frm->tmrTempCleanTag : "") + ", first run " +
                       onOff(a.firstRun) + ", browser version " + Transcript::quote(a.browserVersion) +
                       ", IE6 or later " + onOff(a.ie6OrLater));
}

// Words 2 to 4 are document, tag and value, as in "program set options lastcleantemp X"; an
// unknown document throws before anything changes. The value printed is read back, so it shows
// what the document actually holds.
void programSet(Runner& r, const Statement& s) {
  auto& p = running(r);
  store::clsXMLdom* doc = p.main->Documents().GetXMLDoc(s.words[2]);
  if (!doc) throw ScenarioError("the program has no document " + s.words[2]);
  doc->value(s.words[3], s.words[4]);
  r.say("program", s.words[2] + " " + s.words[3] + " set to " + Transcript::quote(doc->value(s.words[3])));
  // As the program applies a change: every document, so that what one key depends on follows.
  p.standIns->settings.ApplyAll(false, "", false);
  r.desk().loop().pumpPending();
}

// Changes a value in memory only, as the configuration page does before its Apply ("save").
void programEdit(Runner& r, const Statement& s) {
  // Unlike set, nothing is applied and no messages are pumped, so only later reads of the document
  // see the new value.
  auto& p = running(r);
  store::clsXMLdom* doc = p.main->Documents().GetXMLDoc(s.words[2]);
  if (!doc) throw ScenarioError("the program has no document " + s.words[2]);
  doc->value(s.words[3], s.words[4]);
  r.say("program", s.words[2] + " " + s.words[3] + " edited to " + Transcript::quote(doc->value(s.words[3])));
}

// crunch_cookies and block_offending_content have fields of their own; any other key must equal an
// annoyance's key, or the statement throws. The count is stored as a 32-bit int, while the printed
// line repeats the count as it was typed.
void programCounter(Runner& r, const Statement& s) {
  auto& a = running(r).main->State();
  auto n = static_cast<std::int32_t>(toNumber(s.words[3], "the count"));
  const std::string& key = s.words[2];
  if (key == "crunch_cookies") a.crunchedCookies = n;
  else if (key == "block_offending_content") a.blockedOffendingContent = n;
  else {
    auto it =
        std::find_if(a.annoyances.begin(), a.annoyances.end(), [&](const state::Annoyance& x) { return x.key == key; });
    if (it == a.annoyances.end())
      throw ScenarioError("no annoyance " + key + " (PopUp, Flash, ... or crunch_cookies, block_offending_content)");
    it->counter = n;
  }
  r.say("program", "counter " + key + " is " + s.words[3]);
}

// Runs a tray action; a non-empty answer is the reason it could not be done.
Handler trayAction(std::function<std::string(Runner&, const Statement&)> act) {
  return [act](Runner& r, const Statement& s) {
    std::string error = act(r, s);
    if (!error.empty()) throw ScenarioError(error);
    r.desk().loop().pumpPending();
  };
}

// Prints the current icon's number and tip. When there is a menu, it also prints every line
// SimTray::describe gives with both flags on, each under the source "|".
void trayShow(Runner& r, const Statement&) {
  auto& tray = r.desk().tray();
  const auto* icon = tray.currentIcon();
  if (!icon) {
    r.say("tray", "no icon");
  } else {
    r.say("tray", "icon " + std::to_string(icon->icon) + ", tip " + Transcript::quote(icon->tip) +
                      (tray.menuOpen() ? ", pop-up menu open" : ""));
    if (const auto* menu = tray.menuOf()) {
      r.say("tray", "menu:");
      for (const auto& l : sim::SimTray::describe(*menu, true, true)) r.say("|", l);
    }
  }
  r.desk().loop().pumpPending();
}

// The configuration side of the channel: a hidden window of the program's process with a text box
// that takes the main window's answers.
struct ChannelSender {
  explicit ChannelSender(Runner& r) : runner(r) {}
  Runner& runner;
  // The process the window was made in; a different process makes sender() build a new window and
  // box.
  sim::SimProcess* process = nullptr;
  platform::WindowHandle window = 0, box = 0;
  // Texts set on the box, in arrival order; channelSend clears it before and after each message.
  std::vector<std::string> received;

  // Returns the box handle a message names as its sender. The box is made in p on first use and
  // made again when p is another process or the box no longer exists. A second send to one program
  // reuses the box, while a send after a new program start builds a new pair.
  platform::WindowHandle sender(sim::SimProcess& p) {
    auto& w = p.platform().windows;
    if (process != &p || !w.exists(box)) {
      process = &p;
      platform::WindowSpec spec;
      spec.className = "VornexChannelSender";
      window = w.createWindow(spec);
      platform::WindowSpec b;
      b.className = shell::frmMM::kTextBoxClass;
      b.parent = window;
      // Text the main window sets on the box as its answer lands in received.
      b.onSetText = [this](const std::string& t) { received.push_back(t); };
      box = w.createWindow(b);
    }
    return box;
  }
};

// A zero from stands for the configuration-side box; any other handle is named as the sender as
// given. The message carries that handle and one command string and is set as the text of the main
// window's txtUserName box. The answers are whatever reaches the sender box during the pump.
void channelSend(Runner& r, platform::WindowHandle from, const std::string& commands) {
  auto& p = r.ext<ShellState>().needRunning();
  shell::frmMM* frm = p.main->MainWindow();
  if (!frm || frm->Unloaded()) throw ScenarioError("the program has no main window");
  auto& ch = r.ext<ChannelSender>();
  if (!from) from = ch.sender(*p.process);
  // Cleared first so that only answers to this message are printed.
  ch.received.clear();
  r.desk().windows().sendText(frm->txtUserName(), config::encodeChannelMessage(from, {commands}));
  r.desk().loop().pumpPending();
  if (ch.received.empty()) r.say("channel", "no answer");
  for (const auto& a : ch.received) r.say("channel", "answer " + Transcript::quote(a));
  ch.received.clear();
}

}  // namespace

void registerShellCommands(Registry& reg) {
  reg.add("program",
          "Starts the program (Main in a new process, with that command line), stops it (a \"quit\" start), shows "
          "its state, sets a value of one of its documents and applies that document, sets a counter, or makes "
          "the next cleaning run pause, the next tracker fail, or the next guarded change be refused.",
          {
              {"start [COMMAND-LINE]",
               [](Runner& r, const Statement& s) { startProgram(r, s.words.size() > 2 ? s.words[2] : std::string()); }},
              {"stop",
               [](Runner& r, const Statement&) {
                 // Called only for its error, so stop without a running program fails instead of
                 // starting a quit instance.
                 running(r);
                 startProgram(r, "quit");
               }},
              {"state", showProgramState},
              {"set DOCUMENT TAG VALUE", programSet},
              {"edit DOCUMENT TAG VALUE", programEdit},
              {"counter KEY N", programCounter},
              {"cleaning pause-next",
               [](Runner& r, const Statement&) {
                 // Armed here and consumed by ShellStandIns::pauseRun when the next cleaning run
                 // asks whether to pause.
                 running(r).standIns->pauseNext = true;
                 r.say("program", "the next cleaning run pauses");
               }},
              {"tracker fail-next",
               [](Runner& r, const Statement&) {
                 running(r).standIns->trackers.failNext = true;
                 r.say("program", "the next tracker fails to initialize");
               }},
          });
  reg.add("tray",
          "Clicks the program's tray icon (or sends one mouse message number), shows the icon, tip and whole "
          "menu, picks an item of the open pop-up menu (by name or caption), closes the menu, or restarts the "
          "notification area (its icons are lost).",
          {
              {"click left|right|double|move",
               trayAction([](Runner& r, const Statement& s) { return r.desk().tray().click(s.words[2]); })},
              {"message N", trayAction([](Runner& r, const Statement& s) {
                 // The line is printed only on success; a non-empty error goes back to trayAction,
                 // which throws it.
                 std::string error = r.desk().tray().message(static_cast<int>(toNumber(s.words[2], "the message")));
                 if (error.empty()) r.say("tray", "message " + s.words[2] + " on the icon");
                 return error;
               })},
              {"show", trayShow},
              {"pick ITEM", trayAction([](Runner& r, const Statement& s) { return r.desk().tray().pick(s.words[2]); })},
              {"dismiss", trayAction([](Runner& r, const Statement&) { return r.desk().tray().dismiss(); })},
              {"restart-area", trayAction([](Runner& r, const Statement&) {
                 // Restarting cannot fail, so the answer is always empty.
                 r.desk().tray().restartArea();
                 return std::string();
               })},
          });
  reg.add("channel",
          "Sends a command-channel message (the sender's text-box handle, the character 1, COMMANDS) to the "
          "running program's main window from the configuration side, or from the window REF, and shows the "
          "answers that came back.",
          {
              {"send COMMANDS", [](Runner& r, const Statement& s) { channelSend(r, 0, s.words[2]); }},
              {"send-from REF COMMANDS",
               [](Runner& r, const Statement& s) { channelSend(r, needWindow(r, s.words[2]), s.words[3]); }},
          });
}

}  // namespace vornex::scenario
