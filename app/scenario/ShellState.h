#pragma once
// The programs a scenario starts: each runs Main in a simulated process of its own, with the
// scenario's stand-ins for the parts of the program that are not built yet. Other subsystems'
// commands reach the running program's documents and recordsets through here.
#include <memory>
#include <vector>

#include "notifier/INotifierRefresh.h"
#include "notifier/frmPopQ.h"
#include "scenario/Runner.h"
#include "shell/NotifierLink.h"
#include "shell/basMain.h"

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
    // The notifier window and what it reaches of the program: made once the program exists; they
    // only touch the program while it runs.
    std::unique_ptr<shell::NotifierLink> notifierLink;
    std::unique_ptr<notifier::frmPopQ> notifier;
    std::unique_ptr<shell::basMain> main;
  };
  // Every program started, in order; an ended one stays here until the script ends.
  std::vector<std::unique_ptr<Program>> programs;

  // The newest program whose process still runs; null when none does.
  Program* running();
  // As running(), or a scenario error naming the command that needs one.
  Program& needRunning();
};

// The running program's documents and ad-control recordset; null when no program runs.
store::clsXMLCol* RunningDocuments(Runner& r);
store::clsXMLrecordset* RunningAdRecordset(Runner& r);
state::AppState* RunningState(Runner& r);
// The notifier the running program's decisions refresh; null when no program runs.
notifier::INotifierRefresh* RunningNotifier(Runner& r);
// The running program's notifier window and its simulated view; null when no program runs.
notifier::frmPopQ* RunningPopQ(Runner& r);

}  // namespace vornex::scenario
