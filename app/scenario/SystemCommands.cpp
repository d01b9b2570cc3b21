// The system services, run as the program runs them in a helper process of their own: start-at-login
// entries, finding windows, and the services of the "system" command.
#include <algorithm>
#include <filesystem>

#include "common/Text.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"

namespace vornex::scenario {
namespace {
using sim::Transcript;

// The services run in a process of their own, started by the first command that needs them (the
// activity test counts from the cursor position of that moment).
shell::basSystem& systemServices(Runner& r) {
  // Every handler in this file except the autostart listing and the autostart create/delete
  // line-up starts its service call here, so the platform class is read again just before each
  // service runs.
  auto& sys = services(r, "system services").system();
  // The script may have changed the platform class since.
  sys.ReadPlatform();
  return sys;
}

// Lines from the "system" command all go to the transcript under the "system" speaker, which keeps
// them apart from the autostart lines.
void say(Runner& r, const std::string& text) { r.say("system", text); }

// --- autostart ---------------------------------------------------------------------------------

void autostartList(Runner& r, const Statement&) {
  auto& desk = r.desk();
  int count = 0;
  // The user folder is listed before the all-users one, and count spans both folders, so "no
  // entries" appears only when neither holds a .desktop file.
  for (int id : {platform::kStartup, platform::kCommonStartup}) {
    std::string folder = desk.folders().specialFolder(id);
    std::error_code ec;
    std::vector<std::string> files;
    // The error_code form of the iterator never throws: a folder that is missing or unreadable
    // just yields no files, and an error partway through ends that folder's listing.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      if (it->path().extension() == ".desktop") files.push_back(it->path().string());
    // Sorting makes the transcript independent of the order in which the file system happens to
    // list the directory.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      ++count;
      r.say("autostart", shownPath(r, f));
      // A file that cannot be read is still counted and its path shown; only its content lines are
      // skipped.
      auto content = desk.files().readFile(f);
      if (!content) continue;
      // The transcript shows the sandbox's folders by their variables.
      for (const auto& line : text::split(*content, "\n"))
        if (!line.empty()) r.say("|", line);
    }
  }
  if (count == 0) r.say("autostart", "no entries");
}

// --- find-window -------------------------------------------------------------------------------

void findWindowCommand(Runner& r, const Statement& s) {
  auto& sys = systemServices(r);
  // The statement is "find-window TEXT MODE ...", so words[1] is the caption text and words[2] the
  // mode, parsed as a number and passed through unchecked.
  int mode = static_cast<int>(toNumber(s.words[2], "the mode"));
  bool caseSensitive = false, visibleOnly = false;
  // Stays 0 unless "not REF" names a window to pass over.
  platform::WindowHandle excluded = 0;
  // Options start after the mode and may come in any order; "not" takes the next word as a window
  // reference, and "not" as the last word, or any other word, ends the statement with a usage
  // error.
  for (std::size_t i = 3; i < s.words.size(); ++i) {
    if (s.words[i] == "case") caseSensitive = true;
    else if (s.words[i] == "visible") visibleOnly = true;
    else if (s.words[i] == "not" && i + 1 < s.words.size()) excluded = needWindow(r, s.words[++i]);
    else throw UsageError();
  }
  // A nonzero handle is looked up again in the desk's window list to show its caption.
  auto w = sys.FindWindowByCaption(s.words[1], mode, caseSensitive, visibleOnly, excluded);
  std::string found =
      w == 0 ? "0" : std::to_string(w) + " " + Transcript::quote(r.desk().windows().find(w)->spec.caption);
  say(r, "find window " + Transcript::quote(s.words[1]) + " mode " + s.words[2] + " -> " + found);
}

// --- system ------------------------------------------------------------------------------------

void playWav(Runner& r, const Statement& s) {
  auto& sys = systemServices(r);
  std::string path;
  bool async = false;
  // "async" may stand anywhere among the arguments; any other non-empty word is taken as the path,
  // resolved in the sandbox, and the last such word wins, so with no path an empty string reaches
  // PlayWavFile.
  for (std::size_t i = 2; i < s.words.size(); ++i) {
    if (s.words[i] == "async") async = true;
    else if (!s.words[i].empty()) path = r.desk().sandbox().resolve(s.words[i]);
  }
  say(r, "PlayWavFile -> " + yes(sys.PlayWavFile(path, async)));
}

void prevInstance(Runner& r, const Statement& s) {
  // The same helper process that systemServices reaches; it is kept here as well because the
  // program's main window lives in that process.
  auto& sp = services(r, "system services");
  auto& sys = systemServices(r);
  std::string commandLine;
  bool refuse = false;
  for (std::size_t i = 2; i < s.words.size(); ++i) {
    // Every word other than "--refuse-exit" replaces the command line, so only the last one
    // counts.
    if (s.words[i] == "--refuse-exit") refuse = true;
    else commandLine = s.words[i];
  }
  // PrevInstance is given a main window of the program; one is made once in the helper's own
  // window list, with the class name and main caption set here, and kept in sp.mainWindow so later
  // calls reuse it.
  if (!sp.mainWindow) {
    platform::WindowSpec spec;
    spec.className = "ThunderRT6Main";
    spec.caption = state::kMainCaption;
    sp.mainWindow = sp.process().platform().windows.createWindow(spec);
  }
  bool refused = false;
  // The callback answers true unless "--refuse-exit" was given; PrevInstance reports through the
  // out flag whether an exit was refused, which the transcript line shows.
  bool v = sys.PrevInstance(
      sp.mainWindow, commandLine, [refuse] { return !refuse; }, &refused);
  say(r, "PrevInstance(" + Transcript::quote(commandLine) + ") -> " + yes(v) + (refused ? " (exit refused)" : ""));
}

// Wraps a window action as a handler: the services are started first, then words[2] is turned into
// a window handle, so an unknown reference fails only after the helper is running.
Handler onWindow(std::function<void(Runner&, const Statement&, shell::basSystem&, platform::WindowHandle)> act) {
  return [act](Runner& r, const Statement& s) {
    auto& sys = systemServices(r);
    act(r, s, sys, needWindow(r, s.words[2]));
  };
}

// The word after "system" picks one form; each form reads its arguments from words[2] onward.
std::vector<Form> systemForms() {
  using W = platform::WindowHandle;
  using S = shell::basSystem;
  return {
      {"platform",
       [](Runner& r, const Statement&) {
         // Called only to start the helper and re-read the platform class before the program state
         // is shown.
         systemServices(r);
         auto& app = programState(r);
         say(r, "platform class " + std::to_string(app.platformClass) + ", version " + app.versionText);
       }},
      {"user",
       [](Runner& r, const Statement&) {
         say(r, "login name " + Transcript::quote(systemServices(r).GetWIndowsLoginUserID()));
       }},
      {"folder ID",
       [](Runner& r, const Statement& s) {
         // An empty answer for the folder id is shown as "(none)" rather than an empty path.
         std::string f = systemServices(r).SpecialFolder(static_cast<int>(toNumber(s.words[2], "the folder id")));
         say(r, "special folder " + s.words[2] + " is " + (f.empty() ? "(none)" : shownPath(r, f)));
       }},
      {"protection on|off",
       [](Runner& r, const Statement& s) {
         systemServices(r);
         auto& app = programState(r);
         // Any word other than "on" switches protection off.
         app.enabled = s.words[2] == "on";
         say(r, "protection " + onOff(app.enabled));
       }},
      {"starting on|off",
       [](Runner& r, const Statement& s) {
         systemServices(r);
         auto& app = programState(r);
         app.starting = s.words[2] == "on";
         say(r, "starting flag " + onOff(app.starting));
       }},
      {"disable-keydown [at-start]",
       [](Runner& r, const Statement& s) {
         auto& sys = systemServices(r);
         // The optional "at-start" makes the statement three words long; its presence alone sets
         // the argument.
         bool atStart = s.words.size() == 3;
         say(r, "Disable_keydown(" + yes(atStart) + ") -> " + yes(sys.Disable_keydown(atStart)));
       }},
      {"mouse-click",
       [](Runner& r, const Statement&) { say(r, "MouseClick -> " + yes(systemServices(r).MouseClick())); }},
      {"activity",
       [](Runner& r, const Statement&) { say(r, "activity test -> " + yes(systemServices(r).ActivityTest())); }},
      {"from-front REF [CODE]", onWindow([](Runner& r, const Statement& s, S& sys, W w) {
         // The code is optional and passed as an empty string when absent.
         std::string code = s.words.size() > 3 ? s.words[3] : std::string();
         say(r, "FromFront(" + std::to_string(w) + ", " + Transcript::quote(code) + ")");
         sys.FromFront(w, code);
       })},
      {"transparency REF LEVEL", onWindow([](Runner& r, const Statement& s, S& sys, W w) {
         say(r, "SetTransparency(" + std::to_string(w) + ", " + s.words[3] + ")");
         sys.SetTransparency(w, static_cast<int>(toNumber(s.words[3], "the level")));
       })},
      {"play-wav [PATH] [async]", playWav},
      {"run TARGET", [](Runner& r, const Statement& s) { systemServices(r).run_program(s.words[2]); }},
      {"messenger [on|off]",
       [](Runner& r, const Statement& s) {
         auto& sys = systemServices(r);
         // With an argument the service is switched and nothing is said; with none, its current
         // state is reported.
         if (s.words.size() == 3) sys.MessengerSet(s.words[2] == "on");
         else say(r, std::string("Messenger service ") + (sys.MessengerEnabled() ? "enabled" : "not enabled"));
       }},
      {"close-process-windows REF", onWindow([](Runner& r, const Statement&, S& sys, W w) {
         sys.CloseProcessWindows(w);
         // Pumping the pending messages lets the windows handle their close before the next
         // statement runs.
         r.desk().loop().pumpPending();
       })},
      {"window-class REF", onWindow([](Runner& r, const Statement& s, S& sys, W w) {
         say(r, "class of " + s.words[2] + " is " + Transcript::quote(sys.WindowClass(w)));
       })},
      {"window-title REF", onWindow([](Runner& r, const Statement& s, S& sys, W w) {
         say(r, "title of " + s.words[2] + " is " + Transcript::quote(sys.WindowTitle(w)));
       })},
      {"centre REF", onWindow([](Runner& r, const Statement&, S& sys, W w) {
         sys.Centre(w);
         // The position shown is read back from the desk's window list, not from the service.
         say(r, "window " + std::to_string(w) + " at " + rectText(r.desk().windows().find(w)->spec.rect));
       })},
      {"cursor-in REF", onWindow([](Runner& r, const Statement& s, S& sys, W w) {
         auto p = sys.CursorIn(w);
         say(r, "cursor in " + s.words[2] + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " twips");
       })},
      {"taskbar",
       [](Runner& r, const Statement&) {
         auto t = systemServices(r).TaskbarRect();
         // Masking with 3 keeps the index within the four names: edge 3 gives "bottom", and edge 5
         // gives 5 & 3 = 1, "top".
         static const char* edges[] = {"left", "top", "right", "bottom"};
         say(r,
             "taskbar at " + rectText({t.left, t.top, t.width, t.height}) + " on the " + edges[t.edge & 3] + " edge");
       }},
      {"prev-instance [COMMAND-LINE] [--refuse-exit]", prevInstance},
  };
}

}  // namespace

