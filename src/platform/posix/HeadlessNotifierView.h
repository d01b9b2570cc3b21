#pragma once
// The notifier window of a process without a desktop: a window of the process's own table that
// keeps what it would show (lines, labels, colours, places) so the program's logic runs as on a
// screen. The simulated desktop's notifier builds on it and tells the transcript what it draws.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/INotifierView.h"
#include "platform/IWindows.h"

namespace vornex::posix {

class HeadlessNotifierView : public platform::INotifierView {
 public:
  // The class name of the window.
  static constexpr const char* kClassName = "VornexNotifier";

  struct Label {
    std::string text;
    platform::Colour back, fore;
    bool visible = false;
    platform::Rect bounds;
  };

  HeadlessNotifierView(platform::IWindows& windows, const platform::NotifierViewSpec& spec, Events events);
  ~HeadlessNotifierView() override;
  HeadlessNotifierView(const HeadlessNotifierView&) = delete;
  HeadlessNotifierView& operator=(const HeadlessNotifierView&) = delete;

  platform::WindowHandle hwnd() const override { return hwnd_; }
  platform::Rect bounds() const override { return bounds_; }
  void setBounds(const platform::Rect& r) override;
  void releaseFocus() override;
  platform::Colour activeTitleBack() const override { return {10, 36, 106}; }
  platform::Colour activeTitleText() const override { return {255, 255, 255}; }

  void clearList() override;
  void addLine(const std::string& line) override;
  int lineCount() const override { return static_cast<int>(lines_.size()); }
  std::string line(int index) const override;
  int selectedLine() const override { return selected_; }
  void selectLine(int index) override;
  void setListColours(platform::Colour back, platform::Colour text) override;
  platform::Colour listBack() const override { return listBack_; }
  platform::Colour listText() const override { return listText_; }
  void setListBold(bool bold) override;
  bool listBold() const override { return bold_; }
  void setListBounds(const platform::Rect& r) override;
  platform::Rect listBounds() const override { return listBounds_; }

  void setLabelText(platform::NotifierLabel which, const std::string& text) override;
  std::string labelText(platform::NotifierLabel which) const override { return label(which).text; }
  void setLabelColours(platform::NotifierLabel which, platform::Colour back, platform::Colour text) override;
  platform::Colour labelBack(platform::NotifierLabel which) const override { return label(which).back; }
  platform::Colour labelTextColour(platform::NotifierLabel which) const override { return label(which).fore; }
  void setLabelVisible(platform::NotifierLabel which, bool visible) override;
  bool labelVisible(platform::NotifierLabel which) const override { return label(which).visible; }
  void setLabelBounds(platform::NotifierLabel which, const platform::Rect& r) override;
  platform::Rect labelBounds(platform::NotifierLabel which) const override { return label(which).bounds; }

  void redraw() override {}

  // What a person does to the window: a press on a line of the list (it is selected first; an
  // index out of range presses below the last line) or on the status line, a drag of the border.
  void pressLine(int index, int button, int shift);
  void pressStatus(int button, int shift);
  void userResize(int width, int height);

  const std::vector<std::string>& lines() const { return lines_; }
  const platform::NotifierViewSpec& spec() const { return spec_; }
  // Expires when the view goes.
  std::weak_ptr<bool> aliveToken() const { return alive_; }

 protected:
  const Label& label(platform::NotifierLabel which) const { return labels_[static_cast<std::size_t>(which)]; }
  // Something a person would see changed.
  virtual void changed() {}

  platform::IWindows& windows_;
  platform::NotifierViewSpec spec_;
  Events events_;
  platform::WindowHandle hwnd_ = 0;
  platform::Rect bounds_;
  std::vector<std::string> lines_;
  int selected_ = -1;
  platform::Colour listBack_, listText_;
  bool bold_ = false;
  platform::Rect listBounds_;
  std::array<Label, 2> labels_;
  // Cleared when the view goes: a handler that destroyed it must not touch it afterwards.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  Label& label(platform::NotifierLabel which) { return labels_[static_cast<std::size_t>(which)]; }
};

class HeadlessNotifierViews : public platform::INotifierViews {
 public:
  explicit HeadlessNotifierViews(platform::IWindows& windows) : windows_(windows) {}
  std::unique_ptr<platform::INotifierView> createNotifierView(const platform::NotifierViewSpec& spec,
                                                              platform::INotifierView::Events events) override {
    return std::make_unique<HeadlessNotifierView>(windows_, spec, std::move(events));
  }

 private:
  platform::IWindows& windows_;
};

}  // namespace vornex::posix
