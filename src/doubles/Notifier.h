#pragma once
// The double of the notifier window: it keeps the state the shell asks about (loaded, shown,
// closing, the progress display's status and counter refresh) and tells every call.
#include <string>

#include "doubles/Report.h"
#include "notifier/INotifier.h"

namespace vornex::doubles {

class Notifier : public notifier::INotifier {
 public:
  explicit Notifier(Report r) : report(std::move(r)) {}
  void RefreshNotifier() override;
  void IsVisisble(bool show) override;
  bool IsLoaded() const override { return loaded; }
  bool IsShown() const override { return shown; }
  bool IsClosing() const override { return closing; }
  void CloseNotifier() override;
  void BeginProgress(const std::string& message) override;
  void EndProgress(bool paused) override;
  void SetPauseState(bool paused) override;
  std::string StatusText() const override { return status; }
  void ShowStatus(const std::string& text) override;
  bool CounterRefreshRunning() const override { return counterRefresh; }
  void SetCounterRefresh(bool running) override;
  platform::WindowHandle getHWND() const override { return 0; }

  Report report;
  bool loaded = false, shown = false, closing = false, counterRefresh = false;
  std::string status;
  int refreshes = 0;
  // What a refresh shows in the transcript.
  std::string refreshText = "refresh";

 private:
  void close();
};

}  // namespace vornex::doubles
