/*
 * Builds the headless platform and owns every service in it. Members are initialised in
 * declaration order, so each one's dependencies already exist when it is built: the log before
 * dialogs, sound and tray; the clock before the loop; the loop and processes before the windows
 * table. The platform_ bundle hands out references to all of them.
 */
#include "platform/posix/HeadlessPlatform.h"

#include <cstdio>

namespace vornex::posix {
namespace {

std::function<void(const std::string&)> logOrStderr(std::function<void(const std::string&)> log) {
  if (log) return log;
  // With no log given, each line goes to standard error.
  return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Options options)
    : log_(logOrStderr(std::move(options.log))),
      loop_(clock_),
      dialogs_(log_),
      windows_(loop_, processes_.currentProcessId()),
      sound_(log_),
      registry_(options.registryFiles ? *options.registryFiles : PosixRegistry::filesUnder(folders_)),
      tray_(log_),
      notifierViews_(windows_),
      singleInstance_(std::make_unique<PosixSingleInstance>(
          options.instanceFolder, [this](std::function<void()> work) { loop_.post(std::move(work)); })),
      platform_{clock_,    loop_,     input_,     dialogs_,       windows_,
                folders_,  files_,    processes_, sound_,         system_,
                registry_, browsers_, tray_,      notifierViews_, singleInstance_.get()} {
  // When the process exits, the message loop stops with the exit code, and run() returns that
  // code.
  processes_.setExitHandler([this](int code) { loop_.quit(code); });
}

int HeadlessPlatform::run() { return loop_.run(); }

void HeadlessPlatform::closeSingleInstance() {
  // The pointer in platform_ is cleared before the object is freed, so the platform never holds a
  // dangling single-instance pointer.
  platform_.singleInstance = nullptr;
  singleInstance_.reset();
}

}  // namespace vornex::posix
