#include "shell/frmMM.h"

#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "shell/ReentryMark.h"
#include "shell/basMain.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"

namespace vornex::shell {
using platform::MenuItem;
using platform::WindowHandle;

namespace {

constexpr const char* kModule = "frmMM";

MenuItem item(const char* name, const char* caption, bool visible = true) {
  MenuItem m;
  m.name = name;
  m.caption = caption;
  m.visible = visible;
  return m;
}

// A plain decimal window handle; 0 for anything else.
WindowHandle handleOf(const std::string& s) {
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<WindowHandle>(std::stoll(s));
}

// A bare file name: no folder part, nothing that leads out of the folder it is taken from.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Counts a call that lets window messages run for as long as it lasts.
struct PumpingCall {
  explicit PumpingCall(int& n) : count(n) { ++count; }
  ~PumpingCall() { --count; }
  PumpingCall(const PumpingCall&) = delete;
  PumpingCall& operator=(const PumpingCall&) = delete;
  int& count;
};

}  // namespace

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
  if (!unloaded_) {
    if (p_.windows.exists(txtUserName_)) p_.windows.destroyWindow(txtUserName_);
    if (p_.windows.exists(hwnd_)) p_.windows.destroyWindow(hwnd_);
  }
}

// --- Menu --------------------------------------------------------------------------------------

void frmMM::BuildMenu() {
  menu_ = MenuItem{};
  menu_.name = "mnuTray";
  menu_.items = {item("mnuUpdateCheck", "&Update Now"),   item("mnuTrayAbout", "&About"),
                 item("mnuHelp", "&Help"),                item("mnuRequirePassword", "&Password Protect"),
                 item("mnuPopupControl", "&Ad Control"),  item("mnuCookieViewer", "&Cookie Control"),
                 item("mnuContentViewer", "&Offending Control", false),
                 item("mnuTrayExit", "E&xit"),            item("mnuEnabled", "&Disable"),
                 item("mnuActiveBrowsers", "0 Active Browser(s)"),
                 item("mnuRestore", "&Configure Ad Vornex"), item("mnuTrayClose", "&Close Menu")};
  MenuItem* browsers = Item("mnuActiveBrowsers");
  browsers->items = {item("mnuBrowsersSep1", "-"), item("mnuHideAll", "HIDE ALL"), item("mnuShowAll", "SHOW ALL"),
                     item("mnuBrowsersSep2", "-"), item("mnuKillAll", "KILL ALL!")};
  for (auto& m : browsers->items)
    if (m.caption != "-") m.enabled = false;
}

MenuItem* frmMM::Item(const std::string& name) {
  for (auto& m : menu_.items) {
    if (m.name == name) return &m;
    for (auto& s : m.items)
      if (s.name == name) return &s;
  }
  return nullptr;
}

void frmMM::RefreshMenu() {
  if (refreshingMenu_) return;
  refreshingMenu_ = true;
  AppState& s = program_.State();

  Item("mnuEnabled")->caption = std::string("&") + (s.enabled ? "Disable" : "Enable");
  MenuItem* password = Item("mnuRequirePassword");
  password->enabled = s.userName != "anyuser" && s.platformClass != 0 && s.enabled;
  password->checked = s.passwordProtection;
  program_.Save_Counters(false);
  Item("mnuContentViewer")->visible = false;
  if (!s.settingsRoot.rootWritable) {
    password->visible = false;
    if (s.protectedCommands[kMnuConfigure]) Item("mnuRestore")->visible = false;
    Item("mnuContentViewer")->visible = s.showContentControl;
    for (const char* n : {"mnuPopupControl", "mnuCookieViewer", "mnuTrayExit", "mnuEnabled", "mnuUpdateCheck"})
      Item(n)->visible = true;
  }

  // The active browsers.
  MenuItem* browsers = Item("mnuActiveBrowsers");
  auto& sub = browsers->items;
  sub.erase(std::remove_if(sub.begin(), sub.end(), [](const MenuItem& m) { return text::startsWith(m.name, "mnuConnections("); }),
            sub.end());
  listedWindows_.clear();
  std::string list = program_.Tracker() ? program_.Tracker()->ActiveBrowsers() : std::string();
  std::vector<MenuItem> windows;
  for (const std::string& key : text::split(list, ";")) {
    WindowHandle h = handleOf(text::trim(key));
    if (h == 0) continue;
    // A window that has gone since the tracker listed it is left out.
    if (program_.System().WindowClass(h).empty()) continue;
    MenuItem m;
    m.name = "mnuConnections(" + std::to_string(windows.size() + 1) + ")";
    m.tag = std::to_string(h);
    m.caption = std::string(p_.windows.isVisible(h) ? "Showing | " : "Hidden | ") + program_.System().WindowTitle(h);
    windows.push_back(std::move(m));
    listedWindows_.push_back(h);
  }
  sub.insert(sub.begin(), windows.begin(), windows.end());
  for (auto& m : sub)
    if (m.caption != "-" && !text::startsWith(m.name, "mnuConnections(")) m.enabled = !windows.empty();
  browsers->caption = std::to_string(windows.size()) + " Active Browser(s)";

  program_.AddTrayIcon(false);
  p_.tray.setMenu(hwnd_, menu_);
  refreshingMenu_ = false;

  if (s.firstRun) {
    s.firstRun = false;
    OpenConfiguration("");
  }
}

