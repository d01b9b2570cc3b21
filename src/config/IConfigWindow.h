#pragma once
// The main window's side of the configuration window: it shows the window on a page, knows the
// window's text box that command-channel answers go to, brings it to the front and unloads it.
// The main window holds at most one; releasing it closes the configuration side.
#include <memory>
#include <string>

#include "platform/Types.h"

namespace vornex::config {

class IConfigWindow {
 public:
  virtual ~IConfigWindow() = default;
  // Shows the window on a page command ("cmdadcontrol", ...; empty: the first page), opening it
  // when it is not open.
  virtual void Show(const std::string& page) = 0;
  // The window exists and is visible.
  virtual bool IsVisible() const = 0;
  // Where the main window's messages go: the sender of the last message received, or the
  // window's own text box.
  virtual platform::WindowHandle TargetHwnd() const = 0;
  virtual void TargetHwnd(platform::WindowHandle sender) = 0;
  virtual void BringToFront() = 0;
  // Unloads the window itself.
  virtual void Unload() = 0;
};

class IConfigWindowFactory {
 public:
  virtual ~IConfigWindowFactory() = default;
  // Null where no configuration window can be made.
  virtual std::unique_ptr<IConfigWindow> Create() = 0;
};

// Where no configuration component is present: no window is ever made.
class NoConfigWindowFactory : public IConfigWindowFactory {
 public:
  std::unique_ptr<IConfigWindow> Create() override { return nullptr; }
};

}  // namespace vornex::config
