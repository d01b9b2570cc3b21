// The program's vocabulary: start and stop the program, look at its state, click its tray icon,
// pick items of its menu, and talk to it over the command channel.
#include <algorithm>
#include <memory>
#include <string>

#include "common/Text.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"
#include "scenario/ShellStandIns.h"
#include "shell/frmMM.h"

namespace vornex::scenario {
using sim::Transcript;

ShellState::ShellState(Runner& r) : runner(r) {}

ShellState::~ShellState() {
  // Newest first: a later program may hold windows the earlier ones know of.
  while (!programs.empty()) programs.pop_back();
}

ShellState::Program* ShellState::running() {
  for (auto it = programs.rbegin(); it != programs.rend(); ++it)
    if (!(*it)->process->ended() && !(*it)->main->Ended()) return it->get();
  return nullptr;
}

ShellState::Program& ShellState::needRunning() {
  Program* p = running();
  if (!p) throw ScenarioError("no program is running (use \"program start\" first)");
  return *p;
}

store::clsXMLCol* RunningDocuments(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? &p->main->Documents() : nullptr;
}

store::clsXMLrecordset* RunningAdRecordset(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? p->main->rsAdControl() : nullptr;
}

state::AppState* RunningState(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? &p->main->State() : nullptr;
}

notifier::INotifierRefresh* RunningNotifier(Runner& r) { return RunningPopQ(r); }

notifier::frmPopQ* RunningPopQ(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? p->notifier.get() : nullptr;
}

namespace {

std::string onOff(bool b) { return b ? "on" : "off"; }

void startProgram(Runner& r, const std::string& commandLine) {
  auto& st = r.ext<ShellState>();
  auto& desk = r.desk();
  auto prog = std::make_unique<ShellState::Program>();
  prog->process = &desk.createProcess(commandLine);
  prog->standIns = std::make_unique<ShellStandIns>(desk, *prog->process);
  prog->main = std::make_unique<shell::basMain>(prog->process->platform(), commandLine);
  prog->standIns->program = prog->main.get();
  prog->notifierLink = std::make_unique<shell::NotifierLink>(*prog->main);
  prog->notifier =
      std::make_unique<notifier::frmPopQ>(prog->process->platform(), prog->main->State(), *prog->notifierLink);
  prog->standIns->notifier = prog->notifier.get();
  prog->main->Connect(prog->standIns->Parts());
  ShellState::Program& p = *prog;
  st.programs.push_back(std::move(prog));
  p.main->Main();
  desk.loop().pumpPending();
}

void programCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "start [COMMAND-LINE] | stop | state | set DOCUMENT TAG VALUE | counter KEY N | cleaning pause-next | "
      "tracker fail-next | settings refuse-next";
  needWords(s, 1, 4, usage);
  const std::string& verb = s.words[1];
  auto& st = r.ext<ShellState>();
  if (verb == "start") {
    needWords(s, 1, 2, usage);
    startProgram(r, s.words.size() > 2 ? s.words[2] : std::string());
  } else if (verb == "stop") {
    needWords(s, 1, 1, usage);
    st.needRunning();
    startProgram(r, "quit");
  } else if (verb == "state") {
    needWords(s, 1, 1, usage);
    auto& p = st.needRunning();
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
  } else if (verb == "set") {
    needWords(s, 4, 4, usage);
    auto& p = st.needRunning();
    store::clsXMLdom* doc = p.main->Documents().GetXMLDoc(s.words[2]);
    if (!doc) throw ScenarioError("the program has no document " + s.words[2]);
    doc->value(s.words[3], s.words[4]);
    r.say("program", s.words[2] + " " + s.words[3] + " set to " + Transcript::quote(doc->value(s.words[3])));
    p.standIns->settings.ApplyAll(false, s.words[2], false);
    r.desk().loop().pumpPending();
  } else if (verb == "counter") {
    needWords(s, 3, 3, usage);
    auto& a = st.needRunning().main->State();
    auto n = static_cast<std::int32_t>(toNumber(s.words[3], "the count"));
    const std::string& key = s.words[2];
    if (key == "crunch_cookies") a.crunchedCookies = n;
    else if (key == "block_offending_content") a.blockedOffendingContent = n;
    else {
      auto it = std::find_if(a.annoyances.begin(), a.annoyances.end(), [&](const state::Annoyance& x) { return x.key == key; });
      if (it == a.annoyances.end()) throw ScenarioError("no annoyance " + key + " (PopUp, Flash, ... or crunch_cookies, block_offending_content)");
      it->counter = n;
    }
    r.say("program", "counter " + key + " is " + s.words[3]);
  } else if (verb == "cleaning" && s.words.size() == 3 && s.words[2] == "pause-next") {
    st.needRunning().standIns->cleaning.pauseNext = true;
    r.say("program", "the next cleaning run pauses");
  } else if (verb == "tracker" && s.words.size() == 3 && s.words[2] == "fail-next") {
    st.needRunning().standIns->trackers.failNext = true;
    r.say("program", "the next tracker fails to initialize");
  } else if (verb == "settings" && s.words.size() == 3 && s.words[2] == "refuse-next") {
    st.needRunning().standIns->settings.refuseNext = true;
    r.say("program", "the next guarded change is refused");
  } else {
    throw ScenarioError("usage: program " + usage);
  }
}

void trayCommand(Runner& r, const Statement& s) {
  const std::string usage = "click left|right|double|move | message N | show | pick ITEM | dismiss | restart-area";
  needWords(s, 1, 2, usage);
  auto& tray = r.desk().tray();
  const std::string& verb = s.words[1];
  std::string error;
  if (verb == "click" && s.words.size() == 3) {
    error = tray.click(s.words[2]);
  } else if (verb == "message" && s.words.size() == 3) {
    error = tray.message(static_cast<int>(toNumber(s.words[2], "the message")));
    if (error.empty()) r.say("tray", "message " + s.words[2] + " on the icon");
  } else if (verb == "show" && s.words.size() == 2) {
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
  } else if (verb == "pick" && s.words.size() == 3) {
    error = tray.pick(s.words[2]);
  } else if (verb == "dismiss" && s.words.size() == 2) {
    error = tray.dismiss();
  } else if (verb == "restart-area" && s.words.size() == 2) {
    tray.restartArea();
  } else {
    throw ScenarioError("usage: tray " + usage);
  }
  if (!error.empty()) throw ScenarioError(error);
  r.desk().loop().pumpPending();
}

// The configuration side of the channel: a hidden window of the program's process with a text box
// that takes the main window's answers.
struct ChannelSender {
  explicit ChannelSender(Runner& r) : runner(r) {}
  Runner& runner;
  sim::SimProcess* process = nullptr;
  platform::WindowHandle window = 0, box = 0;
  std::vector<std::string> received;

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
      b.onSetText = [this](const std::string& t) { received.push_back(t); };
      box = w.createWindow(b);
    }
    return box;
  }
};