// Registers three commands: autostart with three forms, find-window as a single handler with its
// usage text, and system with the forms built above.
void registerSystemCommands(Registry& reg) {
  reg.add("autostart",
          "Shows the start-at-login entries of both start-up folders, creates the program's entry as the program "
          "does, or deletes it from a folder (7 user, 24 all users).",
          {
              {"list", autostartList},
              {"create",
               [](Runner& r, const Statement&) {
                 // The entry is made for the program folder under the application title; only a
                 // failure is reported.
                 if (!systemServices(r).CreateStartShortcut(r.desk().folders().programFolder(), state::kAppTitle))
                   r.say("autostart", "could not create the entry");
               }},
              {"delete 7|24|8",
               [](Runner& r, const Statement& s) {
                 int id = static_cast<int>(toNumber(s.words[2], "the folder id"));
                 // The folder id is passed on as parsed; the entry removed is always the one named
                 // after the application title.
                 bool ok = systemServices(r).DeleteStartShortcut(state::kAppTitle, id);
                 r.say("autostart", "delete " + s.words[2] + " -> " + yes(ok));
               }},
          });
  reg.add("find-window", "TEXT 1|2|3 [case] [visible] [not REF]",
          "Finds the first top-level window whose caption equals (1), contains (2) or begins with (3) TEXT, as the "
          "program does.",
          findWindowCommand);
  reg.add("system", "Runs one system service as the program would and shows its answer.", systemForms());
}

}  // namespace vornex::scenario
