// vornex: the resident program on a Linux desktop. It shows its tray icon, watches the browser,
// and stays until "Exit" in the tray menu or `vornex quit`. A second start hands over to the
// running one.
//
// The browser it watches is a Chromium of its own, started when an address is first opened through
// the program (`vornex open URL`, the default-browser entry). The environment may choose it:
//   VORNEX_BROWSER            the Chromium program (default /usr/bin/chromium)
//   VORNEX_BROWSER_PROFILE    its profile folder (default: "Browser" in the program's data folder)
//   VORNEX_BROWSER_HEADLESS   "1": without windows on the screen (for tests and servers)
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SessionEnd.h"
#include "browser/basIE_Utilities.h"
#include "common/Text.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixSystem.h"
#include "platform/qt/QtPlatform.h"
#include "shell/Program.h"
#include "state/AppState.h"

using namespace vornex;

namespace {

constexpr const char* kUsage =
    "usage: vornex [quit | open URL | --help | --version]\n"
    "\n"
    "  (nothing)   start resident with the tray icon; when already running, open its configuration\n"
    "  quit        end the running instance (its documents are written first)\n"
    "  open URL    open the address in the watched browser (through the running instance)\n"
    "  --help      this text\n"
    "  --version   the program's version\n";

// An address handed in from outside becomes one argument of the browser program; one that begins
// with "-" would be read as an option of it, and control characters have no place in an address.
bool acceptableAddress(const std::string& url) {
  if (url.empty() || url.front() == '-') return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string environment(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// The watched browser, as the environment chooses it; none when it would have no profile folder of
// its own (Chromium would take the user's everyday profile instead).
std::optional<cdp::CdpBrowsers::Options> browserOptions() {
  posix::PosixFolders folders;
  cdp::CdpBrowsers::Options o;
  o.launch.program = environment("VORNEX_BROWSER", o.launch.program);
  // Without Chromium the desktop's own default browser opens addresses, unwatched, rather than none.
  if (::access(o.launch.program.c_str(), X_OK) != 0) return std::nullopt;
  std::string data = folders.specialFolder(platform::kLocalAppData);
  o.launch.profileFolder =
      environment("VORNEX_BROWSER_PROFILE", data.empty() ? std::string() : data + "/" + state::kAppTitle + "/Browser");
  if (o.launch.profileFolder.empty()) return std::nullopt;
  o.launch.headless = environment("VORNEX_BROWSER_HEADLESS", "") == "1";
  o.user = posix::PosixSystem().loginName();
  return o;
}

bool haveDesktop() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  auto started = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string commandLine, openAddress;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("Ad Vornex %d.%d.%d\n", shell::kVersionMajor, shell::kVersionMinor, shell::kVersionRevision);
    return 0;
  }
  if (args.size() == 1 && args[0] == "quit") {
    commandLine = "quit";
  } else if (args.size() == 2 && args[0] == "open") {
    openAddress = args[1];
    if (!acceptableAddress(openAddress)) {
      std::fprintf(stderr, "vornex: not an address to open: %s\n", openAddress.c_str());
      return 64;
    }
  } else if (!args.empty()) {
    std::fputs(kUsage, stderr);
    return 64;
  }
  if (!haveDesktop()) {
    std::fputs("vornex: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Ad Vornex");
  QApplication::setDesktopFileName("vornex");

  bool report = std::getenv("VORNEX_REPORT_STARTUP") != nullptr;
  auto phase = [report, started](const char* what) {
    if (!report) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("vornex: %s after %lld ms\n", what, static_cast<long long>(ms.count()));
    std::fflush(stdout);
  };
  phase("desktop toolkit up");

  qt::QtPlatform::Options options;
  options.browser = browserOptions();
  qt::QtPlatform desktop(std::move(options));
  platform::Platform& p = desktop.platform();

  // An address for the running instance goes to it, and this start is done.
  if (!openAddress.empty() && p.singleInstance && p.singleInstance->send("open " + openAddress)) return 0;

  // For the start-up benchmark: how long until the tray icon is there.
  if (report) desktop.tray().onIconAdded = [phase] { phase("tray icon added"); };

  int code = 0;
  {
    shell::Program connected(p, commandLine);
    shell::basMain& program = connected.shell();
    auto open = [&p, &program](const std::string& url) {
      browser::IEUtilities ie{p, program.State(), [] { return false; }};
      browser::LaunchProcess(ie, url, false);
    };
    program.System().SetInstanceRequestHook([&open](const std::string& request) {
      if (!text::startsWith(request, "open ")) return false;
      std::string url = request.substr(5);
      if (acceptableAddress(url)) open(url);
      return true;
    });
    // Logout, shutdown or a signal end the program as a "quit" request does.
    app::SessionEnd sessionEnd([&program] { program.System().HandleInstanceRequest(0, "quit", {}); });
    phase("platform ready");
    program.Main();
    phase("Main done");
    if (program.Ended()) {
      desktop.closeSingleInstance();
      return program.ExitCode();
    }
    if (!openAddress.empty()) p.loop.post([open, openAddress] { open(openAddress); });
    code = desktop.run();
    // Nothing may reach the program once it is gone.
    desktop.closeSingleInstance();
  }
  return code;
}
