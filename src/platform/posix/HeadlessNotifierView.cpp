/*
 * Keeps in memory everything the notifier window would show: the lines and selection, the list
 * colours, bold flag and place, and the status and counter labels. Its backing window is hidden
 * and sits in the windows table. Each setter returns early when the value is unchanged, and
 * otherwise calls the virtual changed() hook so a subclass can report what is drawn. pressLine,
 * pressStatus and userResize stand in for the user: they change state the way a real list or
 * border drag would, then raise the matching event. The alive_ token stops a close request that
 * arrives after destruction from reaching the view.
 */
#include "platform/posix/HeadlessNotifierView.h"

namespace vornex::posix {
using platform::NotifierLabel;
using platform::Rect;

namespace {
Rect toPixels(const Rect& twips, int perPixel) {
  // A zero or negative scale falls back to 15 twips per pixel, which also avoids dividing by zero.
  if (perPixel <= 0) perPixel = 15;
  return {twips.left / perPixel, twips.top / perPixel, twips.width / perPixel, twips.height / perPixel};
}
}  // namespace

HeadlessNotifierView::HeadlessNotifierView(platform::IWindows& windows, const platform::NotifierViewSpec& spec,
                                           Events events)
    : windows_(windows), spec_(spec), events_(std::move(events)) {
  bounds_ = {0, 0, spec.width, spec.height};
  listBack_ = spec.listBack;
  listText_ = spec.listText;
  // The private non-const label() overload is used here because the labels are filled in place.
  label(NotifierLabel::Status).text = spec.statusCaption;
  label(NotifierLabel::Status).back = activeTitleBack();
  label(NotifierLabel::Status).fore = activeTitleText();
  label(NotifierLabel::Counter).text = spec.counterCaption;
  label(NotifierLabel::Counter).back = spec.counterBack;
  label(NotifierLabel::Counter).fore = spec.counterText;
  platform::WindowSpec w;
  w.className = kClassName;
  w.visible = false;
  w.rect = toPixels(bounds_, windows_.twipsPerPixel());
  // The lambda holds only a weak reference to alive_. Once the destructor resets it, a close
  // request still queued in the loop returns here without touching this view.
  w.onCloseRequest = [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    // The handler unloads the window: it runs from a copy, and nothing here is touched after it.
    if (auto onClose = events_.onClose) onClose();
  };
  // The window is created hidden, at the view's bounds converted from twips to pixels.
  hwnd_ = windows_.createWindow(w);
}

HeadlessNotifierView::~HeadlessNotifierView() {
  *alive_ = false;
  alive_.reset();
  // The close handler may already have destroyed the window, so it is destroyed only if it still
  // exists.
  if (hwnd_ != 0 && windows_.exists(hwnd_)) windows_.destroyWindow(hwnd_);
}

void HeadlessNotifierView::setBounds(const Rect& r) {
  if (r == bounds_) return;
  // Only a change of size counts as a resize. Moving {0,0,100,50} to {10,0,100,50} calls changed()
  // but not onResize.
  bool resized = r.width != bounds_.width || r.height != bounds_.height;
  bounds_ = r;
  windows_.moveWindow(hwnd_, toPixels(r, windows_.twipsPerPixel()));
  changed();
  if (!resized) return;
  if (auto onResize = events_.onResize) onResize();
}

// The window is shown without being activated, so it never holds the keyboard focus to give back.
void HeadlessNotifierView::releaseFocus() {}

void HeadlessNotifierView::clearList() {
  // Clearing a list that is already empty and has no selection reports nothing.
  if (lines_.empty() && selected_ < 0) return;
  lines_.clear();
  selected_ = -1;
  changed();
}

void HeadlessNotifierView::addLine(const std::string& line) {
  lines_.push_back(line);
  changed();
}

std::string HeadlessNotifierView::line(int index) const {
  if (index < 0 || index >= lineCount()) return {};
  return lines_[static_cast<std::size_t>(index)];
}

void HeadlessNotifierView::selectLine(int index) {
  // Any out-of-range index, including -1, clears the selection.
  int s = index >= 0 && index < lineCount() ? index : -1;
  if (s == selected_) return;
  selected_ = s;
  changed();
}

void HeadlessNotifierView::setListColours(platform::Colour back, platform::Colour text) {
  if (back == listBack_ && text == listText_) return;
  listBack_ = back;
  listText_ = text;
  changed();
}

void HeadlessNotifierView::setListBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  changed();
}

void HeadlessNotifierView::setListBounds(const Rect& r) {
  if (r == listBounds_) return;
  listBounds_ = r;
  changed();
}

void HeadlessNotifierView::setLabelText(NotifierLabel which, const std::string& text) {
  if (label(which).text == text) return;
  label(which).text = text;
  changed();
}

void HeadlessNotifierView::setLabelColours(NotifierLabel which, platform::Colour back, platform::Colour text) {
  Label& l = label(which);
  if (l.back == back && l.fore == text) return;
  l.back = back;
  l.fore = text;
  changed();
}

void HeadlessNotifierView::setLabelVisible(NotifierLabel which, bool visible) {
  if (label(which).visible == visible) return;
  label(which).visible = visible;
  changed();
}

void HeadlessNotifierView::setLabelBounds(NotifierLabel which, const Rect& r) {
  if (label(which).bounds == r) return;
  label(which).bounds = r;
  changed();
}

void HeadlessNotifierView::pressLine(int index, int button, int shift) {
  // A list selects the line under the pointer as the button goes down; below the last line
  // nothing changes.
  if (index >= 0 && index < lineCount()) selectLine(index);
  constexpr int kLineHeight = 195;
  // The y coordinate falls in the middle of the pressed line. For index 2 it is 2*195 + 97 = 487,
  // and a negative index gives 97.
  int y = (index < 0 ? 0 : index) * kLineHeight + kLineHeight / 2;
  if (auto onPress = events_.onListMouseDown) onPress(button, shift, listBounds_.width / 2, y);
}

void HeadlessNotifierView::pressStatus(int button, int shift) {
  const Rect& b = label(NotifierLabel::Status).bounds;
  // The press lands at the centre of the status label.
  if (auto onPress = events_.onStatusMouseDown) onPress(button, shift, b.width / 2, b.height / 2);
}

// Keeps the current position and changes only the size, so onResize fires whenever the size
// differs.
void HeadlessNotifierView::userResize(int width, int height) { setBounds({bounds_.left, bounds_.top, width, height}); }

}  // namespace vornex::posix
