// Settings store and system services: the registry-shaped store in either root, the settings of
// the application's key, the choice of the settings root, start-at-login entries, and the system
// services run as the program runs them.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/Text.h"
#include "scenario/Runner.h"
#include "shell/basSystem.h"
#include "store/AppData.h"
#include "store/MRegistry.h"

namespace vornex::scenario {
namespace {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;
using sim::Transcript;

// The services run in a process of their own, started by the first command that needs them (the
// activity test counts from the cursor position of that moment).
struct SettingsState {
  explicit SettingsState(Runner& r) : runner(r) { app.enabled = true; }
  Runner& runner;
  sim::SimProcess* process = nullptr;
  state::AppState app;
  std::unique_ptr<store::MRegistry> reg;
  std::unique_ptr<shell::basSystem> sys;
  platform::WindowHandle mainWindow = 0;

  sim::SimProcess& proc() {
    if (!process) process = &runner.desk().createProcess("system services");
    return *process;
  }
  store::MRegistry& settings() {
    if (!reg) reg = std::make_unique<store::MRegistry>(runner.desk().registry(), app.settingsRoot);
    return *reg;
  }
  shell::basSystem& system() {
    if (!sys) sys = std::make_unique<shell::basSystem>(proc().platform(), app, settings());
    // The script may have changed the platform class since.
    sys->ReadPlatform();
    return *sys;
  }
};

RegRoot rootOf(const std::string& w) {
  std::string u = text::toUpper(w);
  if (u == "HKCU" || u == "HKEY_CURRENT_USER") return RegRoot::CurrentUser;
  if (u == "HKLM" || u == "HKEY_LOCAL_MACHINE") return RegRoot::LocalMachine;
  throw ScenarioError("a root is HKCU or HKLM, not " + w);
}

// "@app" at the start of a key stands for the application's key, so that scripts can name it
// without quotes (inside quotes a backslash must be doubled).
std::string keyOf(const std::string& w) {
  if (!text::istartsWith(w, "@app")) return w;
  std::string app = "SOFTWARE\\" + store::VendorKey() + "\\" + std::string(store::kSettingsAppName);
  return app + w.substr(4);
}

// A line with the sandbox's folders shown as their script variables.
std::string shownLine(const sim::Sandbox& box, std::string line) {
  for (const auto& [var, folder] : box.variables()) line = text::replaceAll(line, folder, var);
  return line;
}

std::string rootText(RegRoot r) { return r == RegRoot::CurrentUser ? "HKCU" : "HKLM"; }

std::string valueText(const RegValue& v) {
  std::string s = sim::SimRegistry::display(v);
  if (v.type == RegType::Dword) s += " (" + std::to_string(v.number) + ")";
  return s;
}

void registryCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "read ROOT KEY NAME | write ROOT KEY NAME TEXT | write-dword ROOT KEY NAME NUMBER | list ROOT [KEY] | "
      "delete-key ROOT KEY | delete-value ROOT KEY NAME | machine-root writable|unwritable";
  needWords(s, 2, 5, usage);
  auto& reg = r.desk().registry();
  const std::string& verb = s.words[1];
  if (verb == "machine-root") {
    needWords(s, 2, 2, usage);
    if (s.words[2] != "writable" && s.words[2] != "unwritable") throw ScenarioError("usage: registry machine-root writable|unwritable");
    reg.setMachineRootWritable(s.words[2] == "writable");
    r.say("registry", std::string("machine root ") + (reg.machineRootWritable() ? "writable" : "not writable"));
    return;
  }
  RegRoot root = rootOf(s.words[2]);
  std::string key = s.words.size() > 3 ? keyOf(s.words[3]) : std::string();
  std::string shown = sim::SimRegistry::display(root, key);
  if (verb == "read") {
    needWords(s, 4, 4, usage);
    if (!reg.keyExists(root, key)) {
      r.say("registry", shown + " does not exist");
      return;
    }
    auto v = reg.readValue(root, key, s.words[4]);
    r.say("registry", shown + " " + Transcript::quote(s.words[4]) + (v ? " is " + valueText(*v) : " has no such value"));
  } else if (verb == "write" || verb == "write-dword") {
    needWords(s, 5, 5, usage);
    RegValue v;
    if (verb == "write") {
      v = {RegType::String, s.words[5], 0};
    } else {
      const std::string& n = s.words[5];
      bool hex = text::istartsWith(n, "0x");
      unsigned long long x = 0;
      try {
        std::size_t used = 0;
        x = std::stoull(hex ? n.substr(2) : n, &used, hex ? 16 : 10);
        if (used != n.size() - (hex ? 2 : 0) || x > 0xFFFFFFFFull || n[0] == '-') throw ScenarioError("");
      } catch (const std::exception&) {
        throw ScenarioError("a dword is a number from 0 to 4294967295 (or 0x and up to 8 hex digits), not " + n);
      }
      v = {RegType::Dword, {}, static_cast<std::uint32_t>(x)};
    }
    if (reg.createKey(root, key)) reg.writeValue(root, key, s.words[4], v);
  } else if (verb == "list") {
    needWords(s, 2, 3, usage);
    if (!reg.keyExists(root, key)) {
      r.say("registry", shown + " does not exist");
      return;
    }
    auto keys = reg.subKeys(root, key);
    auto names = reg.valueNames(root, key);
    auto byName = [](const std::string& a, const std::string& b) { return text::toLower(a) < text::toLower(b); };
    std::sort(keys.begin(), keys.end(), byName);
    std::sort(names.begin(), names.end(), byName);
    r.say("registry", shown + " holds " + std::to_string(keys.size()) + (keys.size() == 1 ? " key" : " keys") + " and " +
                          std::to_string(names.size()) + (names.size() == 1 ? " value" : " values"));
    for (const auto& k : keys) r.say("|", "[" + k + "]");
    for (const auto& n : names) {
      auto v = reg.readValue(root, key, n);
      r.say("|", (n.empty() ? std::string("@") : Transcript::quote(n)) + " = " + (v ? valueText(*v) : std::string("?")));
    }
  } else if (verb == "delete-key") {
    needWords(s, 3, 3, usage);
    if (!reg.deleteKey(root, key) && !reg.keyExists(root, key)) r.say("registry", shown + " does not exist");
  } else if (verb == "delete-value") {
    needWords(s, 4, 4, usage);
    if (!reg.deleteValue(root, key, s.words[4]) && !reg.readValue(root, key, s.words[4]))
      r.say("registry", shown + " " + Transcript::quote(s.words[4]) + " does not exist");
  } else {
    throw ScenarioError("usage: registry " + usage);
  }
}

void reportError(Runner& r, const store::RegistryError& e) {
  r.say("settings", "error " + std::to_string(e.number) + " " + Transcript::quote(e.what()));
}

std::string marksText(const store::SettingsRoot& root) {
  return "chosen root " + rootText(root.chosen) + ", " +
         (root.installedForAllUsers ? "installed for all users" : "installed for this user") + ", root " +
         (root.rootWritable ? "writable" : "not writable");
}

void settingsCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "read [--chosen] SECTION KEY [DEFAULT] | write [--chosen] SECTION KEY VALUE | choose-root | root";
  needWords(s, 1, 6, usage);
  auto& st = r.ext<SettingsState>();
  const std::string& verb = s.words[1];
  std::vector<std::string> args(s.words.begin() + 2, s.words.end());
  bool chosen = !args.empty() && args[0] == "--chosen";
  if (chosen) args.erase(args.begin());
  const std::string app(store::kSettingsAppName);
  try {
    if (verb == "read" && (args.size() == 2 || args.size() == 3)) {
      std::string v = st.settings().ReadSetting(app, args[0], args[1], args.size() == 3 ? args[2] : "", chosen);
      r.say("settings", Transcript::quote(args[1]) + (args[0].empty() ? "" : " in " + args[0]) + " is " + Transcript::quote(v));
    } else if (verb == "write" && args.size() == 3) {
      bool wasWritable = st.app.settingsRoot.rootWritable;
      st.settings().WriteSetting(app, args[0], args[1], args[2], chosen);
      if (wasWritable && !st.app.settingsRoot.rootWritable) r.say("settings", "root-writable mark cleared");
    } else if (verb == "choose-root" && args.empty() && !chosen) {
      auto& desk = r.desk();
      std::string allUsers = store::AppData_Get(desk.folders(), desk.files(), desk.platformClass, true);
      st.app.showInTray = store::ChooseSettingsRoot(st.settings(), desk.files(), desk.platformClass, allUsers);
      r.say("settings", marksText(st.app.settingsRoot) + ", tray " + (st.app.showInTray ? "on" : "off"));
    } else if (verb == "root" && args.empty() && !chosen) {
      r.say("settings", marksText(st.app.settingsRoot));
    } else {
      throw ScenarioError("usage: settings " + usage);
    }
  } catch (const store::RegistryError& e) {
    reportError(r, e);
  }
}

