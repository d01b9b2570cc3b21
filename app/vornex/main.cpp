// vornex: the resident program on a Linux desktop. It shows its tray icon, watches the browser,
// and stays until "Exit" in the tray menu or `vornex quit`. A second start hands over to the
// running one.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/basIE_Utilities.h"
#include "common/Text.h"
#include "notifier/frmPopQ.h"
#include "platform/posix/HeadlessBrowsers.h"
#include "platform/qt/QtPlatform.h"
#include "shell/NotifierLink.h"
#include "shell/SettingsLink.h"
#include "shell/basMain.h"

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

  posix::HeadlessBrowsers browsers;
  qt::QtPlatform desktop({}, browsers);
  platform::Platform& p = desktop.platform();

  // An address for the running instance goes to it, and this start is done.
  if (!openAddress.empty() && p.singleInstance && p.singleInstance->send("open " + openAddress)) return 0;

  // For the start-up benchmark: how long until the tray icon is there.
  if (report) desktop.tray().onIconAdded = [phase] { phase("tray icon added"); };

  int code = 0;
  {
    shell::basMain program(p, commandLine);
    shell::NotifierLink notifierLink(program);
    notifier::frmPopQ notifier(p, program.State(), notifierLink);
    shell::SettingsLink settings(program);
    shell::ProgramParts parts;
    parts.notifier = &notifier;
    parts.settings = &settings;
    program.Connect(parts);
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
