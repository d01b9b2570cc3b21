#pragma once
// The programs a scenario starts, and the one way every command reaches program-wide state:
// the running program's when one runs, otherwise a standalone state that all commands share (so a
// command's effect does not depend on the file it lives in). Each program runs Main in a simulated
// process of its own, with the shared test doubles for the parts of the program not built yet.
//
// Services a command runs "as the program does" without a program (the system services, the
// browser utilities) run in a helper process of their own, over that same state.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/basIE_Utilities.h"
#include "notifier/INotifierRefresh.h"
#include "notifier/frmPopQ.h"
#include "scenario/Runner.h"
#include "shell/basMain.h"
#include "shell/basSystem.h"
#include "store/MRegistry.h"

namespace vornex::scenario {

class ShellStandIns;

struct ShellState {
  explicit ShellState(Runner& r);
  ~ShellState();
  Runner& runner;

  struct Program {
    sim::SimProcess* process = nullptr;
    // Declared before the program, so they outlive it.
    std::unique_ptr<ShellStandIns> standIns;
    std::unique_ptr<shell::basMain> main;
  };
  // Every program started, in order; an ended one stays here until the script ends.
  std::vector<std::unique_ptr<Program>> programs;

  // The newest program whose process still runs; null when none does.
  Program* running();
  // As running(), or a scenario error naming the command that needs one.
  Program& needRunning();

  // Program-wide state when no program runs: protection on, the annoyance table filled.
  state::AppState standalone;
};

// A helper process that runs services as the program does, over programState as it is at each
// call. The process starts when a service that needs one is first used (the settings store
// needs none).
class ServiceProcess {
 public:
  ServiceProcess(Runner& r, std::string name) : runner_(r), name_(std::move(name)) {}
  store::MRegistry& settings();
  shell::basSystem& system();
  browser::IEUtilities& utilities();
  sim::SimProcess& process();
  platform::WindowHandle mainWindow = 0;  // the program's main window, made by "system prev-instance"

 private:
  void bind();
  Runner& runner_;
  std::string name_;
  sim::SimProcess* process_ = nullptr;
  state::AppState* boundTo_ = nullptr;
  std::unique_ptr<store::MRegistry> settings_;
  std::unique_ptr<shell::basSystem> system_;
  std::unique_ptr<browser::IEUtilities> utilities_;
};

// The running program's state, or the standalone one.
state::AppState& programState(Runner& r);
// The helper process of this name (the name is its command line).
ServiceProcess& services(Runner& r, const std::string& processName);

// The running program's documents and ad-control recordset; null when no program runs.
store::clsXMLCol* runningDocuments(Runner& r);
store::clsXMLrecordset* runningAdRecordset(Runner& r);
state::AppState* runningState(Runner& r);
// The notifier the running program's decisions refresh; null when no program runs.
notifier::INotifierRefresh* runningNotifier(Runner& r);
// The running program's notifier window and its simulated view; null when no program runs.
notifier::frmPopQ* runningPopQ(Runner& r);

}  // namespace vornex::scenario