void frmMM::MenuClick(const std::string& name) {
  AppState& s = program_.State();
  auto& settings = program_.Settings();
  if (name == "mnuUpdateCheck") {
    if (settings.CheckAccess(kMnuUpdate, "Update Now")) {
      updateRequested = true;
      StartEvent();
    }
  } else if (name == "mnuTrayAbout") {
    WindowHandle about = program_.About().ShowAbout();
    if (about != 0) {
      program_.System().FromFront(about, "x");
      program_.System().FromFront(about, "s-2");
    }
  } else if (name == "mnuHelp") {
    program_.System().MouseClick();
    program_.System().run_program(store::JoinPath(p_.folders.programFolder(), kHelpFile));
  } else if (name == "mnuRequirePassword") {
    if (s.passwordProtection && !settings.AskPassword("access Password Protect")) return;
    RequestPage("cmdpasswordcontrol");
  } else if (name == "mnuPopupControl") {
    if (settings.CheckAccess(kMnuAdControl, "Ad Control")) RequestPage("cmdadcontrol");
  } else if (name == "mnuCookieViewer") {
    if (settings.CheckAccess(kMnuCookieControl, "Cookie Control")) RequestPage("cmdcookiecontrol");
  } else if (name == "mnuContentViewer") {
    if (settings.ToggleContentFilter()) RequestPage("cmdoffendingwords");
  } else if (name == "mnuTrayExit") {
    if (settings.CheckAccess(kMnuExit, "Exit")) {
      s.exitRequested = true;
      StartEvent();
    }
  } else if (name == "mnuEnabled") {
    settings.ToggleEnabled();
  } else if (name == "mnuRestore") {
    configureRequested = true;
    StartEvent();
  } else if (name == "mnuTrayClose") {
    p_.loop.pumpPending();
  } else if (name == "mnuHideAll" || name == "mnuShowAll") {
    for (WindowHandle h : listedWindows_) program_.System().FromFront(h, name == "mnuHideAll" ? "h" : "s");
  } else if (name == "mnuKillAll") {
    killAll = true;
    StartEvent();
  } else if (MenuItem* m = Item(name); m && text::startsWith(name, "mnuConnections(")) {
    program_.System().FromFront(handleOf(m->tag), "s0");
  }
}

void frmMM::RequestPage(const std::string& page) {
  m_sDisplayForm = page;
  StartEvent();
}

// --- Configuration window ----------------------------------------------------------------------

bool frmMM::isVisible() const { return config_ && config_->IsVisible(); }

void frmMM::UnloadConfigurationWindow() {
  if (std::shared_ptr<config::IConfigWindow> config = config_) config->Unload();
}

