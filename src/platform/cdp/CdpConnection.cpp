#include "platform/cdp/CdpConnection.h"

#include "common/ErrorLog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

extern char** environ;

namespace vornex::cdp {

// What the reader thread shares with the connection: replies by id, and whether the pipe is
// still open. Events are posted to the loop holding it weakly, so a connection that is gone
// drops them.
namespace {

// The session an event says is over: detached from its target, or its page crashed.
std::string deadSessionIn(const Json& msg) {
  if (!msg.is_object()) return {};
  auto method = msg.find("method");
  if (method == msg.end() || !method->is_string()) return {};
  if (*method == "Target.detachedFromTarget") {
    auto p = msg.find("params");
    if (p != msg.end() && p->is_object()) {
      auto sid = p->find("sessionId");
      if (sid != p->end() && sid->is_string()) return sid->get<std::string>();
    }
  } else if (*method == "Inspector.targetCrashed" || *method == "Inspector.detached") {
    auto sid = msg.find("sessionId");
    if (sid != msg.end() && sid->is_string()) return sid->get<std::string>();
  }
  return {};
}

// The session of a page that crashed and was loaded again: the browser keeps the same session
// for the new page, and answers on it again.
std::string revivedSessionIn(const Json& msg) {
  if (!msg.is_object()) return {};
  auto method = msg.find("method");
  if (method == msg.end() || !method->is_string() || *method != "Inspector.targetReloadedAfterCrash") return {};
  auto sid = msg.find("sessionId");
  return sid != msg.end() && sid->is_string() ? sid->get<std::string>() : std::string();
}

}  // namespace

struct CdpConnection::Shared {
  std::mutex mutex;
  std::condition_variable replied;
  std::map<long long, Json> replies;
  std::set<long long> ignored;  // commands whose replies nobody waits for
  // Sessions whose target went away or crashed: the browser never answers what is pending on them,
  // so nobody waits for it. A crashed page that is loaded again answers again.
  std::set<std::string> deadSessions;
  bool open = true;
  bool closing = false;
  CdpConnection* owner = nullptr;  // touched on the loop's thread only
};

std::vector<std::string> chromiumArguments(const LaunchOptions& o, bool runningAsRoot) {
  std::vector<std::string> a = {
      "--remote-debugging-pipe",
      "--user-data-dir=" + o.profileFolder,
      // The program's decision is the one that counts.
      "--disable-popup-blocking",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      // A page kept in the back-forward cache comes back, and a page the browser rendered ahead
      // is shown, without a request: the program would never decide on them.
      "--disable-back-forward-cache",
      "--disable-features=Prerender2,Prerender2FallbackPrefetchSpecRules",
  };
  if (o.headless) {
    a.push_back("--headless=new");
    a.push_back("--disable-gpu");
  }
  if (o.noStartupWindow) a.push_back("--no-startup-window");
  // Its sandbox refuses to run as root; nowhere else is it turned off.
  if (runningAsRoot) a.push_back("--no-sandbox");
  a.insert(a.end(), o.extraArguments.begin(), o.extraArguments.end());
  return a;
}

std::string versionNumberIn(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || (i > 0 && text[i - 1] != ' ')) continue;
    std::size_t j = i;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
    std::string v = text.substr(i, j - i);
    while (!v.empty() && v.back() == '.') v.pop_back();
    if (v.find('.') != std::string::npos) return v;
  }
  return {};
}

std::string browserVersion(const LaunchOptions& o) {
  // Chromium notes its version in the profile at every start; reading it costs nothing.
  std::ifstream last(o.profileFolder + "/Last Version");
  std::string line;
  if (last && std::getline(last, line)) {
    std::string v = versionNumberIn(" " + line);
    if (!v.empty()) return v;
  }
  return kOldestWatchableVersion;
}

