#pragma once
// The program's settings application: the documents into the program's flags and the guarded
// commands, over this program's tray icon, protection mode, main window, system services,
// browser, notifier, cleaning and password dialog. The desktop program and the scenario runner
// connect it as the settings part (ProgramParts::settings).
#include "config/SettingsApplication.h"

namespace vornex::shell {

class basMain;

class SettingsLink : public config::SettingsApplication {
 public:
  // program: the program it serves (it must outlive this).
  explicit SettingsLink(basMain& program);
};

}  // namespace vornex::shell
