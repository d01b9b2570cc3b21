// The notifier window on the desktop: what the program sets reaches the drawn window, and the
// user's presses, resizes and close requests reach the program. Runs on the toolkit's offscreen
// platform, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/qt/QtLoop.h"
#include "platform/qt/QtNotifierView.h"
#include "platform/qt/QtWindows.h"
#include "platform/qt/X11Desktop.h"

using namespace vornex;
using platform::NotifierLabel;
using platform::Rect;

// The font library keeps a cache of its own to the end of the process, which the leak check would
// report at every run that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Creates one application for the whole process on the first call and never deletes it. The
// offscreen platform is set before construction, so no display is needed. argc and argv are
// static, because the application keeps referring to them after construction.
QApplication& application() {
  static int argc = 1;
  static char name[] = "notifier-view-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

struct Press {
  // The button and shift masks as the view reports them, with x and y in twips.
  int button, shift, x, y;
};

struct QtNotifierViewTest : ::testing::Test {
  QApplication& app = application();
  qt::QtLoop loop;
  // This display name matches no display, so only the program's own windows are known.
  qt::X11Desktop x11{"no-such-display:99"};
  qt::QtWindows windows{loop, 1, x11};
  std::vector<Press> listPresses, statusPresses;
  int resizes = 0, closes = 0;
  std::unique_ptr<platform::INotifierView> view;
  // Declared after windows, because members are initialised in order and this reads from windows.
  // The rect checks in the resize test hold at 15 twips per pixel.
  int t = windows.twipsPerPixel();

  void SetUp() override {
    platform::NotifierViewSpec spec;
    // Width and height are in twips.
    spec.width = 4470;
    spec.height = 495;
    spec.listFont = "Verdana 8.25";
    spec.listBack = {0, 0, 255};
    spec.listText = {255, 255, 255};
    spec.counterBack = {255, 255, 255};
    platform::INotifierView::Events e;
    e.onListMouseDown = [this](int b, int s, int x, int y) { listPresses.push_back({b, s, x, y}); };
    e.onStatusMouseDown = [this](int b, int s, int x, int y) { statusPresses.push_back({b, s, x, y}); };
    e.onResize = [this] { ++resizes; };
    // The close handler drops the view itself, so the view must survive being destroyed from its
    // own event.
    e.onClose = [this] {
      ++closes;
      view.reset();
    };
    // The factory is a temporary. The view only needs windows, which outlives it.
    view = qt::QtNotifierViews(windows).createNotifierView(spec, e);
  }
  // Reaches the drawn widget through the concrete type, which only this Qt view has.
  QWidget& surface() { return static_cast<qt::QtNotifierView&>(*view).surface(); }
  void press(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget& w = surface();
    // Sends the press straight to the widget, so it is handled synchronously before the checks.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), b, b, m);
    QApplication::sendEvent(&w, &e);
  }
  // A window of three lines over the whole of it, shown.
  void showThreeLines() {
    // Bounds are in twips: a 300 by 100 pixel window at 1500 twips, with the list filling it.
    view->setBounds({1500, 1500, 300 * t, 100 * t});
    view->setListBounds({0, 0, 300 * t, 100 * t});
    for (const char* l : {"10:00:00 AM PopUp Block\t[object]\tone.example", "10:00:01 AM PopUp Allow\tx\ttwo.example",
                          "Ad Vornex Notifier - Move & Size Me!"})
      view->addLine(l);
    windows.show(view->hwnd(), platform::ShowCommand::Show);
  }
};

TEST_F(QtNotifierViewTest, WhatTheProgramSetsReachesTheWindow) {
  QWidget& w = surface();
  EXPECT_FALSE(w.isVisible()) << "a new window is hidden";
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.windowFlags() & Qt::Tool) << "no task-bar entry";
  EXPECT_TRUE(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);

  view->setBounds({150 * t, 90 * t, 298 * t, 33 * t});
  // 150 * t twips lands at pixel 150, so the view divides by the same twips per pixel.
  EXPECT_EQ(w.geometry(), QRect(150, 90, 298, 33)) << "twips become pixels";
  windows.setZOrder(view->hwnd(), -1);
  windows.show(view->hwnd(), platform::ShowCommand::Show);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint) << "topmost";
  // Opacity is out of 255: 102 / 255 is 0.4.
  windows.setOpacity(view->hwnd(), 102);
  EXPECT_NEAR(w.windowOpacity(), 0.4, 0.01);
  windows.setOpacity(view->hwnd(), 0);
  EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0) << "0 is plainly opaque";
  windows.show(view->hwnd(), platform::ShowCommand::Hide);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(QtNotifierViewTest, APressSelectsTheLineUnderItAndReachesTheProgram) {
  showThreeLines();
  auto& v = static_cast<qt::QtNotifierView&>(*view);
  ASSERT_EQ(v.lineAt(10, 1), 0);
  // The top of the second line.
  int y = 1;
  while (v.lineAt(10, y) != 1 && y < 100) ++y;
  ASSERT_LT(y, 100);
  press(20, y + 2, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(view->selectedLine(), 1);
  ASSERT_EQ(listPresses.size(), 1u);
  EXPECT_EQ(listPresses[0].button, platform::kButtonRight);
  EXPECT_EQ(listPresses[0].shift, platform::kShiftKey);
  EXPECT_EQ(listPresses[0].x, 20 * t) << "in twips inside the list";
  EXPECT_EQ(listPresses[0].y, (y + 2) * t);

  // Below the last line the selection stays, and the press still reaches the program.
  press(20, 95, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(view->selectedLine(), 1);
  ASSERT_EQ(listPresses.size(), 2u);
  EXPECT_EQ(listPresses[1].button, platform::kButtonLeft);
  EXPECT_EQ(listPresses[1].shift, platform::kCtrlKey);
  EXPECT_TRUE(statusPresses.empty());
}

TEST_F(QtNotifierViewTest, APressOnTheStatusLineGoesToIt) {
  showThreeLines();
  // The list starts below a 17-pixel status strip. The status label covers x 0 to 235 and the
  // counter covers 235 to 300.
  view->setListBounds({0, 17 * t, 300 * t, 83 * t});
  view->setLabelBounds(NotifierLabel::Status, {0, 0, 235 * t, 17 * t});
  view->setLabelBounds(NotifierLabel::Counter, {235 * t, 0, 65 * t, 17 * t});
  view->setLabelVisible(NotifierLabel::Status, true);
  view->setLabelVisible(NotifierLabel::Counter, true);
  press(100, 8, Qt::LeftButton);
  ASSERT_EQ(statusPresses.size(), 1u);
  EXPECT_EQ(statusPresses[0].x, 100 * t);
  EXPECT_EQ(statusPresses[0].y, 8 * t);
  // Pixel 250 falls on the counter, which raises neither callback.
  press(250, 8, Qt::LeftButton);
  EXPECT_EQ(statusPresses.size(), 1u) << "the counter takes no press";
  EXPECT_TRUE(listPresses.empty());
  // With the status line hidden, the same place belongs to the list again.
  view->setLabelVisible(NotifierLabel::Status, false);
  // Hides the status label and moves the list back to the top, so the same point belongs to the
  // list again.
  view->setListBounds({0, 0, 300 * t, 100 * t});
  press(100, 8, Qt::LeftButton);
  EXPECT_EQ(listPresses.size(), 1u);
}

TEST_F(QtNotifierViewTest, ItDrawsTheColoursTheProgramSets) {
  showThreeLines();
  view->selectLine(0);
  view->setLabelBounds(NotifierLabel::Status, {0, 60 * t, 200 * t, 20 * t});
  view->setLabelColours(NotifierLabel::Status, {192, 255, 192}, {0, 0, 0});
  view->setLabelVisible(NotifierLabel::Status, true);
  // Renders the widget into an image, so colours can be read pixel by pixel.
  QImage shot = surface().grab().toImage();
  auto& v = static_cast<qt::QtNotifierView&>(*view);
  int below = 1;
  while (v.lineAt(10, below) != -1 && below < 60) ++below;
  EXPECT_EQ(QColor(shot.pixel(150, below + 1)), QColor(0, 0, 255)) << "the list's background below its lines";
  EXPECT_EQ(QColor(shot.pixel(290, 2)), surface().palette().color(QPalette::Active, QPalette::Highlight))
      << "the selected line";
  // Pixel (190, 62) lies inside the status label at x 0 to 200 and y 60 to 80.
  EXPECT_EQ(QColor(shot.pixel(190, 62)), QColor(192, 255, 192)) << "the status line's background";
  view->setListColours({255, 0, 0}, {0, 0, 0});
  shot = surface().grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(150, below + 1)), QColor(255, 0, 0)) << "a change of colours is drawn";
}

