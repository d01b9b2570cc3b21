#pragma once
// The simulated desktop's window table. Top-level windows are kept in z-order, front first,
// with the topmost band ahead of the rest. Every visible change is written to the transcript.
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
  bool setCaption(platform::WindowHandle w, const std::string& caption);
  bool postClose(platform::WindowHandle w);
  bool sendText(platform::WindowHandle w, const std::string& text);
  bool setOpacity(platform::WindowHandle w, int level);
  bool move(platform::WindowHandle w, const platform::Rect& r);

  platform::Rect screen() const { return {0, 0, 1024, 768}; }
  platform::Rect taskbar() const { return {0, 738, 1024, 30}; }
  platform::Rect workArea() const { return {0, 0, 1024, 738}; }

  // One line describing a window, as the scenario runner lists it.
  std::string describe(platform::WindowHandle w) const;

 private:
  void say(platform::WindowHandle w, const std::string& what) { transcript_.line("window", std::to_string(w) + " " + what); }
  void placeInBand(platform::WindowHandle w);

  SimLoop& loop_;
  Transcript& transcript_;
  std::map<platform::WindowHandle, Window> windows_;
  std::vector<platform::WindowHandle> zorder_;
  platform::WindowHandle next_ = 1001;
  platform::WindowHandle foreground_ = 0;
};

// One process's view of the window table.
class SimProcessWindows : public platform::IWindows {
 public:
  SimProcessWindows(SimWindows& w, platform::ProcessId pid) : w_(w), pid_(pid) {}
  platform::WindowHandle createWindow(const platform::WindowSpec& spec) override { return w_.create(pid_, spec); }
  void destroyWindow(platform::WindowHandle w) override { w_.destroy(w); }
  std::vector<platform::WindowHandle> topLevelWindows() const override { return w_.topLevel(); }
  bool exists(platform::WindowHandle w) const override { return w_.find(w) != nullptr; }
  std::string className(platform::WindowHandle w) const override;
  std::string caption(platform::WindowHandle w) const override;
  bool setCaption(platform::WindowHandle w, const std::string& c) override { return w_.setCaption(w, c); }
  platform::ProcessId processOf(platform::WindowHandle w) const override;
  platform::WindowHandle ownerOf(platform::WindowHandle w) const override;
  platform::WindowHandle parentOf(platform::WindowHandle w) const override;
  bool isVisible(platform::WindowHandle w) const override;
  bool isTopmost(platform::WindowHandle w) const override;
  bool show(platform::WindowHandle w, platform::ShowCommand how) override { return w_.show(w, how); }
  bool setZOrder(platform::WindowHandle w, platform::WindowHandle after) override { return w_.setZOrder(w, after); }
  bool setForeground(platform::WindowHandle w) override { return w_.setForeground(w); }
  platform::WindowHandle foreground() const override { return w_.foreground(); }
  bool postClose(platform::WindowHandle w) override { return w_.postClose(w); }
  bool sendText(platform::WindowHandle w, const std::string& t) override { return w_.sendText(w, t); }
  bool setOpacity(platform::WindowHandle w, int level) override { return w_.setOpacity(w, level); }
  int opacity(platform::WindowHandle w) const override;
  platform::Rect windowRect(platform::WindowHandle w) const override;
  bool moveWindow(platform::WindowHandle w, const platform::Rect& r) override { return w_.move(w, r); }
  platform::Rect screenRect() const override { return w_.screen(); }
  platform::Rect workArea() const override { return w_.workArea(); }
  platform::Rect taskbarRect() const override { return w_.taskbar(); }
  int twipsPerPixel() const override { return 15; }

 private:
  SimWindows& w_;
  platform::ProcessId pid_;
};

}  // namespace vornex::sim
