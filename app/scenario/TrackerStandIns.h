#pragma once
// What a scenario's program uses around its own tracker of the browser windows: the program's
// real tracker with a transcript line for each call the shell makes (and the next initialize made
// to fail when the script asks).
#include <functional>
#include <memory>
#include <string>

#include "browser/clsIEcollection.h"
#include "doubles/Tracker.h"
#include "platform/sim/SimDesktop.h"
#include "shell/basMain.h"

namespace vornex::scenario {

class ProgramTrackers;

class ProgramTracker : public browser::IBrowserTracker {
 public:
  explicit ProgramTracker(ProgramTrackers& f);
  ~ProgramTracker() override;
  bool initialize() override;
  void Start() override;
  std::string ActiveBrowsers() const override;
  void CloseBrowser(const std::string& key) override;
  browser::clsIEcollection* collection();

 private:
  ProgramTrackers& f_;
  std::unique_ptr<browser::IBrowserTracker> inner_;
};

class ProgramTrackers : public browser::IBrowserTrackerFactory {
 public:
  // failNext: the double's mark that the next initialize answers false.
  ProgramTrackers(sim::SimDesktop& d, shell::basMain& p, doubles::TrackerFactory& m) : desk(d), program(p), marks(m) {}
  std::unique_ptr<browser::IBrowserTracker> Create() override;
  void say(const std::string& text) { desk.transcript().line("tracker", text); }

  sim::SimDesktop& desk;
  shell::basMain& program;
  doubles::TrackerFactory& marks;
  ProgramTracker* current = nullptr;  // the tracker the program holds now
};

}  // namespace vornex::scenario