void frmMM::CloseConfigurationAndWait() {
  m_bCloseActiveForm = true;
  StartEvent();
  // The tick that releases it cannot come while this runs inside a tick: after a few seconds the
  // window is released here instead of waiting for ever.
  // Another request may be served first and leave the timer stopped: it is started again on every
  // round (only when stopped, since starting a running timer would put its tick off again).
  for (int i = 0; i < 300 && isVisible(); ++i) {
    if (!tmrEvent_->enabled()) StartEvent();
    p_.loop.sleepPumping(10);
  }
  if (isVisible()) {
    m_bCloseActiveForm = false;
    ReleaseConfigWindow();
  }
}

void frmMM::Change_command(const std::string& text) {
  std::shared_ptr<config::IConfigWindow> config = config_;
  if (!config) return;
  std::string message = std::to_string(txtUserName_) + kChannelSeparator + "True" + kChannelSeparator + text;
  p_.windows.sendText(config->TargetHwnd(), message);
}

void frmMM::OpenConfiguration(const std::string& page) {
  AppState& s = program_.State();
  s.passwordGiven = false;
  store::clsXMLdom* options = program_.Documents().GetXMLDoc("options");
  if (options && options->value("home_page_lock") != "-1") options->value("home_page", program_.StartPage());
  // This desktop shows no busy cursor for the moment it takes.
  if (!program_.Settings().CheckAccess(kMnuConfigure, "Configure Ad Vornex")) return;
  s.passwordGiven = true;
  if (!config_) {
    s.passwordGiven = false;
    config_ = program_.ConfigWindows().Create();
  }
  if (std::shared_ptr<config::IConfigWindow> config = config_) {
    PumpingCall showing(pumpingCalls_);
    config->Show(page);
  }
  program_.VornMode();
}

// --- Tray icon and activation ------------------------------------------------------------------

void frmMM::Form_MouseMove(int mouseMessage) {
  AppState& s = program_.State();
  if (s.starting || unloaded_) return;
  if (mouseMessage != platform::kLeftButtonDown && mouseMessage != platform::kRightButtonDown) return;
  program_.System().MouseClick();
  auto& password = program_.Password();
  if (password.IsLoaded()) password.BringToFront();
  if (std::shared_ptr<config::IConfigWindow> config = config_) {
    if (config->IsVisible()) {
      config->BringToFront();
      return;
    }
    ReleaseConfigWindow();
  }
  if (password.IsShown() || s.loginDialogOpen || s.busy) return;
  trayClick = true;
  StartEvent();
}

bool frmMM::InPumpingCall() const { return program_.State().vornModeRunning || pumpingCalls_ > 0; }

void frmMM::Form_CloseRequest() {
  if (unloading_) return;
  AppState& s = program_.State();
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
  if (unloaded_ || trayClick || configureRequested) return;
  configureRequested = true;
  StartEvent();
}

// --- Event timer -------------------------------------------------------------------------------

void frmMM::tmrEvent_Timer() {
  if (tickRunning_ || unloaded_) return;
  tickRunning_ = true;
  tmrEvent_->setEnabled(false);
  AppState& s = program_.State();
  auto& sys = program_.System();
  sys.MouseClick();

  // Channel commands mark their run with "qdx": that is no page to open.
  bool pageRequested = !m_sDisplayForm.empty() && m_sDisplayForm != "qdx";
  if (pageRequested || configureRequested) {
    std::string page = pageRequested ? m_sDisplayForm : std::string();
    if (pageRequested) m_sDisplayForm.clear();
    configureRequested = false;
    OpenConfiguration(page);
  } else if (m_bChangeTray) {
    m_bChangeTray = false;
    tmrEvent_->setInterval(100);
    program_.AddTrayIcon(false);
  } else if (m_bCloseActiveForm) {
    m_bCloseActiveForm = false;
    ReleaseConfigWindow();
  } else if (m_bInstall) {
    UnloadWhenIdle();
  } else if (killAll) {
    killAll = false;
    KillAllBrowsers();
  } else if (tmrEvent_->interval() != 50 && !s.exitRequested) {
    if (trayClick) {
      RefreshMenu();
      if (s.platformClass == 2) p_.windows.setForeground(hwnd_);
      p_.tray.showMenu(hwnd_, [this](const std::string& picked) { MenuClick(picked); });
      // The menu's own loop lets the queued messages run while the click is still pending.
      p_.loop.pumpPending();
      trayClick = false;
    } else if (updateRequested) {
      updateRequested = false;
      m_bInstall = true;
      UnloadWhenIdle();
    } else if (s.pendingCommandLine.empty()) {
      program_.VornMode();
    } else {
      // The busy flag holds for this VornMode only; it must not stay set after it.
      bool wasBusy = s.busy;
      s.busy = true;
      program_.VornMode();
      s.busy = wasBusy;
      s.pendingCommandLine.clear();
      s.lastClickTime = p_.clock.now();
      s.firstRun = true;
      RefreshMenu();
    }
  } else {
    tmrEvent_->setInterval(100);
    UnloadWhenIdle();
  }

  sys.MouseClick();
  program_.FreeComLibraries();
  p_.loop.pumpPending();
  tickRunning_ = false;
}

