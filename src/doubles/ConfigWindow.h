#pragma once
// The doubles of the configuration window and the about window. Given the windows of the
// program's process, each makes a real (hidden-until-shown) window of its own as the real ones do,
// so that the program's window checks see it; without, it only keeps its visible flag.
#include <functional>
#include <memory>
#include <string>

#include "config/IAboutWindow.h"
#include "config/IConfigWindow.h"
#include "doubles/Report.h"
#include "platform/IWindows.h"

namespace vornex::doubles {

class ConfigWindows;

class ConfigWindow : public config::IConfigWindow {
 public:
  explicit ConfigWindow(ConfigWindows& factory);
  ~ConfigWindow() override;
  void Show(const std::string& page) override;
  bool IsVisible() const override;
  platform::WindowHandle TargetHwnd() const override { return target ? target : textBox_; }
  void TargetHwnd(platform::WindowHandle sender) override { target = sender; }
  void BringToFront() override;
  void Unload() override;

  bool visible = false;
  platform::WindowHandle target = 0;

 private:
  void destroyWindows();
  // The factory is asked only while the program runs; what the window's end needs is its own,
  // since a program may let go of its window after the factory is gone.
  ConfigWindows& f_;
  Report report_;
  platform::IWindows* windows_;
  platform::WindowHandle window_ = 0, textBox_ = 0;
};

class ConfigWindows : public config::IConfigWindowFactory {
 public:
  // windows: where the window is made; null for none.
  ConfigWindows(Report r, platform::IWindows* w) : report(std::move(r)), windows(w) {}
  std::unique_ptr<config::IConfigWindow> Create() override;

  Report report;
  platform::IWindows* windows;
  // While Show runs, before the window is up (showing lets window messages run).
  std::function<void()> onShow;
  // Every text the program sends to the window's text box.
  std::function<void(const std::string&)> onText;
  ConfigWindow* last = nullptr;  // the one made last
};

class AboutWindow : public config::IAboutWindow {
 public:
  AboutWindow(Report r, platform::IWindows* w) : report(std::move(r)), windows(w) {}
  platform::WindowHandle ShowAbout() override;
  // A visible window "Crunch Cookies Warning - Ad Vornex"; nothing is confirmed or crunched.
  bool ShowCookieWarning() override;
  void Unload() override;
  Report report;
  platform::IWindows* windows;

 private:
  platform::WindowHandle show(platform::WindowHandle& window, const char* caption);
  platform::WindowHandle window_ = 0;
  platform::WindowHandle warning_ = 0;
};

}  // namespace vornex::doubles