TEST_F(QtNotifierViewTest, TheUsersResizeAndCloseReachTheProgram) {
  showThreeLines();
  resizes = 0;
  // A resize by the user raises onResize once and updates bounds in twips, leaving the position at
  // 1500 twips, which is 100 pixels.
  surface().resize(400, 150);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(view->bounds(), (Rect{1500, 1500, 400 * t, 150 * t}));
  EXPECT_EQ(windows.windowRect(view->hwnd()), (Rect{100, 100, 400, 150}));
  surface().move(30, 40);
  // A move changes only the position in bounds.
  EXPECT_EQ(view->bounds(), (Rect{30 * t, 40 * t, 400 * t, 150 * t}));
  EXPECT_EQ(resizes, 1) << "a move is no resize";
  surface().close();
  // The close request is queued, so neither the handler nor the reset of view happens until the
  // loop is pumped.
  EXPECT_EQ(closes, 0) << "the request is posted, as the system's is";
  loop.pumpPending();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(view, nullptr);
}

TEST_F(QtNotifierViewTest, AHandlerMayUnloadTheWindowDuringAPress) {
  platform::NotifierViewSpec spec;
  platform::INotifierView::Events e;
  // The press handler destroys the view while the press is still being delivered.
  e.onListMouseDown = [this](int, int, int, int) { view.reset(); };
  view = qt::QtNotifierViews(windows).createNotifierView(spec, e);
  showThreeLines();
  press(20, 5, Qt::LeftButton);
  // The view is gone, and the press that destroyed it must not touch it afterwards. The flush then
  // deletes the widget itself.
  EXPECT_EQ(view, nullptr);
  // The drawn window goes once the press is over.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
