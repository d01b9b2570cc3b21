#pragma once
// The most memory one piece of work takes: it runs in a child process of its own, whose peak
// resident size the kernel reports when it ends, less that of a child that does nothing (the
// pages it shares with this process).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vornex::bench {

inline long childPeakKb(const std::function<void()>& work) {
  // Memory this process freed but still holds would be used again unseen.
  ::malloc_trim(0);
  pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  if (pid < 0) return -1;
  int status = 0;
  struct rusage use {};
  if (::wait4(pid, &status, 0, &use) != pid) return -1;
  return use.ru_maxrss;
}

// Peak megabytes the work adds over an idle child.
inline double peakMegabytes(const std::function<void()>& work) {
  const long idle = childPeakKb([] {});
  const long busy = childPeakKb(work);
  if (idle < 0 || busy < 0) return -1;
  return static_cast<double>(busy - idle) / 1024.0;
}

}  // namespace vornex::bench