void autostartCommand(Runner& r, const Statement& s) {
  const std::string usage = "list | create | delete 7|24|8";
  needWords(s, 1, 2, usage);
  auto& st = r.ext<SettingsState>();
  auto& desk = r.desk();
  const std::string& verb = s.words[1];
  const std::string name = state::kAppTitle;
  if (verb == "list") {
    int count = 0;
    for (int id : {platform::kStartup, platform::kCommonStartup}) {
      std::string folder = desk.folders().specialFolder(id);
      std::error_code ec;
      std::vector<std::string> files;
      for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
           it.increment(ec))
        if (it->path().extension() == ".desktop") files.push_back(it->path().string());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        ++count;
        r.say("autostart", desk.sandbox().display(f));
        auto content = desk.files().readFile(f);
        if (!content) continue;
        for (const auto& line : text::split(*content, "\n"))
          if (!line.empty()) r.say("|", shownLine(desk.sandbox(), line));
      }
    }
    if (count == 0) r.say("autostart", "no entries");
  } else if (verb == "create") {
    needWords(s, 1, 1, usage);
    auto& sys = st.system();
    bool ok = sys.CreateStartShortcut(desk.folders().programFolder(), name);
    if (!ok) r.say("autostart", "could not create the entry");
  } else if (verb == "delete") {
    needWords(s, 2, 2, usage);
    int id = static_cast<int>(toNumber(s.words[2], "the folder id"));
    bool ok = st.system().DeleteStartShortcut(name, id);
    r.say("autostart", std::string("delete ") + s.words[2] + " -> " + (ok ? "true" : "false"));
  } else {
    throw ScenarioError("usage: autostart " + usage);
  }
}