void frmMM::KillAllBrowsers() {
  program_.System().MouseClick();
  auto& notifier = program_.Notifier();
  notifier.BeginProgress(kClosingBrowsers);
  notifier.SetCounterRefresh(false);
  std::vector<WindowHandle> windows = listedWindows_;
  for (WindowHandle h : windows) {
    std::shared_ptr<browser::IBrowserTracker> tracker = program_.TrackerShare();
    if (!tracker) break;
    PumpingCall closing(pumpingCalls_);
    tracker->CloseBrowser(std::to_string(h));
  }
  if (notifier.StatusText() == kClosingBrowsers) notifier.SetCounterRefresh(notifier.IsClosing());
}

// --- Cleaning timer ----------------------------------------------------------------------------

void frmMM::tmrTempClean_Timer() {
  AppState& s = program_.State();
  tmrTempClean_->setInterval(60000);
  if (!s.enabled) return;
  tmrTempClean_->setEnabled(false);
  std::int32_t n = text::toInt32Or0(tmrTempCleanTag);
  if (n > 0) {
    tmrTempCleanTag = std::to_string(n + 1);
    if (n + 1 > 6) {
      s.pauseRequest = false;
      tmrTempCleanTag = "0";
      std::string resume = s.resumeItemText;
      program_.Notifier().ShowStatus(resume);
      s.resumeItemText.clear();
      bool resumedTempRun = false;
      if (text::contains(resume, "cookies")) {
        bool crunchBefore = s.crunchCookies;
        bool askBefore = s.askWhatToDo;
        s.busy = true;
        s.crunchCookies = true;
        s.askWhatToDo = false;
        program_.Cleaning().CleanCookies(false);
        s.busy = false;
        s.askWhatToDo = askBefore;
        bool pausedAgain = s.pauseRequest || text::toInt32Or0(tmrTempCleanTag) > 0;
        if (pausedAgain) s.crunchCookies = crunchBefore;
      } else if (text::contains(resume, "Temp Folder")) {
        resumedTempRun = true;
      } else {
        program_.Cleaning().CleanCheckedOptions(nullptr);
      }
      TempFolderScheduleCheck(resumedTempRun);
    }
  } else {
    TempFolderScheduleCheck(false);
  }
  tmrTempClean_->setInterval(60000);
  if (text::toInt32Or0(tmrTempCleanTag) > 0 || s.tempFolderCleaning) tmrTempClean_->setEnabled(true);
}

void frmMM::TempFolderScheduleCheck(bool resumedTempRun) {
  AppState& s = program_.State();
  if (!s.tempFolderCleaning) return;
  store::clsXMLdom* options = program_.Documents().GetXMLDoc("options");
  if (!options) return;
  DateTime now = p_.clock.now();
  std::int64_t interval = s.tempFolderIntervalMinutes;
  auto last = DateTime::parse(text::trim(options->value("lastcleantemp")));
  DateTime lastClean = last ? *last : now.addMinutes(-2 * interval);
  if (lastClean.addMinutes(interval) < now) program_.Cleaning().CleanTempFolder(nullptr, resumedTempRun);
}

