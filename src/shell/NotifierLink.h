#pragma once
// What the program offers its notifier window: the long-lived rule recordsets, the system
// services' window placement, transparency and task bar, the per-user settings under the
// application's title, and the main window's idle-cleaning countdown and its timer.
#include "notifier/INotifierHost.h"

namespace vornex::shell {

class basMain;

class NotifierLink : public notifier::INotifierHost {
 public:
  explicit NotifierLink(basMain& program) : program_(program) {}

  store::clsXMLrecordset* rsAdControl() override;
  store::clsXMLrecordset* rsCookieControl() override;
  void FromFront(platform::WindowHandle w, std::string_view code) override;
  void SetTransparency(platform::WindowHandle w, int level) override;
  Taskbar TaskbarRect() override;
  std::string ReadSetting(const std::string& key, const std::string& defaultValue) override;
  void WriteSetting(const std::string& key, const std::string& value) override;
  std::string IdleCountdown() override;
  void SetIdleCountdown(const std::string& count) override;
  // Stopping the countdown's timer leaves it running while temp-folder cleaning is on: the same
  // timer starts the scheduled temp-folder cleaning, which would otherwise never run again.
  void SetIdleTimer(bool running, int intervalMs = 0) override;

 private:
  basMain& program_;
};

}  // namespace vornex::shell