std::string yes(bool b) { return b ? "true" : "false"; }

void findWindowCommand(Runner& r, const Statement& s) {
  const std::string usage = "TEXT 1|2|3 [case] [visible] [not REF]";
  needWords(s, 2, 6, usage);
  auto& sys = r.ext<SettingsState>().system();
  int mode = static_cast<int>(toNumber(s.words[2], "the mode"));
  if (mode < 1 || mode > 3) throw ScenarioError("the mode is 1 (equals), 2 (contains) or 3 (begins with)");
  bool caseSensitive = false, visibleOnly = false;
  platform::WindowHandle excluded = 0;
  for (std::size_t i = 3; i < s.words.size(); ++i) {
    if (s.words[i] == "case") caseSensitive = true;
    else if (s.words[i] == "visible") visibleOnly = true;
    else if (s.words[i] == "not" && i + 1 < s.words.size()) excluded = needWindow(r, s.words[++i]);
    else throw ScenarioError("usage: find-window " + usage);
  }
  auto w = sys.FindWindowByCaption(s.words[1], mode, caseSensitive, visibleOnly, excluded);
  std::string found = w == 0 ? "0" : std::to_string(w) + " " + Transcript::quote(r.desk().windows().find(w)->spec.caption);
  r.say("system", "find window " + Transcript::quote(s.words[1]) + " mode " + s.words[2] + " -> " + found);
}

