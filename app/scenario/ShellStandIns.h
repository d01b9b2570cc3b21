#pragma once
// What a scenario's program uses in place of the parts that are not built yet: the shared test
// doubles (src/doubles/), showing their lines in the transcript (sources "tracker", "cleaning",
// "config", "about", "settings"), with the hooks that tie them to the running program:
// the tracker lists the open browser windows and closes them, a cleaning run can pause as if the
// user had become active, the settings application applies the documents to the program's flags
// (config/SettingsFlags.h) and guards the protected commands with a stand-in password box (a
// message box: OK grants, Cancel refuses).
#include <memory>
#include <string>

#include "doubles/Cleaning.h"
#include "doubles/ConfigWindow.h"
#include "doubles/SettingsApplication.h"
#include "doubles/Tracker.h"
#include "notifier/frmPopQ.h"
#include "platform/sim/SimDesktop.h"
#include "shell/NotifierLink.h"
#include "shell/basMain.h"

namespace vornex::scenario {

class ShellStandIns {
 public:
  // program: the program the parts serve (it must outlive them).
  ShellStandIns(sim::SimDesktop& desk, sim::SimProcess& process, shell::basMain& program);

  shell::ProgramParts Parts() { return {&trackers, &notifier, &cleaning, &configWindows, &about, &settings, nullptr}; }

  doubles::TrackerFactory trackers;
  // The real notifier window, and what it reaches of the program.
  shell::NotifierLink notifierLink;
  notifier::frmPopQ notifier;
  doubles::Cleaning cleaning;
  doubles::ConfigWindows configWindows;
  doubles::AboutWindow about;
  doubles::SettingsApplication settings;
  // The next cleaning run pauses as if the user had become active.
  bool pauseNext = false;

 private:
  void say(const std::string& source, const std::string& text) { desk_.transcript().line(source, text); }
  bool pauseRun(const std::string& resumeText);
  void applyDocuments(const std::string& name, bool save);
  bool askPassword(const std::string& text);
  bool toggleEnabled();
  bool toggleContentFilter();
  sim::SimDesktop& desk_;
  sim::SimProcess& process_;
  shell::basMain& program_;
};

}  // namespace vornex::scenario
