#pragma once
// The end of the desktop session, or a request to end from the system (logout, shutdown, `kill`):
// the program ends as it does for "Exit", writing its counters and documents, instead of being
// cut off with what it learned since the last save.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace vornex::app {

class SessionEnd : public QObject {
 public:
  // onEnd runs on the event loop, once for each request (SIGTERM, SIGHUP, SIGINT, or the session
  // manager asking the program to save its work).
  explicit SessionEnd(std::function<void()> onEnd);
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  std::function<void()> onEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vornex::app
