// One running instance per user: the channel inside one process, and the real thing between
// processes started one after the other.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/PosixSingleInstance.h"
#include "support/TempFolder.h"

extern char** environ;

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

TEST_F(SingleInstanceTest, ASocketLeftByAnInstanceThatDiedIsReplaced) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // A bound socket that nobody listens on any more.
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = folder + "/instance.sock";
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(s);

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

// --- Real processes ----------------------------------------------------------------------------

struct Process {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

Process start(const std::vector<std::string>& args) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Process p;
  if (posix_spawn(&p.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  p.out = pipefd[0];
  return p;
}

// The first line the process prints, waiting at most ms.
std::string firstLine(const Process& p, int ms) {
  std::string line;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{p.out, POLLIN, 0};
    if (::poll(&fd, 1, 50) <= 0) continue;
    char c;
    if (::read(p.out, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// The exit status, or -1 when the process is still running after ms (it is then killed).
int exitStatus(Process& p, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(p.pid, &status, WNOHANG);
    if (r == p.pid) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, &status, 0);
      ::close(p.out);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(p.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

class SingleInstanceProcessTest : public SingleInstanceTest {
 protected:
  std::string log = tmp / "requests.log";
  Process probe(const std::string& request) { return start({SINGLE_INSTANCE_PROBE, folder, request, log}); }
};

TEST_F(SingleInstanceProcessTest, ASecondStartActivatesTheFirstAndQuitClosesIt) {
  Process resident = probe("activate");
  ASSERT_GT(resident.pid, 0);
  ASSERT_EQ(firstLine(resident, 5000), "first");

  Process second = probe("activate");
  EXPECT_EQ(firstLine(second, 5000), "sent");
  EXPECT_EQ(exitStatus(second, 5000), 0);

  Process third = probe("quit");
  EXPECT_EQ(firstLine(third, 5000), "sent");
  EXPECT_EQ(exitStatus(third, 5000), 0);

  EXPECT_EQ(exitStatus(resident, 5000), 0);
  EXPECT_EQ(TempFolder::read(log), "activate\nquit\n");

  // Nothing is left running: the next start is the first again.
  Process again = probe("quit");
  EXPECT_EQ(firstLine(again, 5000), "first");
  ::kill(again.pid, SIGTERM);
  exitStatus(again, 5000);
}

TEST_F(SingleInstanceProcessTest, AnInstanceThatWasKilledDoesNotBlockTheNextStart) {
  Process resident = probe("activate");
  ASSERT_EQ(firstLine(resident, 5000), "first");
  ::kill(resident.pid, SIGKILL);
  exitStatus(resident, 5000);

  Process next = probe("activate");
  EXPECT_EQ(firstLine(next, 5000), "first");
  Process quitter = probe("quit");
  EXPECT_EQ(exitStatus(quitter, 5000), 0);
  EXPECT_EQ(exitStatus(next, 5000), 0);
}

}  // namespace
}  // namespace vornex
