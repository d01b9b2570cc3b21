/*
 * Carries out a simulated process's process calls through the desktop. Starting a process has the
 * desktop create another process and tells the browsers which program started, with its arguments.
 * Opening a file only writes a transcript line. Exiting ends this process through the desktop.
 */
#include "platform/sim/SimProcess.h"

#include "common/Text.h"

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

// platform_ combines desktop-wide services with this process's own loop, windows and notifier
// views, and this object as its process interface.
SimProcess::SimProcess(SimDesktop& desk, platform::ProcessId pid, std::string commandLine)
    : desk_(desk),
      pid_(pid),
      commandLine_(std::move(commandLine)),
      loop_(desk.loop(), pid),
      windows_(desk.windows(), pid),
      notifierViews_(windows_, loop_, desk.transcript()),
      platform_{desk.clock(),    loop_,           desk.input(), desk.dialogs(), windows_,
                desk.folders(),  desk.files(),    *this,        desk.sound(),   desk.system(),
                desk.registry(), desk.browsers(), desk.tray(),  notifierViews_} {}

platform::ProcessId SimProcess::startProcess(const std::string& commandLine) {
  platform::ProcessId pid = desk_.createProcess(commandLine).currentProcessId();
  // The first word (quoted when it holds blanks) names the program; a browser opens a window.
  std::vector<std::string> words = text::splitCommandLine(commandLine);
  // An empty command line still creates a process but tells no browser.
  if (!words.empty()) desk_.browsers().processStarted(pid, words.front(), {words.begin() + 1, words.end()});
  return pid;
}

platform::ProcessId SimProcess::startProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // The shown command line quotes a program holding a space, and any argument that is empty or
  // holds a blank, tab or quote. Unlike startProcess, the browsers are always told.
  std::string shown = program.find(' ') == std::string::npos ? program : Transcript::quote(program);
  for (const auto& a : arguments)
    shown += " " + (a.empty() || a.find_first_of(" \t\"") != std::string::npos ? Transcript::quote(a) : a);
  platform::ProcessId pid = desk_.createProcess(shown).currentProcessId();
  desk_.browsers().processStarted(pid, program, arguments);
  return pid;
}

bool SimProcess::openWithAssociated(const std::string& target) {
  // Nothing is opened; the call only records the request and always succeeds.
  desk_.transcript().line("process", "open " + Transcript::quote(desk_.sandbox().display(target)));
  return true;
}

std::string SimProcess::defaultBrowserPath() const { return desk_.defaultBrowser; }

void SimProcess::exitProcess(int code) { desk_.endProcess(pid_, code); }

}  // namespace vornex::sim
