// The settings store: the registry-shaped store in either root, the settings of the
// application's key, and the choice of the settings root at start-up.
#include <algorithm>
#include <memory>

#include "common/Text.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"
#include "store/AppData.h"
#include "store/MRegistry.h"

namespace vornex::scenario {
namespace {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;
using sim::Transcript;

// Case-insensitive, so "hkcu" works. Any other word throws, and the runner reports it as an ERROR.
RegRoot rootOf(const std::string& w) {
  std::string u = text::toUpper(w);
  if (u == "HKCU" || u == "HKEY_CURRENT_USER") return RegRoot::CurrentUser;
  if (u == "HKLM" || u == "HKEY_LOCAL_MACHINE") return RegRoot::LocalMachine;
  throw ScenarioError("a root is HKCU or HKLM, not " + w);
}

// "@app" at the start of a key stands for the application's key, so that scripts can name it
// without quotes (inside quotes a backslash must be doubled).
std::string keyOf(const std::string& w) {
  // Any word starting with "@app", in any case, has those four characters replaced by the
  // application's key, and the rest is kept: "@app\Sub" gives that key followed by "\Sub".
  if (!text::istartsWith(w, "@app")) return w;
  std::string app = "SOFTWARE\\" + store::vendorKey() + "\\" + std::string(store::kSettingsAppName);
  return app + w.substr(4);
}

std::string rootText(RegRoot r) { return r == RegRoot::CurrentUser ? "HKCU" : "HKLM"; }

std::string valueText(const RegValue& v) {
  std::string s = sim::SimRegistry::display(v);
  // A dword also shows its decimal value in parentheses after the displayed text.
  if (v.type == RegType::Dword) s += " (" + std::to_string(v.number) + ")";
  return s;
}

// A registry form: ROOT and KEY come first, then the form's own words.
Handler onKey(
    std::function<void(Runner&, const Statement&, sim::SimRegistry&, RegRoot, const std::string&, const std::string&)>
        act) {
  // Words are positional: 0 is the command, 1 the form's literal, 2 ROOT, and 3 KEY. KEY may be
  // missing only in "list ROOT", where an empty key means the root itself. The displayed root and
  // key are built once and passed as shown.
  return [act](Runner& r, const Statement& s) {
    RegRoot root = rootOf(s.words[2]);
    std::string key = s.words.size() > 3 ? keyOf(s.words[3]) : std::string();
    act(r, s, r.desk().registry(), root, key, sim::SimRegistry::display(root, key));
  };
}

void registryRead(Runner& r, const Statement& s, sim::SimRegistry& reg, RegRoot root, const std::string& key,
                  const std::string& shown) {
  if (!reg.keyExists(root, key)) {
    r.say("registry", shown + " does not exist");
    return;
  }
  // words[4] is NAME in the read, write and delete-value forms.
  auto v = reg.readValue(root, key, s.words[4]);
  r.say("registry", shown + " " + Transcript::quote(s.words[4]) + (v ? " is " + valueText(*v) : " has no such value"));
}

void registryWrite(Runner&, const Statement& s, sim::SimRegistry& reg, RegRoot root, const std::string& key,
                   const std::string&) {
  RegValue v;
  // write and write-dword share this handler; the form's literal decides the type.
  if (s.words[1] == "write") {
    v = {RegType::String, s.words[5], 0};
  } else {
    const std::string& n = s.words[5];
    bool hex = text::istartsWith(n, "0x");
    unsigned long long x = 0;
    try {
      std::size_t used = 0;
      x = std::stoull(hex ? n.substr(2) : n, &used, hex ? 16 : 10);
      // Rejects a partly read number ("12z"), anything over 32 bits, and a leading minus, because
      // stoull would wrap it. A bare "0x" leaves nothing to read, so stoull throws and lands in
      // the same message.
      if (used != n.size() - (hex ? 2 : 0) || x > 0xFFFFFFFFull || n[0] == '-') throw ScenarioError("");
    } catch (const std::exception&) {
      throw ScenarioError("a dword is a number from 0 to 4294967295 (or 0x and up to 8 hex digits), not " + n);
    }
    v = {RegType::Dword, {}, static_cast<std::uint32_t>(x)};
  }
  // When createKey reports failure, nothing is written and nothing is said.
  if (reg.createKey(root, key)) reg.writeValue(root, key, s.words[4], v);
}

void registryList(Runner& r, const Statement&, sim::SimRegistry& reg, RegRoot root, const std::string& key,
                  const std::string& shown) {
  if (!reg.keyExists(root, key)) {
    r.say("registry", shown + " does not exist");
    return;
  }
  auto keys = reg.subKeys(root, key);
  auto names = reg.valueNames(root, key);
  // Keys and value names are sorted case-insensitively so the listing comes out in the same order
  // every time.
  auto byName = [](const std::string& a, const std::string& b) { return text::toLower(a) < text::toLower(b); };
  std::sort(keys.begin(), keys.end(), byName);
  std::sort(names.begin(), names.end(), byName);
  r.say("registry", shown + " holds " + counted(keys.size(), "key") + " and " + counted(names.size(), "value"));
  for (const auto& k : keys) r.say("|", "[" + k + "]");
  for (const auto& n : names) {
    auto v = reg.readValue(root, key, n);
    // An empty name is the key's default value, shown as @; a value that cannot be read back is
    // shown as ?.
    r.say("|", (n.empty() ? std::string("@") : Transcript::quote(n)) + " = " + (v ? valueText(*v) : std::string("?")));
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

// The settings of the application's key, read and written as the program does, through the
// services' settings store (over the program-wide state's chosen root).
void settingsAccess(Runner& r, const Statement& s) {
  auto& settings = services(r, "system services").settings();
  auto& app = programState(r);
  std::vector<std::string> args(s.words.begin() + 2, s.words.end());
  // An optional leading --chosen is removed before the remaining arguments are counted and passed
  // on as the last argument.
  bool chosen = !args.empty() && args[0] == "--chosen";
  if (chosen) args.erase(args.begin());
  const std::string appName(store::kSettingsAppName);
  bool read = s.words[1] == "read";
  // read takes SECTION KEY and an optional DEFAULT; write takes exactly three. "write Main Size"
  // has two, so it throws UsageError and the runner adds the matched form's usage.
  if (read ? args.size() < 2 || args.size() > 3 : args.size() != 3) throw UsageError();
  try {
    if (read) {
      // A missing DEFAULT is passed as an empty string.
      std::string v = settings.ReadSetting(appName, args[0], args[1], args.size() == 3 ? args[2] : "", chosen);
      r.say("settings",
            Transcript::quote(args[1]) + (args[0].empty() ? "" : " in " + args[0]) + " is " + Transcript::quote(v));
    } else {
      // The mark is read before and after the write, so the transcript tells when this write
      // cleared it.
      bool wasWritable = app.settingsRoot.rootWritable;
      settings.WriteSetting(appName, args[0], args[1], args[2], chosen);
      if (wasWritable && !app.settingsRoot.rootWritable) r.say("settings", "root-writable mark cleared");
    }
  } catch (const store::RegistryError& e) {
    // A store error goes to the transcript instead of being thrown, so the run goes on and a later
    // expect can check the message.
    reportError(r, e);
  }
}

void settingsChooseRoot(Runner& r, const Statement&) {
  auto& settings = services(r, "system services").settings();
  auto& app = programState(r);
  auto& desk = r.desk();
  try {
    // The folder found here is passed to chooseSettingsRoot, whose result decides whether the
    // program shows in the tray.
    std::string allUsers = store::AppData_Get(desk.folders(), desk.files(), desk.platformClass, true);
    app.showInTray = store::chooseSettingsRoot(settings, desk.files(), desk.platformClass, allUsers);
    r.say("settings", marksText(app.settingsRoot) + ", tray " + onOff(app.showInTray));
  } catch (const store::RegistryError& e) {
    reportError(r, e);
  }
}

}  // namespace

// Each form starts with its own literal (read, write, list, and so on), so match picks the form by
// that word and each handler can index the words by position.
void registerSettingsCommands(Registry& commands) {
  commands.add(
      "registry",
      "Reads, writes, lists or deletes in the settings store (ROOT is HKCU or HKLM), or makes the machine root "
      "unwritable as it is for an ordinary user.",
      {
          {"read ROOT KEY NAME", onKey(registryRead)},
          {"write ROOT KEY NAME TEXT", onKey(registryWrite)},
          {"write-dword ROOT KEY NAME NUMBER", onKey(registryWrite)},
          {"list ROOT [KEY]", onKey(registryList)},
          {"delete-key ROOT KEY", onKey([](Runner& r, const Statement&, sim::SimRegistry& reg, RegRoot root,
                                           const std::string& key, const std::string& shown) {
             // "does not exist" is said only when the delete failed and the key is absent; a
             // failed delete of a key that still exists says nothing.
             if (!reg.deleteKey(root, key) && !reg.keyExists(root, key)) r.say("registry", shown + " does not exist");
           })},
          {"delete-value ROOT KEY NAME", onKey([](Runner& r, const Statement& s, sim::SimRegistry& reg, RegRoot root,
                                                  const std::string& key, const std::string& shown) {
             // Same rule as delete-key: silence when the delete failed but the value can still be
             // read.
             if (!reg.deleteValue(root, key, s.words[4]) && !reg.readValue(root, key, s.words[4]))
               r.say("registry", shown + " " + Transcript::quote(s.words[4]) + " does not exist");
           })},
          {"machine-root writable|unwritable",
           [](Runner& r, const Statement& s) {
             auto& reg = r.desk().registry();
             // The registry has already checked that words[2] is writable or unwritable. The state
             // shown is read back from the registry instead of taken from the word.
             reg.setMachineRootWritable(s.words[2] == "writable");
             r.say("registry",
                   std::string("machine root ") + (reg.machineRootWritable() ? "writable" : "not writable"));
           }},
      });
  // settingsAccess serves both read and write and checks its argument counts itself; choose-root
  // and root need only the literal.
  commands.add(
      "settings",
      "Reads or writes a setting of the application's key as the program does, chooses the settings root as at "
      "start-up, or shows the chosen root and its marks.",
      {
          {"read [--chosen] SECTION KEY [DEFAULT]", settingsAccess},
          {"write [--chosen] SECTION KEY VALUE", settingsAccess},
          {"choose-root", settingsChooseRoot},
          {"root", [](Runner& r, const Statement&) { r.say("settings", marksText(programState(r).settingsRoot)); }},
      });
}

}  // namespace vornex::scenario
