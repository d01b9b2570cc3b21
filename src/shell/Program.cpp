/*
 * Builds the shell first, then the notifier and settings parts over it, and connects both to the
 * shell alongside the caller's other parts.
 */
#include "shell/Program.h"

#include <utility>

namespace vornex::shell {

Program::Program(platform::Platform& platform, std::string commandLine, ProgramParts others)
    : shell_(platform, std::move(commandLine)),
      notifierLink_(shell_),
      notifier_(platform, shell_.State(), notifierLink_),
      settings_(shell_) {
  others.notifier = &notifier_;
  others.settings = &settings_;
  shell_.Connect(others);
}

}  // namespace vornex::shell