bool turnOffPreloading(const std::string& profileFolder) {
  // The browser's "preload pages" setting, off: pages named by a page's speculation rules are
  // neither fetched nor rendered ahead, which no command-line switch turns off; a page fetched
  // ahead would be shown later without its request being held. The rest of the file is the
  // browser's own and stays as it is; one that can't be read is left for the browser to mend.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::path(profileFolder) / "Default";
  fs::path file = folder / "Preferences";
  Json prefs = Json::object();
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    prefs = Json::parse(in, nullptr, false);
    if (prefs.is_discarded() || !prefs.is_object()) return false;
  }
  Json& net = prefs["net"];
  if (!net.is_object()) net = Json::object();
  if (auto at = net.find("network_prediction_options");
      at != net.end() && at->is_number_integer() && at->get<int>() == kNoPreloading)
    return true;
  net["network_prediction_options"] = kNoPreloading;
  fs::create_directories(folder, ec);
  fs::path temp = folder / "Preferences.vornex-new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << prefs.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!out.flush()) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

CdpConnection::CdpConnection(platform::IMessageLoop& loop) : loop_(loop) {}

CdpConnection::~CdpConnection() { close(); }

bool CdpConnection::connected() const {
  if (!shared_) return false;
  std::lock_guard<std::mutex> g(shared_->mutex);
  return shared_->open;
}

std::string CdpConnection::lastError() const { return lastError_; }

bool CdpConnection::launch(const LaunchOptions& o) {
  close();
  lastError_.clear();
  if (access(o.program.c_str(), X_OK) != 0) {
    lastError_ = "the browser " + o.program + " is not installed";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.profileFolder, ec);
  ::chmod(o.profileFolder.c_str(), 0700);
  turnOffPreloading(o.profileFolder);
  // What the program writes goes through a socket, so that a browser that died makes a write
  // fail instead of raising SIGPIPE; the browser reads it as it reads a pipe.
  int toB[2], fromB[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toB) != 0) return false;
  if (pipe2(fromB, O_CLOEXEC) != 0) {
    ::close(toB[0]);
    ::close(toB[1]);
    return false;
  }
  // The child's ends go above 10 first, so that moving them to 3 and 4 never lands on itself.
  int childIn = fcntl(toB[0], F_DUPFD_CLOEXEC, 10);
  int childOut = fcntl(fromB[1], F_DUPFD_CLOEXEC, 10);
  ::close(toB[0]);
  ::close(fromB[1]);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, childIn, 3);
  posix_spawn_file_actions_adddup2(&fa, childOut, 4);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::string log = o.profileFolder + "/browser.log";
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = chromiumArguments(o, geteuid() == 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.program.c_str()));
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The browser gets a process group of its own, so that its helpers end with it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, o.program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(childIn);
  ::close(childOut);
  if (rc != 0) {
    ::close(toB[1]);
    ::close(fromB[0]);
    lastError_ = std::string("the browser could not be started: ") + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  toBrowser_ = toB[1];
  shared_ = std::make_shared<Shared>();
  shared_->owner = this;
  reader_ = std::thread(&CdpConnection::readLoop, this, shared_, fromB[0]);
  return true;
}

void CdpConnection::readLoop(std::shared_ptr<Shared> shared, int fd) {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (;;) {
      auto end = buffer.find('\0', start);
      if (end == std::string::npos) break;
      Json msg = Json::parse(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                             buffer.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
      start = end + 1;
      if (msg.is_discarded() || !msg.is_object()) continue;
      if (auto id = msg.find("id"); id != msg.end() && id->is_number_integer()) {
        long long replyId = id->get<long long>();
        std::lock_guard<std::mutex> g(shared->mutex);
        if (shared->ignored.erase(replyId) > 0) continue;
        shared->replies[replyId] = std::move(msg);
        shared->replied.notify_all();
        continue;
      }
      if (auto dead = deadSessionIn(msg); !dead.empty()) {
        std::lock_guard<std::mutex> g(shared->mutex);
        shared->deadSessions.insert(dead);
        shared->replied.notify_all();
      } else if (auto back = revivedSessionIn(msg); !back.empty()) {
        std::lock_guard<std::mutex> g(shared->mutex);
        shared->deadSessions.erase(back);
      }
      std::weak_ptr<Shared> weak = shared;
      auto holder = std::make_shared<Json>(std::move(msg));
      auto at = std::chrono::steady_clock::now();
      loop_.post([weak, holder, at] {
        auto s = weak.lock();
        if (!s || !s->owner || s->closing) return;
        auto* self = s->owner;
        if (!self->onEvent_) return;
        self->eventAt_ = at;
        const Json& m = *holder;
        // An event of an unexpected shape (a field of another type than the protocol names) is
        // dropped: the program goes on without it rather than end on the library's exception.
        try {
          std::string method = m.value("method", "");
          std::string session = m.value("sessionId", "");
          static const Json kEmpty = Json::object();
          auto p = m.find("params");
          self->onEvent_(method, p != m.end() ? *p : kEmpty, session);
        } catch (const Json::exception& e) {
          reportError("CdpConnection", "cdp", std::string("an event the browser sent was not understood: ") + e.what());
        }
      });
    }
    buffer.erase(0, start);
  }
  ::close(fd);
  {
    std::lock_guard<std::mutex> g(shared->mutex);
    shared->open = false;
    shared->replied.notify_all();
  }
  std::weak_ptr<Shared> weak = shared;
  loop_.post([weak] {
    auto s = weak.lock();
    if (!s || !s->owner || s->closing) return;
    if (s->owner->onClosed_) s->owner->onClosed_();
  });
}

