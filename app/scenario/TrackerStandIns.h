#pragma once
// What a scenario's program uses around its own tracker of the browser windows: the program's
// real tracker with a transcript line for each call the shell makes (and the next initialize made
// to fail when the script asks), and the browser-side password dialog, shown in the transcript and
// answered by the script.
#include <functional>
#include <memory>
#include <string>

#include "browser/clsIEcollection.h"
#include "doubles/Tracker.h"
#include "password/ILoginDialog.h"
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
  browser::clsIEcollection* Collection();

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

class LoginDialog : public password::ILoginDialog {
 public:
  LoginDialog(class LoginDialogs& owner, std::function<void(bool)> closedDown);
  ~LoginDialog() override;
  void Show() override;
  void Focus() override;
  void Unload() override;
  // The user answers: OK after a right password (a login now), or Cancel.
  void Answer(bool ok);

 private:
  LoginDialogs& owner_;
  std::function<void(bool)> closedDown_;
  bool shown_ = false;
};

class LoginDialogs : public password::ILoginDialogFactory {
 public:
  LoginDialogs(sim::SimDesktop& d, shell::basMain& p) : desk(d), program(p) {}
  std::unique_ptr<password::ILoginDialog> Create(std::function<void(bool)> closedDown) override;
  void say(const std::string& text) { desk.transcript().line("login", text); }

  sim::SimDesktop& desk;
  shell::basMain& program;
  LoginDialog* shown = nullptr;  // the dialog shown now
};

}  // namespace vornex::scenario