void systemCommand(Runner& r, const Statement& s) {
  const std::string usage =
      "platform | user | folder ID | protection on|off | starting on|off | disable-keydown [at-start] | mouse-click | "
      "activity | from-front REF [CODE] | transparency REF LEVEL | play-wav [PATH] [async] | run TARGET | "
      "messenger [on|off] | close-process-windows REF | window-class REF | window-title REF | centre REF | "
      "cursor-in REF | taskbar | prev-instance [COMMAND-LINE] [--refuse-exit]";
  needWords(s, 1, 4, usage);
  auto& st = r.ext<SettingsState>();
  auto& sys = st.system();
  const std::string& verb = s.words[1];
  std::size_t n = s.words.size() - 2;  // arguments after the verb
  auto arg = [&](std::size_t i) -> const std::string& { return s.words.at(i + 2); };
  auto onOff = [&](const std::string& w) {
    if (w != "on" && w != "off") throw ScenarioError("on or off, not " + w);
    return w == "on";
  };

  if (verb == "platform" && n == 0) {
    r.say("system", "platform class " + std::to_string(st.app.platformClass) + ", version " + st.app.versionText);
  } else if (verb == "user" && n == 0) {
    r.say("system", "login name " + Transcript::quote(sys.GetWIndowsLoginUserID()));
  } else if (verb == "folder" && n == 1) {
    std::string f = sys.SpecialFolder(static_cast<int>(toNumber(arg(0), "the folder id")));
    r.say("system", "special folder " + arg(0) + " is " + (f.empty() ? "(none)" : r.desk().sandbox().display(f)));
  } else if (verb == "protection" && n == 1) {
    st.app.enabled = onOff(arg(0));
    r.say("system", std::string("protection ") + (st.app.enabled ? "on" : "off"));
  } else if (verb == "starting" && n == 1) {
    st.app.starting = onOff(arg(0));
    r.say("system", std::string("starting flag ") + (st.app.starting ? "on" : "off"));
  } else if (verb == "disable-keydown" && n <= 1) {
    bool atStart = n == 1 && (arg(0) == "at-start" ? true : throw ScenarioError("usage: system disable-keydown [at-start]"));
    bool v = sys.Disable_keydown(atStart);
    r.say("system", std::string("Disable_keydown(") + yes(atStart) + ") -> " + yes(v));
  } else if (verb == "mouse-click" && n == 0) {
    r.say("system", "MouseClick -> " + yes(sys.MouseClick()));
  } else if (verb == "activity" && n == 0) {
    r.say("system", "activity test -> " + yes(sys.ActivityTest()));
  } else if (verb == "from-front" && (n == 1 || n == 2)) {
    auto w = needWindow(r, arg(0));
    std::string code = n == 2 ? arg(1) : std::string();
    r.say("system", "FromFront(" + std::to_string(w) + ", " + Transcript::quote(code) + ")");
    sys.FromFront(w, code);
  } else if (verb == "transparency" && n == 2) {
    auto w = needWindow(r, arg(0));
    r.say("system", "SetTransparency(" + std::to_string(w) + ", " + arg(1) + ")");
    sys.SetTransparency(w, static_cast<int>(toNumber(arg(1), "the level")));
  } else if (verb == "play-wav" && n <= 2) {
    std::string path;
    bool async = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (arg(i) == "async") async = true;
      else if (!arg(i).empty()) path = r.desk().sandbox().resolve(arg(i));
    }
    bool ok = sys.PlayWavFile(path, async);
    r.say("system", "PlayWavFile -> " + yes(ok));
  } else if (verb == "run" && n == 1) {
    sys.run_program(arg(0));
  } else if (verb == "messenger" && n <= 1) {
    if (n == 1) sys.MessengerSet(onOff(arg(0)));
    else r.say("system", std::string("Messenger service ") + (sys.MessengerEnabled() ? "enabled" : "not enabled"));
  } else if (verb == "close-process-windows" && n == 1) {
    sys.CloseProcessWindows(needWindow(r, arg(0)));
    r.desk().loop().pumpPending();
  } else if (verb == "window-class" && n == 1) {
    r.say("system", "class of " + arg(0) + " is " + Transcript::quote(sys.WindowClass(needWindow(r, arg(0)))));
  } else if (verb == "window-title" && n == 1) {
    r.say("system", "title of " + arg(0) + " is " + Transcript::quote(sys.WindowTitle(needWindow(r, arg(0)))));
  } else if (verb == "centre" && n == 1) {
    auto w = needWindow(r, arg(0));
    sys.Centre(w);
    auto rect = r.desk().windows().find(w)->spec.rect;
    r.say("system", "window " + std::to_string(w) + " at " + std::to_string(rect.left) + "," + std::to_string(rect.top) +
                        " size " + std::to_string(rect.width) + "x" + std::to_string(rect.height));
  } else if (verb == "cursor-in" && n == 1) {
    auto p = sys.CursorIn(needWindow(r, arg(0)));
    r.say("system", "cursor in " + arg(0) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " twips");
  } else if (verb == "taskbar" && n == 0) {
    auto t = sys.TaskbarRect();
    static const char* edges[] = {"left", "top", "right", "bottom"};
    r.say("system", "taskbar at " + std::to_string(t.left) + "," + std::to_string(t.top) + " size " +
                        std::to_string(t.width) + "x" + std::to_string(t.height) + " on the " + edges[t.edge & 3] + " edge");
  } else if (verb == "prev-instance" && n <= 2) {
    std::string commandLine;
    bool refuse = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (arg(i) == "--refuse-exit") refuse = true;
      else commandLine = arg(i);
    }
    if (!st.mainWindow) {
      platform::WindowSpec spec;
      spec.className = "ThunderRT6Main";
      spec.caption = state::kMainCaption;
      st.mainWindow = st.proc().platform().windows.createWindow(spec);
    }
    bool refused = false;
    bool v = sys.PrevInstance(st.mainWindow, commandLine, [refuse] { return !refuse; }, &refused);
    r.say("system", "PrevInstance(" + Transcript::quote(commandLine) + ") -> " + yes(v) + (refused ? " (exit refused)" : ""));
  } else {
    throw ScenarioError("usage: system " + usage);
  }
}

}  // namespace

