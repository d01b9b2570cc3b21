// The command channel: the configuration window's commands arrive as text set into the main
// window's hidden text box, run after the send has returned, and are answered the same way.
#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "shell/ReentryMark.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"
#include "shell/frmMMHelpers.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"

namespace vornex::shell {
using platform::MenuItem;
using platform::WindowHandle;
using namespace frmMMHelpers;

void frmMM::txtUserName_Change(const std::string& text) {
  std::optional<config::ChannelMessage> message = config::decodeChannelMessage(text);
  if (!message || unloaded_) return;
  WindowHandle sender = message->sender;
  // Only the program's own configuration window may give it commands.
  if (sender == 0 || p_.windows.processOf(sender) != p_.processes.currentProcessId()) {
    reportError("txtUserName_Change", kModule, "a command from a window of another program was ignored");
    return;
  }
  if (!config_) config_ = program_.ConfigWindows().Create();
  if (config_) config_->TargetHwnd(sender);
  // A message that comes before the last one was taken up adds its commands to the list.
  std::string commands = text::join(message->parts, std::string(1, config::kChannelSeparator));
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
      program_.Settings().toggleEnabled();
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
  std::vector<std::string> parts{ok ? "True" : "False"};
  parts.insert(parts.end(), handled.begin(), handled.end());
  p_.windows.sendText(config->TargetHwnd(), config::encodeChannelMessage(txtUserName_, parts));
}

void frmMM::CleanCommand(const std::string& fileName, bool tempFolder) {
  AppState& s = program_.State();
  if (!isPlainFileName(fileName)) {
    reportError("CleanCommand", kModule, "not a file name of the temp folder: " + fileName);
    return;
  }
  auto& cleaning = program_.Cleaning();
  auto content = p_.files.readFile(store::joinPath(p_.folders.tempFolder(), fileName), store::kMaxDocumentBytes);
  store::XmlDocPtr settings = content ? store::parseXml(*content) : nullptr;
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

}  // namespace vornex::shell
