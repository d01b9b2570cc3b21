#include "platform/posix/PosixSingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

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

void setTimeouts(int fd, int milliseconds) {
  struct timeval tv {};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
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

// The socket's address. A path too long for an address is reached through its folder's entry
// under /proc/self/fd, which names the same folder in a few characters.
class SocketAddress {
 public:
  SocketAddress(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof addr_.sun_path) {
      dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dirFd_ < 0) return;
      path = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + name;
    }
    if (path.size() >= sizeof addr_.sun_path) return;
    addr_.sun_family = AF_UNIX;
    std::memcpy(addr_.sun_path, path.c_str(), path.size() + 1);
    ok_ = true;
  }
  ~SocketAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  bool ok() const { return ok_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t size() const { return sizeof addr_; }
  const char* path() const { return addr_.sun_path; }

 private:
  sockaddr_un addr_{};
  int dirFd_ = -1;
  bool ok_ = false;
};

// A folder that the user owns and no one else may enter.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The user's home folder: $HOME when it is an absolute path, else the account's.
std::string homeFolder() {
  const char* h = std::getenv("HOME");
  if (h && h[0] == '/') return h;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// Makes the folders above path that are missing, private to the user.
void makeParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string PosixSingleInstance::defaultFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run && run[0] == '/' && isPrivateFolder(run)) return std::string(run) + "/ad-vornex";
  // No private runtime folder: one under the user's own cache folder, which no one else can make
  // first (a shared temp folder name could be taken by anyone).
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/ad-vornex";
  std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/.cache/ad-vornex";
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
  if (folder_.empty()) {
    problem_ = "no private folder for the channel (neither XDG_RUNTIME_DIR nor a home folder)";
    return false;
  }
  makeParents(folder_);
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
  SocketAddress addr(folder_, "instance.sock");
  if (!addr.ok()) {
    problem_ = "no address for " + sock;
    ::close(lockFd_);
    lockFd_ = -1;
    return Claim::Unavailable;
  }
  ::unlink(sock.c_str());
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0 || ::bind(listenFd_, addr.get(), addr.size()) != 0 || ::chmod(sock.c_str(), 0600) != 0 ||
      ::listen(listenFd_, 64) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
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
  using Clock = std::chrono::steady_clock;
  struct Connection {
    int fd;
    Clock::time_point deadline;
    std::string in;
    std::string request;  // set once answered: then waiting for the confirmation
  };
  std::vector<Connection> open;
  auto drop = [&](std::size_t i) {
    ::close(open[i].fd);
    open.erase(open.begin() + static_cast<long>(i));
  };
  for (;;) {
    // The nearest deadline decides how long to wait.
    Clock::time_point now = Clock::now();
    int wait = -1;
    for (const auto& c : open) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
      wait = wait < 0 ? static_cast<int>(std::max<long long>(ms, 0))
                      : std::min(wait, static_cast<int>(std::max<long long>(ms, 0)));
    }
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (const auto& c : open) fds.push_back({c.fd, POLLIN, 0});
    int n = ::poll(fds.data(), fds.size(), wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents) break;

    // Each connection on its own: read what came, answer or carry out, or let it go.
    now = Clock::now();
    for (std::size_t i = open.size(); i-- > 0;) {
      Connection& c = open[i];
      bool readable = (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      bool closed = false;
      if (readable) {
        char buf[256];
        ssize_t got = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) c.in.append(buf, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) closed = true;
      }
      for (;;) {
        std::size_t eol = c.in.find('\n');
        if (eol == std::string::npos) {
          // No whole line: a line too long, a peer gone, or time up ends the connection, undone.
          if (closed || c.in.size() > kMaxRequest + 1 || now >= c.deadline) drop(i);
          break;
        }
        std::string line = c.in.substr(0, eol);
        c.in.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (c.request.empty()) {
          if (line.size() > kMaxRequest || line.empty()) {
            drop(i);
            break;
          }
          // Answered; carried out only once the sender confirms that it saw the answer.
          c.request = line;
          c.deadline = now + std::chrono::milliseconds(kConfirmTimeoutMs);
          if (!writeAll(c.fd, "ok\n")) {
            drop(i);
            break;
          }
          continue;
        }
        if (line == "go" && onRequest_) {
          auto handler = onRequest_;
          std::string request = c.request;
          post_([handler, request] { handler(request); });
          // Queued: only now may the sender report the request as taken.
          writeAll(c.fd, "done\n");
        }
        drop(i);
        break;
      }
    }

    if (fds[0].revents & POLLIN) {
      for (;;) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        // Refused without a word: another user must learn nothing from this socket.
        if (!peerIsMe(client)) {
          ::close(client);
          continue;
        }
        // Full: the oldest connection makes room, so idle ones can't hold up a real start.
        if (open.size() >= kMaxConnections) drop(0);
        open.push_back({client, Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs), {}, {}});
      }
    }
  }
  for (auto& c : open) ::close(c.fd);
}

bool PosixSingleInstance::send(const std::string& request) {
  if (request.empty() || request.size() > kMaxRequest || request.find('\n') != std::string::npos) {
    problem_ = "request not sent: not one line";
    return false;
  }
  if (folder_.empty() || !isPrivateFolder(folder_)) {
    problem_ = folder_ + " is not a private folder of this user";
    return false;
  }
  SocketAddress addr(folder_, "instance.sock");
  if (!addr.ok()) {
    problem_ = "no address for the socket";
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
    if (::connect(fd, addr.get(), addr.size()) == 0) break;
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
    setTimeouts(fd, kAnswerTimeoutMs);
    std::string reply, done;
    // Without the answer nothing is confirmed, and the running instance does nothing. The
    // instance may still drop the connection before it reads the confirmation (it makes room for
    // a new one, or stops): only its "done", written once the request is queued, says it was taken.
    ok = writeAll(fd, request + "\n") && readLine(fd, reply, 16) && reply == "ok" && writeAll(fd, "go\n") &&
         readLine(fd, done, 16) && done == "done";
    if (!ok) problem_ = "the running instance did not take the request";
  }
  ::close(fd);
  return ok;
}

}  // namespace vornex::posix
