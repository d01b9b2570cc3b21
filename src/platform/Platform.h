#pragma once
// The platform contract: everything the system's own code may ask of the outside world.
// Each subsystem is handed one Platform and reaches the desktop, files, clock and input only through it.
#include "platform/IBrowser.h"
#include "platform/IClock.h"
#include "platform/IDialogs.h"
#include "platform/IFiles.h"
#include "platform/IFolders.h"
#include "platform/IInput.h"
#include "platform/IMessageLoop.h"
#include "platform/INotifierView.h"
#include "platform/IProcesses.h"
#include "platform/IRegistry.h"
#include "platform/ISingleInstance.h"
#include "platform/ISound.h"
#include "platform/ISystem.h"
#include "platform/ITray.h"
#include "platform/IWindows.h"

namespace vornex::platform {

struct Platform {
  IClock& clock;
  IMessageLoop& loop;
  IInput& input;
  IDialogs& dialogs;
  IWindows& windows;
  IFolders& folders;
  IFiles& files;
  IProcesses& processes;
  ISound& sound;
  ISystem& system;
  IRegistry& registry;
  IBrowsers& browsers;
  ITray& tray;
  INotifierViews& notifierViews;
  // Null where every process sees every other's top-level windows and captions (the simulated
  // desktop): instances of the program then find each other by their main window's caption.
  ISingleInstance* singleInstance = nullptr;
};

}  // namespace vornex::platform