// --- Command channel ---------------------------------------------------------------------------

void frmMM::txtUserName_Change(const std::string& text) {
  std::size_t at = text.find(kChannelSeparator);
  if (at == std::string::npos || unloaded_) return;
  WindowHandle sender = handleOf(text.substr(0, at));
  // Only the program's own configuration window may give it commands.
  if (sender == 0 || p_.windows.processOf(sender) != p_.processes.currentProcessId()) {
    reportError("txtUserName_Change", kModule, "a command from a window of another program was ignored");
    return;
  }
  if (!config_) config_ = program_.ConfigWindows().Create();
  if (config_) config_->TargetHwnd(sender);
  // A message that comes before the last one was taken up adds its commands to the list.
  std::string commands = text.substr(at + 1);
  m_sQdxCmd = m_sQdxCmd.empty() ? commands : m_sQdxCmd + "," + commands;
  ++queuedMessages_;
  p_.windows.setCaption(txtUserName_, "");
  // The sender is answered at once; the commands run after its send has returned.
  p_.loop.post([this, alive = alive_] {
    if (*alive) ProcessCommands();
  });
}

void frmMM::ProcessCommands() {
  // A run further up the stack takes up what arrived meanwhile; one that has nothing left to take
  // up (an earlier run took its commands with another message's) sends no answer of its own.
  if (unloaded_ || processingCommands_ || queuedMessages_ == 0) return;
  ReentryMark running(processingCommands_);
  AppState& s = program_.State();
  m_sDisplayForm = "qdx";
  while (queuedMessages_ > 0 && !unloaded_) {
    queuedMessages_ = 0;
    RunCommands();
  }
  // A page asked for meanwhile stays asked for.
  if (m_sDisplayForm == "qdx") m_sDisplayForm.clear();
  if (s.showNotifier && !s.busy && !s.enabled) program_.Notifier().IsVisisble(false);
}

void frmMM::RunCommands() {
  AppState& s = program_.State();
  bool ok = true;
  std::vector<std::string> handled;
  while (!m_sQdxCmd.empty() && !unloaded_) {
    std::size_t comma = m_sQdxCmd.find(',');
    std::string command = m_sQdxCmd.substr(0, comma);
    m_sQdxCmd = comma == std::string::npos ? std::string() : m_sQdxCmd.substr(comma + 1);
    // Every message stored so far is taken up by this pass.
    if (m_sQdxCmd.empty()) queuedMessages_ = 0;
    std::size_t star = command.find('*');
    std::string name = text::trim(command.substr(0, star));
    std::string argument = star == std::string::npos ? std::string() : command.substr(star + 1);

    if (name == "save") {
      if (!SaveCommand(handled)) ok = false;
    } else if (name == "unload") {
      ReleaseConfigWindow();
      StartEvent();
    } else if (name == "cleantemp" || name == "clean") {
      CleanCommand(argument, name == "cleantemp");
    } else if (name == "enable") {
      program_.Settings().ToggleEnabled();
      program_.AddTrayIcon(false);
      name += std::string(",") + (s.enabled ? "True" : "False");
    } else if (name == "exit") {
      MenuClick("mnuTrayExit");
    } else if (name == "about") {
      MenuClick("mnuTrayAbout");
    } else if (name == "help") {
      MenuClick("mnuHelp");
    } else if (name == "update") {
      MenuClick("mnuUpdateCheck");
    } else if (name == "reset") {
      program_.ResetToDefaults();
    } else if (name != "show" && name != "export" && name != "import") {
      reportError("ProcessCommands", kModule, "unknown command " + name);
      continue;
    }
    handled.push_back(name);
  }
  if (config_ && !unloaded_) SendAnswer(ok, handled);
}

void frmMM::SendAnswer(bool ok, const std::vector<std::string>& handled) {
  std::shared_ptr<config::IConfigWindow> config = config_;
  if (!config) return;
  std::string answer = std::to_string(txtUserName_) + kChannelSeparator + (ok ? "True" : "False");
  for (const auto& h : handled) answer += kChannelSeparator + h;
  p_.windows.sendText(config->TargetHwnd(), answer);
}

