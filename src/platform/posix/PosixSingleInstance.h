#pragma once
// One running instance per user, through a local socket in a folder only that user can enter:
// $XDG_RUNTIME_DIR/ad-vornex/ or, where there is no private runtime folder, ad-vornex/ in the
// user's cache folder ($XDG_CACHE_HOME, or ~/.cache): never a shared name in /tmp that another
// user could take first. The instance that holds the lock file "instance.lock" listens on
// "instance.sock".
//
// A later start connects and writes one request line; the running instance answers "ok"; the
// start confirms with "go", and only then is the request queued, which the instance acknowledges
// with "done". A start that gives up before the answer (or never confirms) leaves nothing behind,
// and a start reports the request as taken only on "done": a request reported taken is queued,
// and one the instance dropped before it was queued is reported as not taken. The listener serves many connections at
// once, each with its own time-out, so idle connections can't hold up a real start. Both ends check who is on the other
// side (SO_PEERCRED): a peer of another user is refused without a word.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/ISingleInstance.h"

namespace vornex::posix {

class PosixSingleInstance : public platform::ISingleInstance {
 public:
  // post hands work to the user-interface thread; it is called from the listening thread.
  using Post = std::function<void(std::function<void()>)>;

  // folder empty: the default folder above.
  PosixSingleInstance(std::string folder, Post post);
  ~PosixSingleInstance() override;
  PosixSingleInstance(const PosixSingleInstance&) = delete;
  PosixSingleInstance& operator=(const PosixSingleInstance&) = delete;

  static std::string defaultFolder();
  const std::string& folder() const { return folder_; }
  std::string socketPath() const { return folder_ + "/instance.sock"; }
  // Why the last claim or send failed, for the error log.
  const std::string& lastProblem() const { return problem_; }

  Claim claim(std::function<void(const std::string&)> onRequest) override;
  // Fails at once, rather than after waiting, when the running instance turns out to have ended.
  bool send(const std::string& request) override;

  // Longest request line taken; longer ones are refused. The requests are a few words.
  static constexpr std::size_t kMaxRequest = 1024;
  // Connections served at once; a new one beyond this pushes out the oldest. Real starts come one
  // or two at a time; the bound keeps a flood of idle connections (each a descriptor and a slot in
  // every poll) from exhausting the instance, and pushing out the oldest lets a real start through.
  static constexpr std::size_t kMaxConnections = 32;
  // How long a connection may take to send its request: a start writes it at once, so two
  // seconds only ever run out for a connection that means to say nothing.
  static constexpr int kRequestTimeoutMs = 2000;
  // How long the instance waits for the confirmation after its answer: longer than a start waits
  // for the answer (below), so a start that got the answer in time is never given up on first.
  static constexpr int kConfirmTimeoutMs = 5000;
  // How long a start waits for each answer ("ok", then "done"): the instance answers from its
  // own thread at once, so three seconds mean it is stuck, and the start goes on without it
  // rather than hang the desktop.
  static constexpr int kAnswerTimeoutMs = 3000;

 private:
  bool ensurePrivateFolder();
  // Stops listening, removes the socket and lets the lock go.
  void release();
  // No instance holds the lock (it has ended, or died).
  bool lockIsFree() const;
  void listen();

  std::string folder_;
  Post post_;
  std::function<void(const std::string&)> onRequest_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread listener_;
  std::string problem_;
};

}  // namespace vornex::posix
