#pragma once
// The DevTools protocol over a pipe to a Chromium that this connection starts and owns: JSON
// messages ended by NUL, each command answered by a reply with its id, events delivered on the
// program's message loop in the order they arrived. A reader thread parses what the browser
// writes; replies go straight to the caller waiting for them, events wait in the loop's queue.
//
// The pipe (--remote-debugging-pipe) is open to this process only: no port that another local
// user could reach.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/IMessageLoop.h"
#include "platform/Types.h"

namespace vornex::cdp {

using Json = nlohmann::json;

struct LaunchOptions {
  std::string program = "/usr/bin/chromium";
  // The browser's own profile folder; it is made when missing.
  std::string profileFolder;
  bool headless = false;
  // Opens no window at start; the first window comes from a command.
  bool noStartupWindow = true;
  std::vector<std::string> extraArguments;
};

// The command line a launch uses (without the program).
std::vector<std::string> chromiumArguments(const LaunchOptions& o, bool runningAsRoot);

// Sets the browser's "preload pages" setting in its profile to never (kNoPreloading), keeping
// the rest of its settings; false when the settings file can't be read or written.
inline constexpr int kNoPreloading = 2;
bool turnOffPreloading(const std::string& profileFolder);

// The oldest Chromium whose protocol has everything the program uses (the auto-attach filter, the
// new headless mode): any browser the program can watch is at least this.
inline constexpr const char* kOldestWatchableVersion = "112.0";
// The version of the browser a launch starts ("156.0.8078.129"), as it wrote it into its profile
// when it last ran; before it ever ran there, kOldestWatchableVersion (running the browser only to
// ask would hold the program's start up for a good part of a second).
std::string browserVersion(const LaunchOptions& o);
// The version number in a text such as "Chromium 156.0.8078.129 built on Debian"; empty when none.
std::string versionNumberIn(const std::string& text);

class CdpConnection {
 public:
  // method, params, session id ("" for the browser's own connection).
  using EventHandler = std::function<void(const std::string&, const Json&, const std::string&)>;

  explicit CdpConnection(platform::IMessageLoop& loop);
  ~CdpConnection();
  CdpConnection(const CdpConnection&) = delete;
  CdpConnection& operator=(const CdpConnection&) = delete;

  // Starts the browser; false (with lastError) when it can't be started.
  bool launch(const LaunchOptions& o);
  bool connected() const;
  platform::ProcessId pid() const { return pid_; }

  // Sends a command and waits for its reply: its "result", or nullopt on an error reply, after
  // the time-out, or when the browser is gone (lastError says which). Events that arrive
  // meanwhile stay queued for the loop.
  std::optional<Json> call(const std::string& method, const Json& params = Json::object(),
                           const std::string& session = {}, int timeoutMs = -1);
  // Sends a command whose reply nobody waits for; false when the pipe is closed.
  bool send(const std::string& method, const Json& params = Json::object(), const std::string& session = {});
  std::string lastError() const;

  void setEventHandler(EventHandler h) { onEvent_ = std::move(h); }
  // The browser exited or closed the pipe; told once, on the loop.
  void setClosedHandler(std::function<void()> h) { onClosed_ = std::move(h); }
  void setReplyTimeoutMs(int ms) { timeoutMs_ = ms; }
  // When the event being delivered now reached this process.
  std::chrono::steady_clock::time_point currentEventReceivedAt() const { return eventAt_; }

  // Asks the browser to close, waits a little, then ends it; no handler is called afterwards.
  void close();

 private:
  struct Shared;
  void readLoop(std::shared_ptr<Shared> shared, int fd);
  bool writeMessage(const std::string& text);

  platform::IMessageLoop& loop_;
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
  int toBrowser_ = -1;
  platform::ProcessId pid_ = 0;
  long long nextId_ = 0;
  int timeoutMs_ = 10000;
  std::string lastError_;
  EventHandler onEvent_;
  std::function<void()> onClosed_;
  std::chrono::steady_clock::time_point eventAt_;
};

}  // namespace vornex::cdp
