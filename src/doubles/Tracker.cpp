/*
 * A test double of the browser tracker: TrackerFactory holds the answers and hooks, and each
 * Tracker it creates reads them through a reference to that factory and reports every call to the
 * factory's Report.
 */
#include "doubles/Tracker.h"

namespace vornex::doubles {

std::unique_ptr<browser::IBrowserTracker> TrackerFactory::Create() {
  report.call("tracker created");
  report.show("tracker", "created");
  return std::make_unique<Tracker>(*this);
}

Tracker::Tracker(TrackerFactory& factory) : f_(factory), report_(factory.report) {}

Tracker::~Tracker() {
  report_.call("tracker dropped");
  report_.show("tracker", "dropped");
}

bool Tracker::initialize() {
  bool ok = f_.initOk && !f_.failNext;
  // failNext is cleared whatever the answer, so a set failNext is spent on one call: with initOk
  // true and failNext set, this call answers false and the next one true.
  f_.failNext = false;
  f_.report.call("tracker initialize");
  f_.report.show("tracker", "initialize -> " + yes(ok));
  return ok;
}

void Tracker::Start() {
  f_.report.call("tracker Start");
  f_.report.show("tracker", "Start");
  // The tracker goes on working after its messages ran.
  if (f_.onStart) f_.onStart();
  ++calls;
}

std::string Tracker::ActiveBrowsers() const { return f_.activeBrowsers ? f_.activeBrowsers() : f_.windows; }

void Tracker::CloseBrowser(const std::string& key) {
  f_.report.call("CloseBrowser " + key);
  f_.report.show("tracker", "CloseBrowser " + key);
  if (f_.onCloseBrowser) f_.onCloseBrowser(key);
  ++calls;
}

}  // namespace vornex::doubles
