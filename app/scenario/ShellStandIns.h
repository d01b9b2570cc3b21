#pragma once
// What a scenario's program uses around its parts: the program's own settings application and
// notifier, and in place of the parts that are not built yet the shared test doubles
// (src/doubles/), showing their lines in the transcript (sources "tracker", "cleaning", "config",
// "about", "settings"), with the hooks that tie them to the running program: the tracker lists the
// open browser windows and closes them, a cleaning run can pause as if the user had become active.
// The settings application tells the calls the shell makes of it; the password it asks for is a
// stand-in password box (a message box: OK grants, Cancel refuses).
#include <memory>
#include <string>

#include "doubles/Cleaning.h"
#include "doubles/ConfigWindow.h"
#include "doubles/LoginDialogs.h"
#include "doubles/PasswordDialog.h"
#include "doubles/Tracker.h"
#include "notifier/frmPopQ.h"
#include "platform/sim/SimDesktop.h"
#include "scenario/TrackerStandIns.h"
#include "shell/NotifierLink.h"
#include "shell/SettingsLink.h"
#include "shell/basMain.h"

namespace vornex::scenario {

// The program's settings application, with a transcript line for each call the shell makes.
class ProgramSettings : public config::ISettingsApplication {
 public:
  ProgramSettings(sim::SimDesktop& desk, shell::basMain& program) : desk_(desk), link_(program) {}
  bool ApplyAll(bool applyNow, const std::string& name, bool save) override;
  void SaveSettings(const std::string& name, bool save) override;
  bool CheckAccess(int index, const std::string& title) override { return link_.CheckAccess(index, title); }
  bool AskPassword(const std::string& text) override { return link_.AskPassword(text); }
  bool CheckPassword() override { return link_.CheckPassword(); }
  bool toggleEnabled() override;
  bool toggleContentFilter() override;

 private:
  void say(const std::string& text) { desk_.transcript().line("settings", text); }
  sim::SimDesktop& desk_;
  shell::SettingsLink link_;
};

class ShellStandIns {
 public:
  // program: the program the parts serve (it must outlive them).
  ShellStandIns(sim::SimDesktop& desk, sim::SimProcess& process, shell::basMain& program);

  // The program's own tracker (with the double's fail mark) and the browser-side password dialog.
  shell::ProgramParts parts() {
    shell::ProgramParts made{&programTrackers, &notifier, &cleaning, &configWindows, &about, &settings, &password};
    made.loginDialogs = &loginDialogs;
    return made;
  }

  doubles::TrackerFactory trackers;
  // The real notifier window, and what it reaches of the program.
  shell::NotifierLink notifierLink;
  notifier::frmPopQ notifier;
  doubles::Cleaning cleaning;
  doubles::ConfigWindows configWindows;
  doubles::AboutWindow about;
  ProgramSettings settings;
  // The password dialog: a message box stands for it (OK gives the password, Cancel refuses it).
  doubles::PasswordDialog password;
  ProgramTrackers programTrackers;
  // The browser-side password dialog, shown in the transcript and answered by the script.
  doubles::LoginDialogs loginDialogs;
  // The next cleaning run pauses as if the user had become active.
  bool pauseNext = false;

 private:
  void say(const std::string& source, const std::string& text) { desk_.transcript().line(source, text); }
  bool pauseRun(const std::string& resumeText);
  sim::SimDesktop& desk_;
  sim::SimProcess& process_;
  shell::basMain& program_;
};

}  // namespace vornex::scenario
