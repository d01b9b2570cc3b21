/*
 * Wraps the program's own browser tracker so that each call the shell makes is written to the
 * transcript under "tracker" before being forwarded. ProgramTrackers::Create builds the inner
 * tracker from the program's factory and records the wrapper as current. A destructor clears
 * current only when it still points to itself, and marks.failNext makes exactly one initialize
 * answer false.
 */
#include "scenario/TrackerStandIns.h"

#include "platform/sim/Transcript.h"

namespace vornex::scenario {
using sim::Transcript;

std::unique_ptr<browser::IBrowserTracker> ProgramTrackers::Create() {
  say("created");
  return std::make_unique<ProgramTracker>(*this);
}

ProgramTracker::ProgramTracker(ProgramTrackers& f) : f_(f), inner_(f.program.BrowserTrackers().Create()) {
  f_.current = this;
}

ProgramTracker::~ProgramTracker() {
  if (f_.current == this) f_.current = nullptr;
  inner_.reset();
  f_.say("dropped");
}

browser::clsIEcollection* ProgramTracker::collection() { return dynamic_cast<browser::clsIEcollection*>(inner_.get()); }

bool ProgramTracker::initialize() {
  bool ok = !f_.marks.failNext && inner_ && inner_->initialize();
  f_.marks.failNext = false;
  f_.say(std::string("initialize -> ") + (ok ? "true" : "false"));
  return ok;
}

void ProgramTracker::Start() {
  f_.say("Start");
  if (inner_) inner_->Start();
}

std::string ProgramTracker::ActiveBrowsers() const { return inner_ ? inner_->ActiveBrowsers() : std::string(); }

void ProgramTracker::CloseBrowser(const std::string& key) {
  f_.say("CloseBrowser " + key);
  if (inner_) inner_->CloseBrowser(key);
}

}  // namespace vornex::scenario
