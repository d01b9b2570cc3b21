/*
 * Gives one process the IWindows interface over the desktop-wide window table. Windows it creates
 * are tagged with its process id. Every other call, including queries about and changes to other
 * processes' windows, goes straight to the shared table without an owner check.
 */
#pragma once
#include "platform/IWindows.h"
#include "platform/sim/SimWindows.h"

namespace vornex::sim {

// One process's view of the window table.
class SimProcessWindows : public platform::IWindows {
 public:
  SimProcessWindows(SimWindows& w, platform::ProcessId pid) : w_(w), pid_(pid) {}
  // pid_ is used only here, to tag new windows.
  platform::WindowHandle createWindow(const platform::WindowSpec& spec) override { return w_.create(pid_, spec); }
  void destroyWindow(platform::WindowHandle w) override { w_.destroy(w); }
  // Lists the whole desktop's top-level windows, not only this process's.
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
  platform::WindowHandle activeWindow() const override { return w_.activeWindow(); }
  bool postClose(platform::WindowHandle w) override { return w_.postClose(w); }
  bool sendText(platform::WindowHandle w, const std::string& t) override { return w_.sendText(w, t); }
  bool setOpacity(platform::WindowHandle w, int level) override { return w_.setOpacity(w, level); }
  int opacity(platform::WindowHandle w) const override;
  platform::Rect windowRect(platform::WindowHandle w) const override;
  bool moveWindow(platform::WindowHandle w, const platform::Rect& r) override { return w_.move(w, r); }
  platform::Rect screenRect() const override { return w_.screen(); }
  platform::Rect workArea() const override { return w_.workArea(); }
  platform::Rect taskbarRect() const override { return w_.taskbar(); }
  // Fixed at 15, the value for 96 pixels per inch at 1440 twips per inch. For example, a rect 1500
  // twips wide is 100 pixels.
  int twipsPerPixel() const override { return 15; }

 private:
  SimWindows& w_;
  platform::ProcessId pid_;
};

}  // namespace vornex::sim
