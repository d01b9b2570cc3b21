/*
 * Draws and runs the notifier window as a toolkit widget over the headless notifier state it
 * inherits. The bounds, labels, lines and colours stay in the base class in twips, and every
 * paint, press or scroll first converts them to window pixels through places(). Surface is the
 * widget: it paints from the view and passes presses, wheel steps, moves and resizes back to it,
 * and it turns a close request into a posted close. The view owns the surface and binds it to its
 * handle in the windows service, which applies place, visibility, layer and opacity. If the view
 * is destroyed while the surface is inside one of its own handlers, the surface is detached and
 * deleted later instead of at once.
 */
#include "platform/qt/QtNotifierView.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace vornex::qt {

using platform::NotifierLabel;
using platform::Rect;

namespace {

QColor qcolour(platform::Colour c) { return QColor(c.red, c.green, c.blue); }

// "Verdana 8.25": a family, then its size in points.
QFont fontOf(const std::string& spec, bool bold) {
  QFont f;
  // The size is whatever follows the last blank. With no blank, or with a size that does not parse
  // to a positive number, the whole text is the family and the size falls back to 8.25 points.
  // Example: "Verdana 8.25" gives Verdana at 8.25, and "Arial" gives Arial at 8.25. An empty spec
  // keeps the toolkit's default family.
  auto blank = spec.find_last_of(' ');
  double points = blank == std::string::npos ? 0 : std::atof(spec.c_str() + blank + 1);
  std::string family = points > 0 ? spec.substr(0, blank) : spec;
  if (!family.empty()) f.setFamily(QString::fromStdString(family));
  f.setPointSizeF(points > 0 ? points : 8.25);
  f.setBold(bold);
  return f;
}

// Buttons other than these three map to 0.
int buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return platform::kButtonLeft;
    case Qt::RightButton: return platform::kButtonRight;
    case Qt::MiddleButton: return platform::kButtonMiddle;
    default: return 0;
  }
}

// Other modifiers than Shift, Control and Alt are dropped.
int shiftOf(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? platform::kShiftKey : 0) | (m & Qt::ControlModifier ? platform::kCtrlKey : 0) |
         (m & Qt::AltModifier ? platform::kAltKey : 0);
}

}  // namespace

// The rectangles are in pixels relative to the window, and they are recomputed from the twips
// state on every use rather than cached.
struct QtNotifierView::Places {
  QRect list, status, counter;
  bool statusVisible = false, counterVisible = false;
};

