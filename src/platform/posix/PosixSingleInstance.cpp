#include "platform/posix/PosixSingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vornex::posix {
namespace {

std::string errnoText() { return std::strerror(errno); }

// Both ends of the socket must belong to the same user.
bool peerIsMe(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

void setTimeouts(int fd, int seconds) {
  struct timeval tv {};
  tv.tv_sec = seconds;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// One line, without its end; false on time-out, end of stream before the line ends, or a line
// longer than the limit.
bool readLine(int fd, std::string& line, std::size_t limit) {
  line.clear();
  char c;
  while (line.size() <= limit) {
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += c;
  }
  return false;
}

bool writeAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool addressOf(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A folder that the user owns and no one else may enter.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string PosixSingleInstance::defaultFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run && run[0] == '/' && isPrivateFolder(run)) return std::string(run) + "/ad-vornex";
  return "/tmp/ad-vornex-" + std::to_string(::geteuid());
}

PosixSingleInstance::PosixSingleInstance(std::string folder, Post post)
    : folder_(folder.empty() ? defaultFolder() : std::move(folder)), post_(std::move(post)) {}

PosixSingleInstance::~PosixSingleInstance() { release(); }

void PosixSingleInstance::release() {
  if (listener_.joinable()) {
    char x = 'q';
    while (::write(stopPipe_[1], &x, 1) < 0 && errno == EINTR) {
    }
    listener_.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    // The socket goes while the lock is still held: only the lock's holder ever touches the socket's
    // name, so a later instance's fresh socket can never be the one removed here. A start that
    // meanwhile finds the lock held and nothing listening sees the lock come free and takes over
    // (see send).
    ::unlink(socketPath().c_str());
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  onRequest_ = nullptr;
}

bool PosixSingleInstance::lockIsFree() const {
  int fd = ::open((folder_ + "/instance.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool PosixSingleInstance::ensurePrivateFolder() {
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    problem_ = "cannot make " + folder_ + ": " + errnoText();
    return false;
  }
  // Someone else may have made it first (in a shared temp folder): then it is not ours to use.
  if (!isPrivateFolder(folder_)) {
    problem_ = folder_ + " is not a private folder of this user";
    return false;
  }
  return true;
}

platform::ISingleInstance::Claim PosixSingleInstance::claim(std::function<void(const std::string&)> onRequest) {
  if (lockFd_ >= 0) return Claim::First;
  if (!ensurePrivateFolder()) return Claim::Unavailable;
  std::string lockPath = folder_ + "/instance.lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    problem_ = "cannot open " + lockPath + ": " + errnoText();
    return Claim::Unavailable;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    problem_ = held ? "" : "cannot lock " + lockPath + ": " + errnoText();
    ::close(lockFd_);
    lockFd_ = -1;
    return held ? Claim::Running : Claim::Unavailable;
  }

  // The lock is ours: a socket left behind by an instance that died is stale. Where no socket
  // can be set up, the lock is let go again, so that it does not stand for an instance that no
  // later start could ever reach.
  std::string sock = socketPath();
  sockaddr_un addr;
  if (!addressOf(sock, addr)) {
    problem_ = "socket path too long: " + sock;
    ::close(lockFd_);
    lockFd_ = -1;
    return Claim::Unavailable;
  }
  ::unlink(sock.c_str());
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(sock.c_str(), 0600) != 0 || ::listen(listenFd_, 8) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    problem_ = "cannot listen on " + sock + ": " + errnoText();
    if (listenFd_ >= 0) {
      ::close(listenFd_);
      ::unlink(sock.c_str());
    }
    listenFd_ = -1;
    for (int& fd : stopPipe_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    ::close(lockFd_);
    lockFd_ = -1;
    return Claim::Unavailable;
  }
  onRequest_ = std::move(onRequest);
  listener_ = std::thread([this] { listen(); });
  return Claim::First;
}

void PosixSingleInstance::listen() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    serve(client);
    ::close(client);
  }
}

void PosixSingleInstance::serve(int client) {
  // Refused without a word: another user must learn nothing from this socket.
  if (!peerIsMe(client)) return;
  setTimeouts(client, 1);
  std::string request;
  if (!readLine(client, request, kMaxRequest)) return;
  if (onRequest_) {
    auto handler = onRequest_;
    post_([handler, request] { handler(request); });
  }
  writeAll(client, "ok\n");
}

bool PosixSingleInstance::send(const std::string& request) {
  if (request.size() > kMaxRequest || request.find('\n') != std::string::npos) {
    problem_ = "request not sent: longer than a line";
    return false;
  }
  if (!isPrivateFolder(folder_)) {
    problem_ = folder_ + " is not a private folder of this user";
    return false;
  }
  sockaddr_un addr;
  if (!addressOf(socketPath(), addr)) {
    problem_ = "socket path too long";
    return false;
  }
  // The running instance may hold the lock and not listen yet: give it a moment.
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      problem_ = "no socket: " + errnoText();
      return false;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    int err = errno;
    ::close(fd);
    fd = -1;
    if (err != ENOENT && err != ECONNREFUSED && err != EAGAIN) {
      problem_ = "cannot reach the running instance: " + std::string(std::strerror(err));
      return false;
    }
    // Nothing listens and no one holds the lock: the instance has ended (or died) meanwhile.
    if (lockIsFree()) {
      problem_ = "the running instance has ended";
      return false;
    }
    ::usleep(20000);
  }
  if (fd < 0) {
    problem_ = "the running instance does not answer";
    return false;
  }
  bool ok = false;
  if (!peerIsMe(fd)) {
    problem_ = "the socket belongs to another user";
  } else {
    setTimeouts(fd, 2);
    std::string reply;
    ok = writeAll(fd, request + "\n") && readLine(fd, reply, 16) && reply == "ok";
    if (!ok) problem_ = "the running instance did not take the request";
  }
  ::close(fd);
  return ok;
}

}  // namespace vornex::posix
