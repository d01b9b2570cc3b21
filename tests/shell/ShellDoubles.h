#pragma once
// A fixture that runs the program on the simulated desktop with the shared doubles of every part
// it calls (src/doubles/), all writing to one call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "doubles/Cleaning.h"
#include "doubles/ConfigWindow.h"
#include "doubles/Notifier.h"
#include "doubles/PasswordDialog.h"
#include "doubles/SettingsApplication.h"
#include "doubles/Tracker.h"
#include "platform/sim/SimDesktop.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"

namespace vornex::shell::testing {

using Log = doubles::CallLog;

// One program on a simulated desktop, with every part a double.
class ProgramTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  Log log;

  struct Program {
    Program(sim::SimDesktop& d, Log& calls, const std::string& commandLine)
        : process(d.createProcess(commandLine)),
          main(process.platform(), commandLine),
          trackers({&calls, nullptr}),
          notifier({&calls, nullptr}),
          cleaning({&calls, nullptr}),
          configs({&calls, nullptr}, nullptr),
          about({&calls, nullptr}, nullptr),
          settings({&calls, nullptr}, main.State()),
          password({&calls, nullptr}) {
      main.Connect({&trackers, &notifier, &cleaning, &configs, &about, &settings, &password});
    }
    sim::SimProcess& process;
    basMain main;
    doubles::TrackerFactory trackers;
    doubles::Notifier notifier;
    doubles::Cleaning cleaning;
    doubles::ConfigWindows configs;
    doubles::AboutWindow about;
    doubles::SettingsApplication settings;
    doubles::PasswordDialog password;
    frmMM& frm() { return *main.MainWindow(); }
    AppState& state() { return main.State(); }
  };
  std::vector<std::unique_ptr<Program>> programs;

  // Starts a program (Main runs) and lets what it queued run.
  Program& start(const std::string& commandLine = {}) {
    programs.push_back(std::make_unique<Program>(desk, log, commandLine));
    programs.back()->main.Main();
    desk.loop().pumpPending();
    return *programs.back();
  }
  // Starts a program whose protection is on, as a loaded `configure` would make it.
  Program& startEnabled() {
    Program& p = start();
    p.state().enabled = true;
    p.state().annoyances[kPopUp].enabled = true;
    advance(100);  // the first tick's VornMode
    log.clear();
    return p;
  }
  void advance(std::int64_t ms) { desk.loop().advance(ms); }
  bool said(const std::string& t) { return desk.transcript().text().find(t) != std::string::npos; }
  bool logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  std::size_t indexOf(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  std::string fileText(const std::string& path) {
    auto t = desk.files().readFile(path);
    return t ? *t : std::string();
  }
  std::string dataFile(const std::string& doc) { return desk.sandbox().userData() + "/Ad Vornex/jo_" + doc + ".xml"; }
};

}  // namespace vornex::shell::testing
