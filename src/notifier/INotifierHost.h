#pragma once
// What the notifier window needs from the program around it: the two rule stores whose pending
// records it lists, the system layer's window services and task bar, the per-user settings store
// that keeps its place, and the main window's idle-cleaning countdown that its progress display
// pauses and resumes. The shell provides it.
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "store/clsXMLrecordset.h"

namespace vornex::notifier {

class INotifierHost {
 public:
  virtual ~INotifierHost() = default;

  // The long-lived recordsets over `adcontrol` and `cookiecontrol`; null while there is none.
  virtual store::clsXMLrecordset* rsAdControl() = 0;
  virtual store::clsXMLrecordset* rsCookieControl() = 0;

  // "x": show and keep on top; "s-2": restore, show and take out of the topmost layer; ...
  virtual void FromFront(platform::WindowHandle w, std::string_view code) = 0;
  // 1-255: that opacity; 0 or less: plainly opaque.
  virtual void SetTransparency(platform::WindowHandle w, int level) = 0;

  struct Taskbar {
    int left = 0, top = 0, width = 0, height = 0;  // pixels
    int edge = 3;                                  // 0 left, 1 top, 2 right, 3 bottom
  };
  virtual Taskbar TaskbarRect() = 0;

  // The per-user settings of the application (section "Settings"). A value that can't be read
  // answers the default; a write that fails changes nothing.
  virtual std::string ReadSetting(const std::string& key, const std::string& defaultValue) = 0;
  virtual void WriteSetting(const std::string& key, const std::string& value) = 0;

  // The main window's idle-cleaning countdown: "0" lets the next cleaning run as scheduled, a
  // positive count holds it until the count passes 6 (one step a minute).
  virtual std::string IdleCountdown() = 0;
  virtual void SetIdleCountdown(const std::string& count) = 0;
  // Runs or stops the countdown's timer, first giving it this interval when one is given. Stopping
  // leaves it running while the scheduled temp-folder cleaning needs it.
  virtual void SetIdleTimer(bool running, int intervalMs = 0) = 0;
};

}  // namespace vornex::notifier
