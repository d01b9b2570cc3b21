/*
 * Keeps the scenario's programs and helper service processes, and decides which program-wide state
 * a command sees. running() picks the newest live program. programState and the running* accessors
 * go through running(), falling back to the standalone state or to null. settings, system and
 * utilities of a ServiceProcess each rebind to whatever programState is at that moment, rebuilding
 * their services when it has changed.
 */
#include "scenario/ShellState.h"

#include "scenario/ShellStandIns.h"

namespace vornex::scenario {

ShellState::ShellState(Runner& r) : runner(r) {
  standalone.enabled = true;
  state::fillAnnoyanceTable(standalone);
}

ShellState::~ShellState() {
  // Newest first: a later program may hold windows the earlier ones know of.
  while (!programs.empty()) programs.pop_back();
}

// Newest first: with programs A then B, B is returned while it runs; once B's process or its Main
// has ended, A is returned if it still runs.
ShellState::Program* ShellState::running() {
  for (auto it = programs.rbegin(); it != programs.rend(); ++it)
    if (!(*it)->process->ended() && !(*it)->main->Ended()) return it->get();
  return nullptr;
}

ShellState::Program& ShellState::needRunning() {
  Program* p = running();
  if (!p) throw ScenarioError("no program is running (use \"program start\" first)");
  return *p;
}

state::AppState& programState(Runner& r) {
  auto& st = r.ext<ShellState>();
  auto* p = st.running();
  return p ? p->main->State() : st.standalone;
}

namespace {
// The helper processes by name, made on first use.
struct ServiceProcesses {
  explicit ServiceProcesses(Runner&) {}
  std::map<std::string, std::unique_ptr<ServiceProcess>> byName;
};
}  // namespace

// operator[] makes an empty slot for a new name, filled here; later calls with that name get the
// same object.
ServiceProcess& services(Runner& r, const std::string& processName) {
  auto& slot = r.ext<ServiceProcesses>().byName[processName];
  if (!slot) slot = std::make_unique<ServiceProcess>(r, processName);
  return *slot;
}

// Compared by address, so switching between a program's state and the standalone one rebuilds the
// services. utilities_ is reset first because its mouse-click function refers to the basSystem
// held in system_.
void ServiceProcess::bind() {
  state::AppState& st = programState(runner_);
  if (boundTo_ == &st) return;
  // A program started or stopped since: the services now work on the other state.
  utilities_.reset();
  system_.reset();
  settings_ = std::make_unique<store::MRegistry>(runner_.desk().registry(), st.settingsRoot);
  boundTo_ = &st;
}

sim::SimProcess& ServiceProcess::process() {
  if (!process_) process_ = &runner_.desk().createProcess(name_);
  return *process_;
}

store::MRegistry& ServiceProcess::settings() {
  bind();
  return *settings_;
}

shell::basSystem& ServiceProcess::system() {
  bind();
  if (!system_) system_ = std::make_unique<shell::basSystem>(process().platform(), *boundTo_, *settings_);
  return *system_;
}

// system() binds first; the lambda holds that basSystem by reference, and bind resets utilities_
// before system_, so the lambda never outlives it.
browser::IEUtilities& ServiceProcess::utilities() {
  shell::basSystem& sys = system();
  if (!utilities_)
    utilities_ = std::make_unique<browser::IEUtilities>(
        browser::IEUtilities{process().platform(), *boundTo_, [&sys] { return sys.MouseClick(); }});
  return *utilities_;
}

store::clsXMLCol* runningDocuments(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? &p->main->Documents() : nullptr;
}

store::clsXMLrecordset* runningAdRecordset(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? p->main->rsAdControl() : nullptr;
}

state::AppState* runningState(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? &p->main->State() : nullptr;
}

notifier::INotifierRefresh* runningNotifier(Runner& r) { return runningPopQ(r); }

notifier::frmPopQ* runningPopQ(Runner& r) {
  auto* p = r.ext<ShellState>().running();
  return p ? &p->standIns->notifier : nullptr;
}

}  // namespace vornex::scenario
