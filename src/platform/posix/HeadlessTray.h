#pragma once
// The notification area of a process without a desktop: there is none, so no icon can be added
// and no menu shown; each attempt is told to the log. A desktop front end replaces this with a
// real tray icon.
#include <functional>
#include <string>

#include "platform/ITray.h"

namespace vornex::posix {

class HeadlessTray : public platform::ITray {
 public:
  explicit HeadlessTray(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  bool addIcon(platform::WindowHandle, int, int, const std::string& tip, MouseCallback) override {
    if (log_) log_("no notification area for the icon \"" + tip + "\"");
    return false;
  }
  bool modifyIcon(platform::WindowHandle, int, int, const std::string&) override { return false; }
  bool removeIcon(platform::WindowHandle, int) override { return false; }
  void setMenu(platform::WindowHandle, const platform::MenuItem&) override {}
  void showMenu(platform::WindowHandle, PickCallback) override {
    if (log_) log_("no notification area to show a menu in");
  }

 private:
  std::function<void(const std::string&)> log_;
};

}  // namespace vornex::posix
