#include "platform/cdp/CdpHeadlessPlatform.h"

namespace vornex::cdp {

CdpHeadlessPlatform::CdpHeadlessPlatform(posix::PosixRegistry::Files registryFiles, CdpBrowsers::Options browser,
                                         Log log)
    : log_(log ? std::move(log) : Log([](const std::string&) {})),
      loop_(clock_),
      dialogs_(log_),
      browsers_(loop_, browser),
      windows_(loop_, processes_.currentProcessId(), browsers_),
      sound_(log_),
      registry_(std::move(registryFiles)),
      browserProcesses_(processes_, browsers_, browser.launch.program),
      tray_(log_),
      notifierViews_(windows_),
      // No single-instance channel: the program finds another of its own by its main window, and
      // this process's windows are its own, so it never meets the user's running program.
      platform_{clock_, loop_,   input_,    dialogs_,  windows_, folders_,       files_, browserProcesses_,
                sound_, system_, registry_, browsers_, tray_,    notifierViews_, nullptr} {
  processes_.setExitHandler([this](int code) { loop_.quit(code); });
}

}  // namespace vornex::cdp
