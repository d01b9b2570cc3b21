// One running instance per user: the channel itself (between processes it is tested through the
// program's own single-instance step, with the shell's tests).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/posix/PosixSingleInstance.h"
#include "support/TempFolder.h"

namespace vornex {
namespace {
using posix::PosixSingleInstance;
using Claim = platform::ISingleInstance::Claim;
using testing::TempFolder;

// What a user-interface thread would run: work posted by the listening thread.
struct Inbox {
  std::mutex m;
  std::vector<std::function<void()>> work;
  std::vector<std::string> requests;

  PosixSingleInstance::Post post() {
    return [this](std::function<void()> w) {
      std::lock_guard<std::mutex> lock(m);
      work.push_back(std::move(w));
    };
  }
  std::function<void(const std::string&)> handler() {
    return [this](const std::string& r) { requests.push_back(r); };
  }
  std::size_t pending() {
    std::lock_guard<std::mutex> lock(m);
    return work.size();
  }
  void run() {
    std::vector<std::function<void()>> w;
    {
      std::lock_guard<std::mutex> lock(m);
      w.swap(work);
    }
    for (auto& f : w) f();
  }
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  std::string folder = tmp / "run";

  // What an instance that ended without cleaning up leaves: its socket, bound but with nobody
  // listening, and no lock held.
  void leaveDeadSocket() {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = folder + "/instance.sock";
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
  }
};

TEST_F(SingleInstanceTest, TheFirstClaimWinsAndALaterStartsRequestReachesIt) {
  Inbox inbox;
  auto first = std::make_unique<PosixSingleInstance>(folder, inbox.post());
  ASSERT_EQ(first->claim(inbox.handler()), Claim::First) << first->lastProblem();
  EXPECT_EQ(TempFolder::mode(folder), 0700u);

  PosixSingleInstance second(folder, [](std::function<void()>) {});
  ASSERT_EQ(second.claim([](const std::string&) {}), Claim::Running);
  ASSERT_TRUE(second.send("activate")) << second.lastProblem();
  ASSERT_TRUE(second.send("quit")) << second.lastProblem();
  // Requests are handled on the user-interface thread, not on the listener's.
  EXPECT_TRUE(inbox.requests.empty());
  inbox.run();
  EXPECT_EQ(inbox.requests, (std::vector<std::string>{"activate", "quit"}));

  // Once the first is gone, the next start becomes the running instance.
  first.reset();
  Inbox next;
  PosixSingleInstance third(folder, next.post());
  EXPECT_EQ(third.claim(next.handler()), Claim::First) << third.lastProblem();
}

// Whether some instance holds the lock, as a later start would find it.
bool lockHeld(const std::string& folder) {
  int fd = ::open((folder + "/instance.lock").c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST_F(SingleInstanceTest, AnInstanceThatCantListenDoesNotKeepTheLock) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Something that is no socket and can't be removed stands where the socket must go.
  ASSERT_EQ(::mkdir((folder + "/instance.sock").c_str(), 0700), 0);
  PosixSingleInstance first(folder, [](std::function<void()>) {});
  EXPECT_EQ(first.claim([](const std::string&) {}), Claim::Unavailable);
  EXPECT_NE(first.lastProblem().find("cannot listen"), std::string::npos) << first.lastProblem();
  EXPECT_FALSE(lockHeld(folder));
  // So a later start is not sent to an instance that no one can reach.
  PosixSingleInstance second(folder, [](std::function<void()>) {});
  EXPECT_EQ(second.claim([](const std::string&) {}), Claim::Unavailable);
}

TEST_F(SingleInstanceTest, AnInstanceThatEndsTakesItsSocketAndLockAlong) {
  Inbox inbox;
  auto first = std::make_unique<PosixSingleInstance>(folder, inbox.post());
  ASSERT_EQ(first->claim(inbox.handler()), Claim::First);
  std::string sock = first->socketPath();
  EXPECT_TRUE(lockHeld(folder));
  first.reset();
  EXPECT_FALSE(lockHeld(folder));
  EXPECT_NE(::access(sock.c_str(), F_OK), 0);
}

TEST_F(SingleInstanceTest, ASendToAnInstanceThatHasEndedFailsWithoutWaiting) {
  // What a start finds that looks in just as the running instance ends: its socket is still
  // there, but nothing listens and no one holds the lock.
  leaveDeadSocket();
  if (HasFatalFailure()) return;
  PosixSingleInstance late(folder, [](std::function<void()>) {});
  EXPECT_FALSE(late.send("activate"));
  EXPECT_EQ(late.lastProblem(), "the running instance has ended");
  // It can take over at once.
  Inbox inbox;
  EXPECT_EQ(late.claim(inbox.handler()), Claim::First) << late.lastProblem();
}

TEST_F(SingleInstanceTest, ASocketLeftByAnInstanceThatDiedIsReplaced) {
  leaveDeadSocket();
  if (HasFatalFailure()) return;

  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First) << first.lastProblem();
  PosixSingleInstance second(folder, [](std::function<void()>) {});
  ASSERT_EQ(second.claim([](const std::string&) {}), Claim::Running);
  EXPECT_TRUE(second.send("activate")) << second.lastProblem();
}

TEST_F(SingleInstanceTest, AFolderOthersCouldEnterIsNotUsed) {
  struct Case {
    const char* why;
    std::function<void(const std::string&)> prepare;
  };
  std::string target = tmp / "private";
  ::mkdir(target.c_str(), 0700);
  const std::vector<Case> cases = {
      {"open to the group and others", [](const std::string& f) { ::mkdir(f.c_str(), 0755); }},
      {"a link to a private folder", [&](const std::string& f) { ASSERT_EQ(::symlink(target.c_str(), f.c_str()), 0); }},
      {"a file, not a folder", [](const std::string& f) { TempFolder::write(f, "x"); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string f = tmp / ("case" + std::to_string(++n));
    c.prepare(f);
    PosixSingleInstance channel(f, [](std::function<void()>) {});
    EXPECT_EQ(channel.claim([](const std::string&) {}), Claim::Unavailable);
    EXPECT_FALSE(channel.lastProblem().empty());
    EXPECT_FALSE(channel.send("activate"));
  }
}

int connectTo(const std::string& path) {
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Everything the peer says until it closes, or until two seconds have passed.
std::string readAll(int s) {
  timeval tv{2, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string r;
  char buf[64];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) r.append(buf, static_cast<std::size_t>(n));
  return r;
}

TEST_F(SingleInstanceTest, ARequestLongerThanALineIsRefused) {
  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First);
  PosixSingleInstance second(folder, [](std::function<void()>) {});
  EXPECT_FALSE(second.send(std::string(PosixSingleInstance::kMaxRequest + 1, 'a')));
  EXPECT_FALSE(second.send("two\nlines"));

  int s = connectTo(first.socketPath());
  ASSERT_GE(s, 0);
  std::string flood(PosixSingleInstance::kMaxRequest + 100, 'a');
  ::send(s, flood.data(), flood.size(), MSG_NOSIGNAL);
  EXPECT_EQ(readAll(s), "");
  ::close(s);
  EXPECT_EQ(inbox.pending(), 0u);
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator, to start a peer as another user";
  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First);
  // Open the way to the socket on purpose, so that only the identity check stands between.
  ::chmod(tmp.path().c_str(), 0711);
  ::chmod(folder.c_str(), 0711);
  ::chmod(first.socketPath().c_str(), 0666);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    int s = connectTo(first.socketPath());
    if (s < 0) ::_exit(91);
    const char req[] = "quit\n";
    ::send(s, req, sizeof req - 1, MSG_NOSIGNAL);
    std::string reply = readAll(s);
    ::close(s);
    if (!reply.empty()) ::_exit(92);
    // The channel itself will not even talk to a folder that is not this user's.
    PosixSingleInstance other(folder, [](std::function<void()>) {});
    ::_exit(other.send("quit") ? 93 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(inbox.pending(), 0u);
}

TEST_F(SingleInstanceTest, IdleConnectionsDoNotHoldUpARealStart) {
  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First);
  // More idle connections than the listener keeps, each saying nothing, or half a line.
  std::vector<int> idle;
  for (std::size_t i = 0; i < PosixSingleInstance::kMaxConnections + 8; ++i) {
    int s = connectTo(first.socketPath());
    ASSERT_GE(s, 0);
    if (i % 2) ::send(s, "qu", 2, MSG_NOSIGNAL);
    idle.push_back(s);
  }
  PosixSingleInstance second(folder, [](std::function<void()>) {});
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(second.send("activate")) << second.lastProblem();
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(PosixSingleInstance::kRequestTimeoutMs));
  inbox.run();
  EXPECT_EQ(inbox.requests, std::vector<std::string>{"activate"});
  for (int s : idle) ::close(s);
}

TEST_F(SingleInstanceTest, ARequestItsSenderGaveUpOnIsNeverCarriedOut) {
  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First);
  // Gone before the answer came, and gone after it without confirming.
  int a = connectTo(first.socketPath());
  ASSERT_GE(a, 0);
  ::send(a, "quit\n", 5, MSG_NOSIGNAL);
  ::close(a);
  int b = connectTo(first.socketPath());
  ASSERT_GE(b, 0);
  ::send(b, "quit\n", 5, MSG_NOSIGNAL);
  char reply[3] = {};
  ASSERT_EQ(::recv(b, reply, 3, MSG_WAITALL), 3);
  EXPECT_EQ(std::string(reply, 3), "ok\n");
  ::close(b);
  // Still connected, but never confirming: the time-out takes it, undone.
  int c = connectTo(first.socketPath());
  ASSERT_GE(c, 0);
  ::send(c, "quit\n", 5, MSG_NOSIGNAL);
  ::usleep((PosixSingleInstance::kConfirmTimeoutMs + 300) * 1000);
  EXPECT_EQ(readAll(c), "ok\n");
  ::close(c);
  EXPECT_EQ(inbox.pending(), 0u);
  // A sender that does confirm is reported as taken, and is.
  PosixSingleInstance second(folder, [](std::function<void()>) {});
  EXPECT_TRUE(second.send("quit"));
  inbox.run();
  EXPECT_EQ(inbox.requests, std::vector<std::string>{"quit"});
}

TEST_F(SingleInstanceTest, TheInstanceAcknowledgesARequestOnceItIsQueued) {
  Inbox inbox;
  PosixSingleInstance first(folder, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First);
  int s = connectTo(first.socketPath());
  ASSERT_GE(s, 0);
  ::send(s, "quit\n", 5, MSG_NOSIGNAL);
  char reply[3] = {};
  ASSERT_EQ(::recv(s, reply, 3, MSG_WAITALL), 3);
  EXPECT_EQ(std::string(reply, 3), "ok\n");
  ::send(s, "go\n", 3, MSG_NOSIGNAL);
  EXPECT_EQ(readAll(s), "done\n");
  ::close(s);
  EXPECT_EQ(inbox.pending(), 1u);
}

// A stand-in for a running instance that answers "ok", reads the confirmation and then either
// acknowledges it or drops the connection, as an instance making room for a new one does.
TEST_F(SingleInstanceTest, AStartReportsARequestTakenOnlyOnTheAcknowledgement) {
  for (bool acknowledges : {false, true}) {
    TempFolder box;
    const std::string dir = box / "run";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    int l = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (dir + "/instance.sock").c_str());
    ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(l, 4), 0);
    std::string heard;
    std::thread instance([&] {
      int c = ::accept(l, nullptr, nullptr);
      if (c < 0) return;
      auto line = [&] {
        std::string r;
        char ch;
        while (::recv(c, &ch, 1, 0) == 1 && ch != '\n') r += ch;
        return r;
      };
      std::string request = line();
      ::send(c, "ok\n", 3, MSG_NOSIGNAL);
      heard = request + " " + line();
      if (acknowledges) ::send(c, "done\n", 5, MSG_NOSIGNAL);
      ::close(c);
    });
    PosixSingleInstance second(dir, [](std::function<void()>) {});
    EXPECT_EQ(second.send("quit"), acknowledges);
    instance.join();
    ::close(l);
    EXPECT_EQ(heard, "quit go");
    if (!acknowledges) {
      EXPECT_EQ(second.lastProblem(), "the running instance did not take the request");
    }
  }
}