void channelCommand(Runner& r, const Statement& s) {
  const std::string usage = "send COMMANDS | send-from REF COMMANDS";
  needWords(s, 2, 3, usage);
  auto& p = r.ext<ShellState>().needRunning();
  shell::frmMM* frm = p.main->MainWindow();
  if (!frm || frm->Unloaded()) throw ScenarioError("the program has no main window");
  auto& ch = r.ext<ChannelSender>();
  platform::WindowHandle from = 0;
  std::string commands;
  if (s.words[1] == "send" && s.words.size() == 3) {
    from = ch.sender(*p.process);
    commands = s.words[2];
  } else if (s.words[1] == "send-from" && s.words.size() == 4) {
    from = needWindow(r, s.words[2]);
    commands = s.words[3];
  } else {
    throw ScenarioError("usage: channel " + usage);
  }
  ch.received.clear();
  std::string message = std::to_string(from) + shell::frmMM::kChannelSeparator + commands;
  r.desk().windows().sendText(frm->txtUserName(), message);
  r.desk().loop().pumpPending();
  if (ch.received.empty()) r.say("channel", "no answer");
  for (const auto& a : ch.received) r.say("channel", "answer " + Transcript::quote(a));
  ch.received.clear();
}

}  // namespace

void registerShellCommands(Registry& reg) {
  reg.add("program",
          "start [COMMAND-LINE] | stop | state | set DOCUMENT TAG VALUE | counter KEY N | cleaning pause-next | "
          "tracker fail-next | settings refuse-next",
          "Starts the program (Main in a new process, with that command line), stops it (a \"quit\" start), shows "
          "its state, sets a value of one of its documents and applies that document, sets a counter, or makes "
          "the next cleaning run pause, the next tracker fail, or the next guarded change be refused.",
          programCommand);
  reg.add("tray", "click left|right|double|move | message N | show | pick ITEM | dismiss | restart-area",
          "Clicks the program's tray icon (or sends one mouse message number), shows the icon, tip and whole "
          "menu, picks an item of the open pop-up menu (by name or caption), closes the menu, or restarts the "
          "notification area (its icons are lost).",
          trayCommand);
  reg.add("channel", "send COMMANDS | send-from REF COMMANDS",
          "Sends a command-channel message (the sender's text-box handle, the character 1, COMMANDS) to the "
          "running program's main window from the configuration side, or from the window REF, and shows the "
          "answers that came back.",
          channelCommand);
}

}  // namespace vornex::scenario
