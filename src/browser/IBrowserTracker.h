#pragma once
// What the shell asks of the tracker of the browser windows: start-up and the enable switch make
// one and drop it (dropping it lets go of every window's handler), the tray menu lists and closes
// the windows it tracks.
#include <memory>
#include <string>

namespace vornex::browser {

class IBrowserTracker {
 public:
  virtual ~IBrowserTracker() = default;
  // Makes the handler collection and connects to the list of shell windows; false when it can't.
  virtual bool initialize() = 0;
  // Attaches every browser window already open.
  virtual void Start() = 0;
  // The tracked browser windows (file-system windows left out) as ";1234;5678;", or empty.
  virtual std::string ActiveBrowsers() const = 0;
  // Closes the tracked window with that key (its handle as decimal text), counting it cleaned.
  virtual void CloseBrowser(const std::string& key) = 0;
};

class IBrowserTrackerFactory {
 public:
  virtual ~IBrowserTrackerFactory() = default;
  virtual std::unique_ptr<IBrowserTracker> Create() = 0;
};

// Where no tracker component is present: a tracker that tracks no window.
class NullBrowserTracker : public IBrowserTracker {
 public:
  bool initialize() override { return true; }
  void Start() override {}
  std::string ActiveBrowsers() const override { return {}; }
  void CloseBrowser(const std::string&) override {}
};

class NullBrowserTrackerFactory : public IBrowserTrackerFactory {
 public:
  std::unique_ptr<IBrowserTracker> Create() override { return std::make_unique<NullBrowserTracker>(); }
};

}  // namespace vornex::browser
