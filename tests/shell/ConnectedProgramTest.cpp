// The one wiring of the program with its parts built so far: what the desktop program and the
// real-browser tools run.
#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"
#include "shell/Program.h"
#include "shell/frmMM.h"

namespace vornex::shell {
namespace {

TEST(ConnectedProgram, TheShellReachesTheRealNotifierAndSettingsApplication) {
  sim::SimDesktop desk;
  sim::SimProcess& process = desk.createProcess("");
  Program program(process.platform(), "");
  basMain& shell = program.shell();
  shell.Main();
  ASSERT_FALSE(shell.Ended());
  // Only the settings application turns the built-in documents into flags; a missing one changes none.
  EXPECT_TRUE(shell.State().showNotifier);
  EXPECT_TRUE(shell.State().showCleaning);
  EXPECT_EQ(shell.State().tempFolderIntervalMinutes, 24 * 60);
  // What the shell tells its notifier, the program's notifier window shows.
  shell.Notifier().ShowStatus("Cleaning cookies...");
  EXPECT_EQ(program.notifier().StatusText(), "Cleaning cookies...");
  // The program ends as on the desktop: its main window's close request writes the documents.
  process.platform().windows.postClose(shell.MainWindow()->hWnd());
  process.platform().loop.sleepPumping(500);
  EXPECT_TRUE(shell.Ended());
}

}  // namespace
}  // namespace vornex::shell
