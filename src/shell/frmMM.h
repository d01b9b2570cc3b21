#pragma once
// The hidden main window: it owns the tray menu, the event timer that serves one user request per
// tick, the one-minute timer for paused and scheduled cleaning, and the hidden text box through
// which the configuration window sends its commands. Its caption lets a later start find it.
#include <memory>
#include <string>
#include <vector>

#include "config/ChannelMessage.h"
#include "config/IConfigWindow.h"
#include "platform/ITray.h"
#include "platform/Platform.h"

namespace vornex::shell {

class basMain;

class frmMM {
 public:
  static constexpr const char* kClassName = "VornexMainWindow";
  static constexpr const char* kTextBoxClass = "VornexTextBox";
  // The character between the parts of a command-channel message.
  static constexpr char kChannelSeparator = config::kChannelSeparator;
  static constexpr const char* kHelpFile = "Vornex.chm";
  static constexpr const char* kUpdaterFile = "updater";
  // The updater as its missing-program message names it.
  static constexpr const char* kUpdaterName = "Updater.exe";
  static constexpr const char* kClosingBrowsers = "Closing Browsers, Please wait...";

  frmMM(basMain& program, platform::Platform& platform);
  ~frmMM();
  frmMM(const frmMM&) = delete;
  frmMM& operator=(const frmMM&) = delete;

  platform::WindowHandle hWnd() const { return hwnd_; }
  // The hidden text box that command-channel messages are sent to.
  platform::WindowHandle txtUserName() const { return txtUserName_; }
  platform::ITimer& tmrEvent() { return *tmrEvent_; }
  platform::ITimer& tmrTempClean() { return *tmrTempClean_; }
  // Starts the event timer (its next tick serves the requests).
  void StartEvent() { tmrEvent_->setEnabled(true); }

  // The idle-cleaning countdown: "0", or the ticks since a cleaning run paused.
  std::string tmrTempCleanTag = "0";
  // The number of the icon the window shows (the tray state).
  int iconNumber = 0;

  // Request flags, served by the next tick in this order.
  std::string m_sDisplayForm;  // open the configuration window on this page ("qdx" while channel commands run)
  bool configureRequested = false;
  bool m_bChangeTray = false;
  bool m_bCloseActiveForm = false;
  bool m_bInstall = false;
  bool killAll = false;
  bool trayClick = false;
  bool updateRequested = false;
  // The channel commands still to be processed.
  std::string m_sQdxCmd;

  // The configuration window's controller exists and its window is visible.
  bool isVisible() const;
  config::IConfigWindow* ConfigWindow() { return config_.get(); }
  void ReleaseConfigWindow() { config_.reset(); }
  // Unloads the configuration window itself (its controller stays until released).
  void UnloadConfigurationWindow();
  // Asks the tick to release the configuration window and waits until it is closed.
  void CloseConfigurationAndWait();
  // Sends "True" and text to the configuration window over the command channel.
  void Change_command(const std::string& text);
  // Opens the configuration window on a page command (empty: the first page) behind its guard.
  void OpenConfiguration(const std::string& page);
  // Rebuilds the tray menu before it is shown.
  void RefreshMenu();
  const platform::MenuItem& Menu() const { return menu_; }

  // Unloads the window: the shut-down sequence, then the unload handler. Once only.
  void Unload();
  bool Unloaded() const { return unloaded_; }

  // Handlers.
  // The tray icon's callback: the mouse message over the icon.
  void Form_MouseMove(int mouseMessage);
  // The window is asked to close. While a call that lets window messages run is under way the
  // request waits for the next tick, which unloads once that call has returned.
  void Form_CloseRequest();
  void Form_Activate();
  void MenuClick(const std::string& itemName);
  void tmrEvent_Timer();
  void tmrTempClean_Timer();
  void txtUserName_Change(const std::string& text);

  // The command channel's work after a message was taken; normally posted by txtUserName_Change.
  void ProcessCommands();
  // Asks the next tick to open the configuration window on this page.
  void RequestPage(const std::string& page);

 private:
  platform::MenuItem* Item(const std::string& name);
  void BuildMenu();
  void KillAllBrowsers();
  void TempFolderScheduleCheck(bool resumedTempRun);
  // One pass over the stored commands, answered at its end.
  void RunCommands();
  bool SaveCommand(const std::vector<std::string>& handledSoFar);
  void CleanCommand(const std::string& fileName, bool tempFolder);
  void SendAnswer(bool ok, const std::vector<std::string>& handled);
  void StartUpdater();
  void Form_QueryUnload();
  void Form_Unload();
  // A call that lets window messages run is under way (a tick, VornMode, a browser being closed, the
  // configuration window being shown): unloading now would pull objects from under it.
  bool InPumpingCall() const;
  // Unloads now, or asks the next tick to when a pumping call is under way.
  void UnloadWhenIdle();

  basMain& program_;
  platform::Platform& p_;
  platform::WindowHandle hwnd_ = 0;
  platform::WindowHandle txtUserName_ = 0;
  std::unique_ptr<platform::ITimer> tmrEvent_;
  std::unique_ptr<platform::ITimer> tmrTempClean_;
  // Shared so that a call into the controller outlives its release by a message handled meanwhile.
  std::shared_ptr<config::IConfigWindow> config_;
  platform::MenuItem menu_;
  std::vector<platform::WindowHandle> listedWindows_;  // the browser windows the menu lists
  // Work this window posts to the message loop runs only while the window object lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool tickRunning_ = false;
  bool refreshingMenu_ = false;
  bool processingCommands_ = false;
  // Channel messages stored since the commands were last taken up.
  int queuedMessages_ = 0;
  // Calls under way that let window messages run (outside VornMode's own mark).
  int pumpingCalls_ = 0;
  bool unloading_ = false;
  bool unloaded_ = false;
};

}  // namespace vornex::shell