// The surface holds a plain pointer back to the view, which detach() clears. Each handler checks
// that pointer before doing anything else, and the size grip stays at the lower right corner.
class QtNotifierView::Surface : public QWidget {
 public:
  explicit Surface(QtNotifierView& view)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), view_(&view) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(kWindowTitle);
    setMouseTracking(false);
    grip_ = new QSizeGrip(this);
    grip_->resize(grip_->sizeHint());
  }
  // The view went: nothing reaches it any more.
  void detach() { view_ = nullptr; }
  // The view's destructor reads this to choose between deleting the widget now and deleting it
  // once the current press or resize has returned.
  bool handling() const { return handling_ > 0; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!view_) return;
    const QtNotifierView& v = *view_;
    QPainter p(this);
    Places at = v.places();
    // The whole window is filled with the list's background first, so any area outside the list
    // and the labels shows that colour.
    p.fillRect(rect(), qcolour(v.listBack()));
    // The list: its lines from the first one scrolled to, the selected one in the desktop's
    // selection colours; TABs become the list's tab stops.
    p.save();
    p.setClipRect(at.list);
    p.setFont(fontOf(v.spec().listFont, v.listBold()));
    const int h = v.lineHeight();
    int y = at.list.top();
    // Drawing stops at the last line, or once a line would begin at or below the list's bottom
    // edge. A partly visible last line is therefore still drawn, and the clip cuts it off.
    for (int i = v.topLine_; i < v.lineCount() && y < at.list.bottom(); ++i, y += h) {
      QRect line(at.list.left(), y, at.list.width(), h);
      bool selected = i == v.selectedLine();
      if (selected) p.fillRect(line, palette().color(QPalette::Active, QPalette::Highlight));
      p.setPen(selected ? palette().color(QPalette::Active, QPalette::HighlightedText) : qcolour(v.listText()));
      // The text is inset two pixels at each side of its line.
      p.drawText(line.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextSingleLine,
                 QString::fromStdString(v.line(i)));
    }
    // Restoring drops the list's clip, so the labels below are not limited to the list's
    // rectangle.
    p.restore();
    auto label = [&](NotifierLabel which, const QRect& r) {
      p.fillRect(r, qcolour(v.labelBack(which)));
      p.setPen(Qt::black);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.setPen(qcolour(v.labelTextColour(which)));
      // The status line has its own font; the counter takes the window's.
      const std::string& font = which == NotifierLabel::Status ? v.spec().statusFont : v.spec().font;
      // A label with no font of its own falls back to the list's font, never in bold.
      p.setFont(fontOf(font.empty() ? v.spec().listFont : font, false));
      p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(v.labelText(which)));
    };
    // The labels are drawn after the list, so wherever they overlap it they cover its lines.
    if (at.statusVisible) label(NotifierLabel::Status, at.status);
    if (at.counterVisible) label(NotifierLabel::Counter, at.counter);
    // The window's edge, so it stands apart from what lies under it.
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!view_) return;
    // The count brackets the call. If the program's handler destroys the view, the destructor sees
    // the press still in progress and defers the deletion.
    ++handling_;
    QPoint at = e->position().toPoint();
    view_->pressed(buttonOf(e->button()), shiftOf(e->modifiers()), at.x(), at.y());
    --handling_;
    // Here the view was destroyed during the call: it detached this widget and left it alive. The
    // widget deletes itself once control is back in the event loop.
    if (!view_) deleteLater();
  }

  void wheelEvent(QWheelEvent* e) override {
    if (!view_) return;
    // One wheel notch is 120 units, and each notch scrolls three lines. Example: one notch away
    // from the user gives 120, steps 1, and scrolled(-3), which moves toward the first line.
    // Deltas smaller than a notch are dropped by the integer division.
    int steps = e->angleDelta().y() / 120;
    if (steps != 0) view_->scrolled(-steps * 3);
  }

  void resizeEvent(QResizeEvent* e) override {
    // The grip follows the corner even after the view has gone.
    grip_->move(width() - grip_->width(), height() - grip_->height());
    if (!view_) return;
    // Counted for the same reason as a press, since userSized reaches the base's resize handling.
    ++handling_;
    view_->userSized(e->size().width(), e->size().height());
    --handling_;
    if (!view_) deleteLater();
  }

  void moveEvent(QMoveEvent* e) override {
    if (view_) view_->userMoved(e->pos().x(), e->pos().y());
  }

  void closeEvent(QCloseEvent* e) override {
    // The program decides: its unloading destroys the window.
    e->ignore();
    // The close reaches the program as a posted close of the view's handle, like a close of any of
    // its windows.
    if (view_) view_->windows_.postClose(view_->hwnd());
  }

  bool event(QEvent* e) override {
    // The counter is checked first, so over an overlap the counter's tip wins. Over the list the
    // list's tip shows unless a visible status line covers the point, and anywhere else any shown
    // tip is hidden. Every tool-tip event is consumed while the view exists.
    if (e->type() == QEvent::ToolTip && view_) {
      auto* help = static_cast<QHelpEvent*>(e);
      Places at = view_->places();
      std::string tip;
      if (at.counterVisible && at.counter.contains(help->pos())) tip = view_->spec().counterTip;
      else if (at.list.contains(help->pos()) && !(at.statusVisible && at.status.contains(help->pos())))
        tip = view_->spec().listTip;
      if (tip.empty()) QToolTip::hideText();
      else QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
      return true;
    }
    return QWidget::event(e);
  }

 private:
  QtNotifierView* view_;
  QSizeGrip* grip_;
  int handling_ = 0;
};

QtNotifierView::QtNotifierView(QtWindows& windows, const platform::NotifierViewSpec& spec, Events events)
    : HeadlessNotifierView(windows, spec, std::move(events)), qtWindows_(windows) {
  // Binding syncs at once, so the new surface immediately takes the handle's rectangle, opacity,
  // layer and visibility from the windows table.
  surface_ = new Surface(*this);
  qtWindows_.bindWidget(hwnd_, surface_);
}

QtNotifierView::~QtNotifierView() {
  // Unbinding first keeps later syncs of the handle away from the widget. Detaching then stops
  // paints and events from reaching this view while it is torn down.
  qtWindows_.unbindWidget(hwnd_);
  surface_->detach();
  surface_->hide();
  // A handler of the window's own press may be what unloads it: then it goes after the press.
  if (surface_->handling()) surface_->deleteLater();
  else delete surface_;
  surface_ = nullptr;
}

QWidget& QtNotifierView::surface() { return *surface_; }

int QtNotifierView::twipsPerPixel() const {
  int t = windows_.twipsPerPixel();
  // Falls back to 15 twips per pixel, the value for 96 dots per inch, when the windows service
  // answers zero or less.
  return t > 0 ? t : 15;
}