void registerSettingsCommands(Registry& reg) {
  reg.add("registry",
          "read ROOT KEY NAME | write ROOT KEY NAME TEXT | write-dword ROOT KEY NAME NUMBER | list ROOT [KEY] | "
          "delete-key ROOT KEY | delete-value ROOT KEY NAME | machine-root writable|unwritable",
          "Reads, writes, lists or deletes in the settings store (ROOT is HKCU or HKLM), or makes the machine root "
          "unwritable as it is for an ordinary user.",
          registryCommand);
  reg.add("settings", "read [--chosen] SECTION KEY [DEFAULT] | write [--chosen] SECTION KEY VALUE | choose-root | root",
          "Reads or writes a setting of the application's key as the program does, chooses the settings root as at "
          "start-up, or shows the chosen root and its marks.",
          settingsCommand);
  reg.add("autostart", "list | create | delete 7|24|8",
          "Shows the start-at-login entries of both start-up folders, creates the program's entry as the program "
          "does, or deletes it from a folder (7 user, 24 all users).",
          autostartCommand);
  reg.add("find-window", "TEXT 1|2|3 [case] [visible] [not REF]",
          "Finds the first top-level window whose caption equals (1), contains (2) or begins with (3) TEXT, as the "
          "program does.",
          findWindowCommand);
  reg.add("system",
          "platform | user | folder ID | protection on|off | starting on|off | disable-keydown [at-start] | "
          "mouse-click | activity | from-front REF [CODE] | transparency REF LEVEL | play-wav [PATH] [async] | "
          "run TARGET | messenger [on|off] | close-process-windows REF | window-class REF | window-title REF | "
          "centre REF | cursor-in REF | taskbar | prev-instance [COMMAND-LINE] [--refuse-exit]",
          "Runs one system service as the program would and shows its answer.", systemCommand);
}

}  // namespace vornex::scenario
