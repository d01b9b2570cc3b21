#pragma once
// What the shell and the cleaning ask of the notifier window: show or hide it, close it at
// shut-down, and use it as the progress display of long work (closing every browser, cleaning,
// resuming a paused cleaning run).
#include <string>

#include "notifier/INotifierRefresh.h"
#include "platform/Types.h"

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
  // Ends the progress display: "completed", or with paused the paused state of the cleaning.
  virtual void EndProgress(bool paused) = 0;
  // Shows the paused or running state of the scheduled cleaning.
  virtual void SetPauseState(bool paused) = 0;
  // The status line of the progress display.
  virtual std::string StatusText() const = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // The counter refresh of the progress display: on exactly while a progress display runs.
  virtual bool CounterRefreshRunning() const = 0;
  virtual void SetCounterRefresh(bool running) = 0;
  // The window's handle; 0 while it is not loaded.
  virtual platform::WindowHandle getHWND() const = 0;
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
  void EndProgress(bool) override {}
  void SetPauseState(bool) override {}
  std::string StatusText() const override { return {}; }
  void ShowStatus(const std::string&) override {}
  bool CounterRefreshRunning() const override { return false; }
  void SetCounterRefresh(bool) override {}
  platform::WindowHandle getHWND() const override { return 0; }
};

}  // namespace vornex::notifier
