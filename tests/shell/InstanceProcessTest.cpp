// The program's single-instance step between real processes on this machine: each start is a
// process of its own that runs the step as the program does (see probe/instance_probe.cpp).
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

#include "support/TempFolder.h"

extern char** environ;

namespace vornex {
namespace {
using testing::TempFolder;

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

class InstanceProcessTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  std::string log = tmp / "requests.log";
  Process program(const std::string& commandLine) { return start({INSTANCE_PROBE, tmp.path(), log, commandLine}); }
  std::string logged() { return TempFolder::read(log); }
};

TEST_F(InstanceProcessTest, ASecondStartActivatesTheFirstAndQuitClosesIt) {
  Process first = program("");
  ASSERT_GT(first.pid, 0);
  ASSERT_EQ(firstLine(first, 5000), "resident");

  Process second = program("page.html");
  EXPECT_EQ(firstLine(second, 5000), "ended");
  EXPECT_EQ(exitStatus(second, 5000), 0);
  // The running instance is activated by its own activation handler, its window being hidden.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (logged().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(logged(), "activated\n");

  Process quitter = program("quit");
  EXPECT_EQ(firstLine(quitter, 5000), "ended");
  EXPECT_EQ(exitStatus(quitter, 5000), 0);
  EXPECT_EQ(exitStatus(first, 5000), 0);
  EXPECT_EQ(logged(), "activated\nclose request\n");
}

TEST_F(InstanceProcessTest, QuitWithNothingRunningEndsAtOnce) {
  Process quitter = program("QUIT");
  EXPECT_EQ(firstLine(quitter, 5000), "ended");
  EXPECT_EQ(exitStatus(quitter, 5000), 0);
  EXPECT_EQ(logged(), "");
  // It did not stay behind as the running instance: the next start is the first again.
  Process next = program("");
  EXPECT_EQ(firstLine(next, 5000), "resident");
  Process quitter2 = program("quit");
  EXPECT_EQ(exitStatus(quitter2, 5000), 0);
  EXPECT_EQ(exitStatus(next, 5000), 0);
}

TEST_F(InstanceProcessTest, AnInstanceThatWasKilledDoesNotBlockTheNextStart) {
  Process first = program("");
  ASSERT_EQ(firstLine(first, 5000), "resident");
  ::kill(first.pid, SIGKILL);
  exitStatus(first, 5000);

  Process next = program("");
  EXPECT_EQ(firstLine(next, 5000), "resident");
  Process quitter = program("quit");
  EXPECT_EQ(exitStatus(quitter, 5000), 0);
  EXPECT_EQ(exitStatus(next, 5000), 0);
  EXPECT_EQ(logged(), "close request\n");
}

}  // namespace
}  // namespace vornex
