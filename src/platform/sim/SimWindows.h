#pragma once
// The simulated desktop's window table. Top-level windows are kept in z-order, front first,
// with the topmost band ahead of the rest. Every visible change is written to the transcript.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/IWindows.h"
#include "platform/sim/SimLoop.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimWindows {
 public:
  SimWindows(SimLoop& loop, Transcript& transcript) : loop_(loop), transcript_(transcript) {}

  struct Window {
    platform::WindowHandle handle = 0;
    platform::ProcessId pid = 0;
    platform::WindowSpec spec;
    bool visible = false;
    bool minimized = false;
    bool topmost = false;
    int opacity = 0;
  };

  platform::WindowHandle create(platform::ProcessId pid, const platform::WindowSpec& spec);
  void destroy(platform::WindowHandle w);
  // Told of every window destroyed, after it is gone (the simulated browser keeps its list by it).
  void addDestroyListener(std::function<void(platform::WindowHandle)> f) { destroyListeners_.push_back(std::move(f)); }
  // A process ended: its windows go without close requests.
  void dropProcess(platform::ProcessId pid);

  const Window* find(platform::WindowHandle w) const;
  Window* find(platform::WindowHandle w);
  std::vector<platform::WindowHandle> topLevel() const { return zorder_; }
  std::vector<platform::WindowHandle> all() const;

  bool show(platform::WindowHandle w, platform::ShowCommand how);
  bool setZOrder(platform::WindowHandle w, platform::WindowHandle after);
  bool setForeground(platform::WindowHandle w);
  platform::WindowHandle foreground() const { return foreground_; }
  // The window with the keyboard focus: the foreground window, unless the focus moved to another
  // window without raising it (setFocus).
  platform::WindowHandle activeWindow() const { return active_; }
  bool setFocus(platform::WindowHandle w);
  bool setCaption(platform::WindowHandle w, const std::string& caption);
  bool postClose(platform::WindowHandle w);
  bool sendText(platform::WindowHandle w, const std::string& text);
  bool setOpacity(platform::WindowHandle w, int level);
  bool move(platform::WindowHandle w, const platform::Rect& r);

  platform::Rect screen() const { return {0, 0, 1024, 768}; }
  platform::Rect taskbar() const { return taskbar_; }
  // The screen without the task bar.
  platform::Rect workArea() const;
  // Docks the task bar at an edge (0 left, 1 top, 2 right, 3 bottom) with its thickness in pixels.
  void setTaskbar(int edge, int size);

  // One line describing a window, as the scenario runner lists it.
  std::string describe(platform::WindowHandle w) const;

 private:
  std::vector<std::function<void(platform::WindowHandle)>> destroyListeners_;
  void say(platform::WindowHandle w, const std::string& what) {
    transcript_.line("window", std::to_string(w) + " " + what);
  }
  void placeInBand(platform::WindowHandle w);

  SimLoop& loop_;
  Transcript& transcript_;
  std::map<platform::WindowHandle, Window> windows_;
  std::vector<platform::WindowHandle> zorder_;
  platform::WindowHandle next_ = 1001;
  platform::WindowHandle foreground_ = 0;
  platform::WindowHandle active_ = 0;
  platform::Rect taskbar_{0, 738, 1024, 30};
};

}  // namespace vornex::sim
