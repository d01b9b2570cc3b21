#pragma once
// The double of the program around the notifier: the two recordsets a test gives it, window
// placement on the platform's windows, the settings in a map (every write kept in order), and the
// idle-cleaning countdown and its timer as plain state.
#include <map>
#include <string>
#include <vector>

#include "notifier/INotifierHost.h"
#include "platform/Platform.h"

namespace vornex::doubles {

class NotifierHost : public notifier::INotifierHost {
 public:
  explicit NotifierHost(platform::Platform& p) : platform(p) {}

  store::clsXMLrecordset* rsAdControl() override { return ad; }
  store::clsXMLrecordset* rsCookieControl() override { return cookies; }
  void FromFront(platform::WindowHandle w, std::string_view code) override {
    platform.windows.show(w, platform::ShowCommand::ShowNormal);
    platform.windows.setZOrder(w, code == "x" ? -1 : -2);
  }
  void SetTransparency(platform::WindowHandle w, int level) override {
    platform.windows.setOpacity(w, level > 0 ? level : 0);
  }
  Taskbar TaskbarRect() override {
    platform::Rect t = platform.windows.taskbarRect();
    platform::Rect s = platform.windows.screenRect();
    int edge = t.width >= t.height ? (t.top <= s.top ? 1 : 3) : (t.left <= s.left ? 0 : 2);
    return {t.left, t.top, t.width, t.height, edge};
  }
  std::string ReadSetting(const std::string& key, const std::string& def) override {
    auto it = settings.find(key);
    return it == settings.end() ? def : it->second;
  }
  void WriteSetting(const std::string& key, const std::string& value) override {
    settings[key] = value;
    writes.push_back(key + "=" + value);
  }
  std::string IdleCountdown() override { return countdown; }
  void SetIdleCountdown(const std::string& c) override { countdown = c; }
  void SetIdleTimer(bool running, int intervalMs) override {
    if (intervalMs > 0) idleInterval = intervalMs;
    idleTimer = running;
  }

  platform::Platform& platform;
  store::clsXMLrecordset* ad = nullptr;
  store::clsXMLrecordset* cookies = nullptr;
  std::map<std::string, std::string> settings;
  std::vector<std::string> writes;
  std::string countdown = "0";
  bool idleTimer = false;
  int idleInterval = 60000;
};

}  // namespace vornex::doubles