QtNotifierView::Places QtNotifierView::places() const {
  const int t = twipsPerPixel();
  // Each twips value is divided by twips per pixel with integer division. Example: at 15, a list
  // at 150, 300 that is 3000 by 1500 becomes 10, 20 and 200 by 100 pixels.
  auto px = [t](const Rect& r) { return QRect(r.left / t, r.top / t, r.width / t, r.height / t); };
  Places at;
  at.list = px(listBounds_);
  // An empty list rectangle makes the list fill the whole window.
  if (at.list.isEmpty()) at.list = QRect(0, 0, bounds_.width / t, bounds_.height / t);
  at.statusVisible = label(NotifierLabel::Status).visible;
  at.counterVisible = label(NotifierLabel::Counter).visible;
  at.status = px(label(NotifierLabel::Status).bounds);
  at.counter = px(label(NotifierLabel::Counter).bounds);
  return at;
}

// Adds one pixel of spacing to the font height, and keeps the result at least 1 so lineAt and
// scrolled never divide by zero.
int QtNotifierView::lineHeight() const { return std::max(1, QFontMetrics(fontOf(spec_.listFont, bold_)).height() + 1); }

int QtNotifierView::lineAt(int x, int y) const {
  Places at = places();
  if (!at.list.contains(x, y)) return -1;
  // Example: with the list's top at 20, a line height of 14 and topLine_ 5, a press at y 50 gives
  // 5 + 30 / 14 = 7.
  int index = topLine_ + (y - at.list.top()) / lineHeight();
  return index < lineCount() ? index : -1;
}

void QtNotifierView::pressed(int button, int shift, int x, int y) {
  const int t = twipsPerPixel();
  Places at = places();
  // The status line is checked first, so a press where it overlaps the list goes only to the
  // status handler and selects nothing. Positions go to the program in twips relative to the
  // control that was pressed.
  if (at.statusVisible && at.status.contains(x, y)) {
    if (auto onPress = events_.onStatusMouseDown)
      onPress(button, shift, (x - at.status.left()) * t, (y - at.status.top()) * t);
    return;
  }
  // A press on a visible counter, or outside the list, reaches no handler.
  if ((at.counterVisible && at.counter.contains(x, y)) || !at.list.contains(x, y)) return;
  // A list selects the line under the pointer as the button goes down; below the last line
  // nothing changes.
  int index = lineAt(x, y);
  if (index >= 0) selectLine(index);
  // The list handler runs after any change of selection, and also for a press below the last line.
  if (auto onPress = events_.onListMouseDown) onPress(button, shift, (x - at.list.left()) * t, (y - at.list.top()) * t);
}

void QtNotifierView::userSized(int width, int height) {
  Rect table = windows_.windowRect(hwnd_);
  // The table holds the window's size in pixels. A size equal to the table's comes from syncWidget
  // applying the program's own size, so it is not passed on. A user's size is written to the table
  // first so that a later sync does not size the widget back, and then the base is told the size
  // in twips.
  if (table.width == width && table.height == height) return;  // the program's own sizing
  const int t = twipsPerPixel();
  qtWindows_.widgetMoved(hwnd_, {table.left, table.top, width, height});
  userResize(width * t, height * t);
}

void QtNotifierView::userMoved(int x, int y) {
  Rect table = windows_.windowRect(hwnd_);
  // A user's move is recorded in pixels in the table and in twips in the base's bounds. The base
  // keeps its own width and height.
  if (table.left == x && table.top == y) return;  // the program's own placing
  const int t = twipsPerPixel();
  qtWindows_.widgetMoved(hwnd_, {x, y, table.width, table.height});
  setBounds({x * t, y * t, bounds_.width, bounds_.height});
}

void QtNotifierView::scrolled(int lines) {
  Places at = places();
  int visible = std::max(1, at.list.height() / lineHeight());
  // The top is clamped so the last screenful stays full. Example: with 30 lines and 10 visible,
  // the top stays within 0 to 20, and -3 from 1 gives 0. With fewer lines than fit, the top stays
  // 0. Nothing is repainted unless the top changes.
  int top = std::clamp(topLine_ + lines, 0, std::max(0, lineCount() - visible));
  if (top == topLine_) return;
  topLine_ = top;
  surface_->update();
}

void QtNotifierView::changed() {
  // A top line past the new end goes back to the first line, not to the last screenful. The null
  // check covers calls made after the destructor has cleared the surface.
  if (topLine_ >= lineCount()) topLine_ = 0;
  if (surface_) surface_->update();
}

void QtNotifierView::redraw() {
  // Paints at once rather than scheduling a paint, and only while the window is shown.
  if (surface_ && surface_->isVisible()) surface_->repaint();
}

}  // namespace vornex::qt