bool CdpConnection::writeMessage(const std::string& text) {
  if (toBrowser_ < 0) return false;
  std::string out = text;
  out.push_back('\0');
  const char* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    ssize_t n = ::send(toBrowser_, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CdpConnection::send(const std::string& method, const Json& params, const std::string& session) {
  if (!connected()) return false;
  Json m = {{"id", ++nextId_}, {"method", method}, {"params", params}};
  if (!session.empty()) m["sessionId"] = session;
  {
    std::lock_guard<std::mutex> g(shared_->mutex);
    shared_->ignored.insert(nextId_);
  }
  return writeMessage(m.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> CdpConnection::call(const std::string& method, const Json& params, const std::string& session,
                                        int timeoutMs) {
  if (!connected()) {
    lastError_ = "the browser is not running";
    return std::nullopt;
  }
  long long id = ++nextId_;
  Json m = {{"id", id}, {"method", method}, {"params", params}};
  if (!session.empty()) m["sessionId"] = session;
  if (!writeMessage(m.dump(-1, ' ', false, Json::error_handler_t::replace))) {
    lastError_ = "the browser's pipe is closed";
    return std::nullopt;
  }
  int wait = timeoutMs >= 0 ? timeoutMs : timeoutMs_;
  std::unique_lock<std::mutex> lock(shared_->mutex);
  auto sessionDead = [&] { return !session.empty() && shared_->deadSessions.count(session) > 0; };
  bool got = shared_->replied.wait_for(lock, std::chrono::milliseconds(wait), [&] {
    return shared_->replies.count(id) > 0 || !shared_->open || sessionDead();
  });
  auto it = shared_->replies.find(id);
  if (!got || it == shared_->replies.end()) {
    lastError_ = !shared_->open  ? "the browser is gone"
                 : sessionDead() ? method + ": the page is gone"
                                 : method + ": no reply in time";
    if (shared_->open) shared_->ignored.insert(id);
    return std::nullopt;
  }
  Json reply = std::move(it->second);
  shared_->replies.erase(it);
  lock.unlock();
  if (auto e = reply.find("error"); e != reply.end()) {
    lastError_ = method + ": " + e->value("message", std::string("error"));
    return std::nullopt;
  }
  auto r = reply.find("result");
  return r != reply.end() ? *r : Json::object();
}

void CdpConnection::close() {
  if (!shared_) return;
  {
    std::lock_guard<std::mutex> g(shared_->mutex);
    shared_->closing = true;
  }
  if (connected()) {
    Json m = {{"id", ++nextId_}, {"method", "Browser.close"}, {"params", Json::object()}};
    writeMessage(m.dump());
  }
  if (toBrowser_ >= 0) ::close(toBrowser_);
  toBrowser_ = -1;
  if (pid_ > 0) {
    // A browser that does not go within two seconds is ended.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(static_cast<pid_t>(pid_), nullptr, WNOHANG) != 0) {
        pid_ = 0;
        break;
      }
      usleep(10000);
    }
    if (pid_ > 0) {
      ::kill(-static_cast<pid_t>(pid_), SIGKILL);
      waitpid(static_cast<pid_t>(pid_), nullptr, 0);
      pid_ = 0;
    }
  }
  if (reader_.joinable()) reader_.join();
  shared_->owner = nullptr;
  shared_.reset();
}

}  // namespace vornex::cdp