void frmMM::CleanCommand(const std::string& fileName, bool tempFolder) {
  AppState& s = program_.State();
  if (!isPlainFileName(fileName)) {
    reportError("CleanCommand", kModule, "not a file name of the temp folder: " + fileName);
    return;
  }
  auto& cleaning = program_.Cleaning();
  auto content = p_.files.readFile(store::JoinPath(p_.folders.tempFolder(), fileName), store::kMaxDocumentBytes);
  store::XmlDocPtr settings = content ? store::ParseXml(*content) : nullptr;
  if (!settings) {
    reportError("CleanCommand", kModule, "the settings file can't be read: " + fileName);
  } else if (tempFolder) {
    cleaning.CleanTempFolder(settings.get(), false);
  } else {
    bool askBefore = s.askWhatToDo;
    s.askWhatToDo = false;
    cleaning.CleanCheckedOptions(settings.get());
    s.askWhatToDo = askBefore;
  }
  cleaning.DeleteTempFile(fileName);
}

bool frmMM::SaveCommand(const std::vector<std::string>& handledSoFar) {
  AppState& s = program_.State();
  auto& settings = program_.Settings();
  bool enabledBefore = s.enabled;
  bool crunchBefore = s.crunchCookies;
  s.settingsSaving = true;

  bool ok = settings.ApplyAll(true, "", false);
  if (!ok) {
    program_.Documents().OpenAll(false);
    s.settingsSaving = false;
  } else {
    settings.SaveSettings("", true);
    if (s.cookieListChanged && crunchBefore) program_.Cleaning().CleanCookies(false);
    s.settingsSaving = false;
  }

  settings.ApplyAll(false, "", false);

  s.settingsSaving = true;
  s.enabled = enabledBefore;
  program_.AddTrayIcon(false);

  if (s.crunchCookies && !crunchBefore) {
    bool askBefore = s.askWhatToDo;
    s.askWhatToDo = false;
    program_.Cleaning().CleanCookies(true);
    s.askWhatToDo = askBefore;
    if (store::clsXMLrecordset* rs = program_.rsCookieControl()) rs->Update();
  }
  if (config_) SendAnswer(true, handledSoFar);
  s.settingsSaving = false;
  return ok;
}

// --- Unload ------------------------------------------------------------------------------------

void frmMM::Unload() {
  if (unloading_) return;
  unloading_ = true;
  Form_QueryUnload();
  Form_Unload();
}

void frmMM::Form_QueryUnload() { program_.ShutDown(); }

void frmMM::StartUpdater() {
  AppState& s = program_.State();
  std::string folder = p_.folders.programFolder();
  std::string updater = store::JoinPath(folder, kUpdaterFile);
  std::string folderWithSeparator = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string argument = "Vornex," + folderWithSeparator + "," + std::to_string(kVersionMajor) + "." +
                         std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + "," +
                         (s.passwordProtection ? "True" : "False");
  bool started = p_.files.exists(updater) && p_.processes.startProgram(updater, {argument}) != 0;
  if (started) return;
  p_.dialogs.messageBox({kAppTitle,
                         folderWithSeparator + kUpdaterName + " missing.\n\nPlease re-start " + std::string(kAppTitle) + " and visit " +
                             s.vendorWebSite + ".",
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, 0});
}

void frmMM::Form_Unload() {
  AppState& s = program_.State();
  if (s.passwordProtection && s.platformClass < 2) program_.System().NormalProcess();
  if (m_bInstall) StartUpdater();
  tmrEvent_->setEnabled(false);
  tmrTempClean_->setEnabled(false);
  if (p_.windows.exists(txtUserName_)) p_.windows.destroyWindow(txtUserName_);
  if (p_.windows.exists(hwnd_)) p_.windows.destroyWindow(hwnd_);
  unloaded_ = true;
  bool quit = text::iequals(text::trim(program_.CommandLine()), "quit");
  // The last window is gone: the process ends; a "quit" start tells whether its exit was refused.
  program_.End(quit && program_.ExitRefused() ? 52 : 0);
}

}  // namespace vornex::shell
