// A small program that takes part in the single-instance check as the real program does:
//   single_instance_probe FOLDER REQUEST LOG
// The first one to start stays resident and appends every request it gets to LOG (one line
// each); "quit" ends it with status 0. A later start hands REQUEST to the first and ends with
// status 0 when it was taken, 1 when not. Status 2: no channel; 3: resident for too long.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "platform/posix/PosixSingleInstance.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: single_instance_probe FOLDER REQUEST LOG\n");
    return 64;
  }
  std::string log = argv[3];
  // The user-interface thread of this little program: a queue of work.
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  bool quit = false;

  vornex::posix::PosixSingleInstance channel(argv[1], [&](std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m);
    queue.push_back(std::move(work));
    cv.notify_one();
  });
  auto claim = channel.claim([&](const std::string& request) {
    std::ofstream(log, std::ios::app) << request << "\n";
    if (request == "quit") quit = true;
  });
  using Claim = vornex::platform::ISingleInstance::Claim;
  if (claim == Claim::Unavailable) {
    std::printf("unavailable: %s\n", channel.lastProblem().c_str());
    return 2;
  }
  if (claim == Claim::Running) {
    bool ok = channel.send(argv[2]);
    std::printf(ok ? "sent\n" : "not taken: %s\n", channel.lastProblem().c_str());
    return ok ? 0 : 1;
  }
  std::printf("first\n");
  std::fflush(stdout);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!quit) {
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> lock(m);
      if (!cv.wait_until(lock, deadline, [&] { return !queue.empty(); })) return 3;
      work = std::move(queue.front());
      queue.pop_front();
    }
    work();
  }
  return 0;
}
