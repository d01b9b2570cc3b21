#pragma once
// The loopback web of the real-browser tests and benchmarks: an HTTP server on 127.0.0.1 (also
// reachable as "localhost", which browsers count as another site) on a free port, serving pages
// by path, and a log of every request that reached it.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornex::testsupport {

class LoopbackServer {
 public:
  LoopbackServer() {
    server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      std::lock_guard<std::mutex> g(m_);
      log_.push_back(req.path);
    });
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> g(m_);
      auto it = pages_.find(req.path);
      if (it == pages_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void page(const std::string& path, const std::string& html) {
    std::lock_guard<std::mutex> g(m_);
    pages_[path] = html;
  }
  bool requested(const std::string& path) {
    std::lock_guard<std::mutex> g(m_);
    return std::find(log_.begin(), log_.end(), path) != log_.end();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string otherSite(const std::string& path) const { return "http://localhost:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> log_;
};

}  // namespace vornex::testsupport
