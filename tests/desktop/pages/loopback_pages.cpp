// The loopback web of the desktop tests: serves a few pages on 127.0.0.1 at a free port until it
// is stopped, writing its port to PORT-FILE and the path of every request that reaches it, one a
// line, to LOG-FILE.
//   loopback_pages PORT-FILE LOG-FILE
//
//   /            a page that opens a pop-up window as it loads (the program must cancel it before
//                its request is made)
//   /popup.html  the pop-up's page
//   /plain.html  a page without pop-ups
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

namespace {

constexpr const char* kOpener =
    "<html><head><title>A page with a pop-up</title></head>"
    "<body onload=\"window.open('/popup.html', 'ad', 'width=300,height=200')\">"
    "<h1>News of the day</h1><p>This page opens a pop-up as it loads.</p></body></html>";
constexpr const char* kPopup = "<html><head><title>An advertisement</title></head><body>Buy now</body></html>";
constexpr const char* kPlain = "<html><head><title>A plain page</title></head><body>Nothing to see</body></html>";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: loopback_pages PORT-FILE LOG-FILE\n");
    return 2;
  }
  std::string logFile = argv[2];
  std::mutex logMutex;
  httplib::Server server;
  auto page = [&server](const char* path, const char* html) {
    server.Get(path, [html](const httplib::Request&, httplib::Response& res) { res.set_content(html, "text/html"); });
  };
  page("/", kOpener);
  page("/popup.html", kPopup);
  page("/plain.html", kPlain);
  server.set_logger([&](const httplib::Request& req, const httplib::Response&) {
    std::lock_guard<std::mutex> g(logMutex);
    std::ofstream(logFile, std::ios::app) << req.path << "\n";
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "loopback_pages: no port on the loopback address\n");
    return 1;
  }
  {
    // Written whole, then renamed: a reader never sees half a number.
    std::string tmp = std::string(argv[1]) + ".tmp";
    std::ofstream(tmp) << port << "\n";
    std::rename(tmp.c_str(), argv[1]);
  }
  return server.listen_after_bind() ? 0 : 1;
}
