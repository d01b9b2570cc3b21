// The program's single-instance step in a process of its own on this machine, without a desktop
// session, as the program runs it:
//   instance_probe FOLDER LOG [COMMAND-LINE]
// FOLDER holds the single-instance channel (and this run's settings); LOG gets one line for each
// thing the process is asked to do (an activation, a close request, a dialog). It prints
// "resident" when it stays as the running instance, until its main window is closed, or "ended"
// when it ends at once: a later start that handed its request to the running one, or "quit" with
// nothing running. Exit status 0; 3 when it stayed resident for more than 30 seconds.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/posix/HeadlessPlatform.h"
#include "shell/basSystem.h"
#include "state/AppState.h"
#include "store/MRegistry.h"

using namespace vornex;

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: instance_probe FOLDER LOG [COMMAND-LINE]\n");
    return 64;
  }
  std::string folder = argv[1], logPath = argv[2], commandLine = argc == 4 ? argv[3] : "";
  auto log = [logPath](const std::string& line) { std::ofstream(logPath, std::ios::app) << line << "\n"; };

  posix::HeadlessPlatform::Options options;
  options.instanceFolder = folder + "/run";
  options.registryFiles = posix::PosixRegistry::filesUnder(folder + "/config", folder + "/machine");
  options.log = log;
  posix::HeadlessPlatform desktop(options);
  platform::Platform& p = desktop.platform();

  state::AppState state;
  state.starting = true;
  store::MRegistry settings(p.registry, state.settingsRoot);
  int code = 0;
  {
    shell::basSystem sys(p, state, settings);
    platform::WindowHandle main = 0;
    platform::WindowSpec spec;
    spec.className = "ThunderRT6Main";
    spec.caption = state::kMainCaption;
    spec.onCloseRequest = [&] {
      log("close request");
      p.windows.destroyWindow(main);
      p.processes.exitProcess(0);
    };
    main = p.windows.createWindow(spec);

    bool ends = sys.PrevInstance(main, commandLine, {}, nullptr, [&] { log("activated"); });
    if (ends) {
      std::printf("ended\n");
      desktop.closeSingleInstance();
      return 0;
    }
    state.starting = false;
    std::printf("resident\n");
    std::fflush(stdout);
    auto giveUp = p.loop.createTimer(
        "give up", [&] { p.processes.exitProcess(3); }, true);
    giveUp->setInterval(30000);
    giveUp->setEnabled(true);
    code = desktop.run();
    // Nothing may reach the services once they are gone.
    desktop.closeSingleInstance();
  }
  return code;
}
