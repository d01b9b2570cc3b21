#pragma once
// What the shell asks of the notifier window: show or hide it, close it at shut-down, and use it
// as the progress display of long work (closing every browser, resuming a paused cleaning run).
#include <string>

#include "notifier/INotifierRefresh.h"

namespace vornex::notifier {

class INotifier : public INotifierRefresh {
 public:
  // true: shows the window; false: closes it.
  virtual void IsVisisble(bool show) = 0;
  // The window exists (it was used and not yet closed).
  virtual bool IsLoaded() const = 0;
  virtual bool IsShown() const = 0;
  virtual bool IsClosing() const = 0;
  virtual void CloseNotifier() = 0;
  // Turns the window into a progress display with this status text (empty: the cleaning text).
  virtual void BeginProgress(const std::string& message) = 0;
  // The status line of the progress display.
  virtual std::string StatusText() const = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // The counter refresh of the progress display.
  virtual bool CounterRefreshRunning() const = 0;
  virtual void SetCounterRefresh(bool running) = 0;
};

// Where no notifier component is present: nothing is ever shown.
class NullNotifier : public INotifier {
 public:
  void RefreshNotifier() override {}
  void IsVisisble(bool) override {}
  bool IsLoaded() const override { return false; }
  bool IsShown() const override { return false; }
  bool IsClosing() const override { return false; }
  void CloseNotifier() override {}
  void BeginProgress(const std::string&) override {}
  std::string StatusText() const override { return {}; }
  void ShowStatus(const std::string&) override {}
  bool CounterRefreshRunning() const override { return false; }
  void SetCounterRefresh(bool) override {}
};

}  // namespace vornex::notifier