// Sets an environment variable for one test, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheChannelLivesInTheUsersOwnFolder) {
  ScopedEnv run("XDG_RUNTIME_DIR", nullptr), cache("XDG_CACHE_HOME", nullptr), home("HOME", tmp.path().c_str());
  EXPECT_EQ(PosixSingleInstance::defaultFolder(), tmp / ".cache/ad-vornex");
  Inbox inbox;
  PosixSingleInstance first("", inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First) << first.lastProblem();
  EXPECT_EQ(TempFolder::mode(tmp / ".cache/ad-vornex"), 0700u);
  PosixSingleInstance second("", [](std::function<void()>) {});
  EXPECT_EQ(second.claim([](const std::string&) {}), Claim::Running);
  EXPECT_TRUE(second.send("activate")) << second.lastProblem();
  // A runtime folder that others may enter is not used either.
  std::string shared = tmp / "shared-run";
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 0777);
  ScopedEnv run2("XDG_RUNTIME_DIR", shared.c_str());
  EXPECT_EQ(PosixSingleInstance::defaultFolder(), tmp / ".cache/ad-vornex");
}

TEST_F(SingleInstanceTest, AFolderWithALongPathIsReachedAllTheSame) {
  std::string deep = tmp.path();
  while (deep.size() < 200) deep += "/a-rather-long-folder-name";
  std::string f = deep + "/run";
  Inbox inbox;
  PosixSingleInstance first(f, inbox.post());
  ASSERT_EQ(first.claim(inbox.handler()), Claim::First) << first.lastProblem();
  PosixSingleInstance second(f, [](std::function<void()>) {});
  EXPECT_EQ(second.claim([](const std::string&) {}), Claim::Running);
  EXPECT_TRUE(second.send("activate")) << second.lastProblem();
  inbox.run();
  EXPECT_EQ(inbox.requests, std::vector<std::string>{"activate"});
}

}  // namespace
}  // namespace vornex
