#pragma once
// The notifier window on the simulated desktop. Like a real window it draws what changed when the
// message loop next runs (or at once when asked to redraw), and each drawing is told to the
// transcript as "notifier" lines: the place and size, the list's lines and selection, its colours,
// and the status line and counter with their colours while they are visible. Showing, hiding,
// topmost and opacity are the window table's own lines.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IMessageLoop.h"
#include "platform/posix/HeadlessNotifierView.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimNotifierView : public posix::HeadlessNotifierView {
 public:
  SimNotifierView(platform::IWindows& windows, platform::IMessageLoop& loop, Transcript& transcript,
                  const platform::NotifierViewSpec& spec, Events events);
  void redraw() override { paint(); }

  // Everything the window shows now, one transcript line each (for a scenario's look at it).
  std::vector<std::string> describe() const;
  static std::string colours(platform::Colour text, platform::Colour back);

 protected:
  void changed() override;

 private:
  struct Picture {
    platform::Rect bounds;
    std::vector<std::string> lines;
    int selected = -1;
    platform::Colour listBack, listText;
    bool bold = false;
    Label status, counter;
  };
  Picture picture() const;
  void paint();
  void say(const std::string& text) { transcript_.line("notifier", text); }

  platform::IMessageLoop& loop_;
  Transcript& transcript_;
  std::optional<Picture> painted_;
  bool paintPosted_ = false;
};

// The notifier windows of one simulated process.
class SimNotifierViews : public platform::INotifierViews {
 public:
  SimNotifierViews(platform::IWindows& windows, platform::IMessageLoop& loop, Transcript& transcript)
      : windows_(windows), loop_(loop), transcript_(transcript) {}
  std::unique_ptr<platform::INotifierView> createNotifierView(const platform::NotifierViewSpec& spec,
                                                              platform::INotifierView::Events events) override;
  // The newest notifier window that still exists; null when there is none.
  SimNotifierView* current() const;

 private:
  platform::IWindows& windows_;
  platform::IMessageLoop& loop_;
  Transcript& transcript_;
  SimNotifierView* current_ = nullptr;
  std::weak_ptr<bool> currentAlive_;
};

}  // namespace vornex::sim
