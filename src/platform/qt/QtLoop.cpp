#include "platform/qt/QtLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace vornex::qt {
namespace {

class QtTimer : public platform::ITimer {
 public:
  QtTimer(std::function<void()> onTick, bool oneShot) : onTick_(std::move(onTick)), oneShot_(oneShot) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
  }
  ~QtTimer() override { *alive_ = false; }

  void setInterval(int ms) override {
    interval_ = ms;
    restart();
  }
  int interval() const override { return interval_; }
  void setEnabled(bool on) override {
    enabled_ = on;
    restart();
  }
  bool enabled() const override { return enabled_; }

 private:
  void restart() {
    timer_.stop();
    if (enabled_ && interval_ > 0) timer_.start(interval_);
  }
  void fire() {
    // A timer's handler never runs inside itself, even when it lets messages run; the other
    // timers and events do. A tick that comes due meanwhile waits for the handler to return and
    // then fires once, so a request made during a long tick is served, not lost.
    if (running_) {
      owed_ = true;
      if (oneShot_) timer_.stop();
      return;
    }
    if (oneShot_) {
      enabled_ = false;
      timer_.stop();
    }
    running_ = true;
    auto alive = alive_;
    // The handler may destroy its own timer, and with it onTick_, while it runs.
    auto work = onTick_;
    work();
    // The handler may have dropped its own timer.
    if (!*alive) return;
    running_ = false;
    if (owed_) {
      owed_ = false;
      QTimer::singleShot(0, &timer_, [this] {
        if (enabled_) fire();
      });
    }
  }

  QTimer timer_;
  std::function<void()> onTick_;
  bool oneShot_;
  int interval_ = 0;
  bool enabled_ = false;
  bool running_ = false;
  bool owed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

QtLoop::QtLoop() : receiver_(std::make_unique<QObject>()) {}
QtLoop::~QtLoop() = default;

std::unique_ptr<platform::ITimer> QtLoop::createTimer(std::string, std::function<void()> onTick, bool oneShot) {
  return std::make_unique<QtTimer>(std::move(onTick), oneShot);
}

void QtLoop::post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      receiver_.get(), [w = std::move(work)] { w(); }, Qt::QueuedConnection);
}

void QtLoop::pumpPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtLoop::sleepPumping(int ms) {
  if (ms <= 0) {
    pumpPending();
    return;
  }
  QEventLoop wait;
  QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
  wait.exec();
}

int QtLoop::run() { return QCoreApplication::exec(); }

void QtLoop::quit(int code) { QCoreApplication::exit(code); }

}  // namespace vornex::qt
