/*
 * Builds the hidden main window and its hidden text box, routes their close, activate and set-text
 * events and the two timers to frmMM's handlers, and takes them down again. Tray clicks, close
 * requests and activations mostly set request flags and start the event timer, whose next tick
 * serves them. Unloading goes through Unload, which runs once: the program's shut-down first, then
 * Form_Unload stops both timers, destroys both windows and ends the process. The destructor clears
 * alive_, so work posted to the message loop skips its call once the object is gone.
 */
#include "shell/frmMM.h"

#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "shell/ReentryMark.h"
#include "shell/basMain.h"
#include "shell/frmMMHelpers.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"

namespace vornex::shell {
using platform::MenuItem;
using platform::WindowHandle;
using namespace frmMMHelpers;

frmMM::frmMM(basMain& program, platform::Platform& platform) : program_(program), p_(platform) {
  platform::WindowSpec spec;
  spec.className = kClassName;
  spec.caption = kMainCaption;
  spec.visible = false;
  spec.onCloseRequest = [this] { Form_CloseRequest(); };
  spec.onActivate = [this] { Form_Activate(); };
  hwnd_ = p_.windows.createWindow(spec);

  platform::WindowSpec box;
  box.className = kTextBoxClass;
  // The text box is a child of the main window, so hwnd_ must be created first.
  box.parent = hwnd_;
  box.visible = false;
  box.onSetText = [this](const std::string& t) { txtUserName_Change(t); };
  txtUserName_ = p_.windows.createWindow(box);

  tmrEvent_ = p_.loop.createTimer("frmMM.tmrEvent", [this] { tmrEvent_Timer(); });
  tmrEvent_->setInterval(100);
  tmrTempClean_ = p_.loop.createTimer("frmMM.tmrTempClean", [this] { tmrTempClean_Timer(); });
  tmrTempClean_->setInterval(60000);
  BuildMenu();
}

frmMM::~frmMM() {
  *alive_ = false;
  tmrEvent_->setEnabled(false);
  tmrTempClean_->setEnabled(false);
  config_.reset();
  // After Form_Unload both windows are already destroyed; otherwise the destructor destroys them,
  // the child text box before its parent.
  if (!unloaded_) {
    if (p_.windows.exists(txtUserName_)) p_.windows.destroyWindow(txtUserName_);
    if (p_.windows.exists(hwnd_)) p_.windows.destroyWindow(hwnd_);
  }
}

// --- Tray icon and activation ------------------------------------------------------------------

void frmMM::Form_MouseMove(int mouseMessage) {
  AppState& s = program_.State();
  // Clicks during start-up or after unloading are ignored.
  if (s.starting || unloaded_) return;
  // Only a left or right button press counts; moves and releases return here.
  if (mouseMessage != platform::kLeftButtonDown && mouseMessage != platform::kRightButtonDown) return;
  program_.System().MouseClick();
  auto& password = program_.Password();
  if (password.IsLoaded()) password.BringToFront();
  // A local shared_ptr keeps the controller alive through BringToFront even if a handler run
  // meanwhile releases config_.
  if (std::shared_ptr<config::IConfigWindow> config = config_) {
    if (config->IsVisible()) {
      config->BringToFront();
      return;
    }
    // A controller whose window is hidden is released, so the next OpenConfiguration creates a new
    // one.
    ReleaseConfigWindow();
  }
  if (password.IsShown() || s.loginDialogOpen || s.busy) return;
  // The next tick sees trayClick and shows the menu.
  trayClick = true;
  StartEvent();
}

bool frmMM::InPumpingCall() const { return program_.State().vornModeRunning || pumpingCalls_ > 0; }

void frmMM::Form_CloseRequest() {
  if (unloading_) return;
  AppState& s = program_.State();
  // Closing now could pull objects from under the running call, so the request becomes
  // exitRequested; the tick's last branch then unloads through UnloadWhenIdle, provided no earlier
  // request flag is set.
  if (tickRunning_ || s.busy || InPumpingCall()) {
    s.exitRequested = true;
    StartEvent();
    return;
  }
  Unload();
}

void frmMM::UnloadWhenIdle() {
  if (InPumpingCall()) {
    // Tried again on the next tick.
    StartEvent();
    return;
  }
  Unload();
}

void frmMM::Form_Activate() {
  // Unless a tray click or an open is already pending, the next tick opens the configuration
  // window on its first page.
  if (unloaded_ || trayClick || configureRequested) return;
  configureRequested = true;
  StartEvent();
}

// --- Unload ------------------------------------------------------------------------------------

void frmMM::Unload() {
  // The flag is set before the calls so that a close request arriving while they run returns at
  // once.
  if (unloading_) return;
  unloading_ = true;
  Form_QueryUnload();
  Form_Unload();
}

void frmMM::Form_QueryUnload() { program_.ShutDown(); }

void frmMM::StartUpdater() {
  AppState& s = program_.State();
  std::string folder = p_.folders.programFolder();
  std::string updater = store::joinPath(folder, kUpdaterFile);
  // A folder "/opt/vornex" becomes "/opt/vornex/"; a folder already ending in '/' or empty stays
  // as it is.
  std::string folderWithSeparator = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // With version 1.2.3 and protection on the argument reads "Vornex,/opt/vornex/,1.2.3,True".
  std::string argument = "Vornex," + folderWithSeparator + "," + std::to_string(kVersionMajor) + "." +
                         std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + "," +
                         (s.passwordProtection ? "True" : "False");
  // The short-circuit skips startProgram when the file is missing; a missing file or a zero result
  // shows the message instead.
  bool started = p_.files.exists(updater) && p_.processes.startProgram(updater, {argument}) != 0;
  if (started) return;
  p_.dialogs.messageBox({kAppTitle,
                         folderWithSeparator + kUpdaterName + " missing.\n\nPlease re-start " + std::string(kAppTitle) +
                             " and visit " + s.vendorWebSite + ".",
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, 0});
}

void frmMM::Form_Unload() {
  AppState& s = program_.State();
  if (s.passwordProtection && s.platformClass < 2) program_.System().NormalProcess();
  // m_bInstall is set by the tick's update branch; the updater is started before the windows are
  // destroyed.
  if (m_bInstall) StartUpdater();
  tmrEvent_->setEnabled(false);
  tmrTempClean_->setEnabled(false);
  if (p_.windows.exists(txtUserName_)) p_.windows.destroyWindow(txtUserName_);
  if (p_.windows.exists(hwnd_)) p_.windows.destroyWindow(hwnd_);
  // Set only after both windows are gone, so the destructor does not destroy them again.
  unloaded_ = true;
  // The command line is trimmed and compared case-insensitively, so " Quit " counts; the exit code
  // is 52 only when the exit was also refused, otherwise 0.
  bool quit = text::iequals(text::trim(program_.CommandLine()), "quit");
  // The last window is gone: the process ends; a "quit" start tells whether its exit was refused.
  program_.End(quit && program_.ExitRefused() ? 52 : 0);
}

}  // namespace vornex::shell
