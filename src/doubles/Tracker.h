#pragma once
// The double of the browser-window tracker and its factory. Every tracker it makes lists what
// activeBrowsers answers (the fixed list `windows` unless replaced) and can be made to fail its
// initialization; hooks run while a call lets window messages run, as a real tracker's do.
#include <functional>
#include <memory>
#include <string>

#include "browser/IBrowserTracker.h"
#include "doubles/Report.h"

namespace vornex::doubles {

class TrackerFactory;

class Tracker : public browser::IBrowserTracker {
 public:
  explicit Tracker(TrackerFactory& factory);
  ~Tracker() override;
  bool initialize() override;
  void Start() override;
  std::string ActiveBrowsers() const override;
  void CloseBrowser(const std::string& key) override;
  // Calls of Start and CloseBrowser that returned (a hook may drop the tracker meanwhile).
  int calls = 0;

 private:
  TrackerFactory& f_;
  Report report_;  // its own: a program may drop its tracker after the factory is gone
};

class TrackerFactory : public browser::IBrowserTrackerFactory {
 public:
  explicit TrackerFactory(Report r) : report(std::move(r)) {}
  std::unique_ptr<browser::IBrowserTracker> Create() override;

  Report report;
  bool initOk = true;                           // what every initialize answers
  bool failNext = false;                        // the next initialize alone answers false
  std::string windows;                          // what every tracker lists
  std::function<std::string()> activeBrowsers;  // replaces `windows` when set
  std::function<void()> onStart;
  std::function<void(const std::string& key)> onCloseBrowser;
};

}  // namespace vornex::doubles
