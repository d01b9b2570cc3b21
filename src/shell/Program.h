#pragma once
// The program with every part built so far connected to its shell: the notifier window and the
// settings application, each over what it reaches of the program. The desktop program and the
// real-browser tools run this one wiring; the scenario runner puts its stand-ins around the shell
// instead, to show each call in the transcript.
#include <string>

#include "notifier/frmPopQ.h"
#include "platform/Platform.h"
#include "shell/NotifierLink.h"
#include "shell/SettingsLink.h"
#include "shell/basMain.h"

namespace vornex::shell {

class Program {
 public:
  // others: the parts beyond the notifier and the settings application (an empty one is the
  // shell's null part). Main has not run yet.
  Program(platform::Platform& platform, std::string commandLine, ProgramParts others = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  basMain& shell() { return shell_; }
  notifier::frmPopQ& notifier() { return notifier_; }

 private:
  // Each part is made after, and goes before, the parts it uses.
  basMain shell_;
  NotifierLink notifierLink_;
  notifier::frmPopQ notifier_;
  SettingsLink settings_;
};

}  // namespace vornex::shell
