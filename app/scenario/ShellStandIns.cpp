#include "scenario/ShellStandIns.h"

#include <cmath>

#include "common/Text.h"
#include "shell/frmMM.h"
#include "store/XmlDoc.h"

namespace vornex::scenario {
using platform::WindowHandle;
using sim::Transcript;

namespace {

std::string yes(bool b) { return b ? "true" : "false"; }

bool isTrue(const std::string& v) {
  std::string t = text::trim(v);
  return t == "-1" || text::iequals(t, "True");
}

std::string which(const xmlDoc* settings) { return settings ? "the page's settings" : "options"; }

}  // namespace

// --- Tracker -----------------------------------------------------------------------------------

std::unique_ptr<browser::IBrowserTracker> ShellStandIns::TrackerFactory::Create() {
  s.say("tracker", "created");
  auto t = std::make_unique<StandInTracker>(s);
  return t;
}

StandInTracker::StandInTracker(ShellStandIns& s) : s_(s) {}
StandInTracker::~StandInTracker() { s_.say("tracker", "dropped"); }

bool StandInTracker::initialize() {
  bool ok = !s_.trackers.failNext;
  s_.trackers.failNext = false;
  s_.say("tracker", "initialize -> " + yes(ok));
  return ok;
}

void StandInTracker::Start() { s_.say("tracker", "Start"); }

std::string StandInTracker::ActiveBrowsers() const {
  auto& w = s_.desk.windows();
  std::string list;
  for (WindowHandle h : w.topLevel()) {
    const auto* win = w.find(h);
    if (win && text::iequals(win->spec.className, "IEFrame")) list += (list.empty() ? ";" : "") + std::to_string(h) + ";";
  }
  return list;
}

void StandInTracker::CloseBrowser(const std::string& key) {
  s_.say("tracker", "CloseBrowser " + key);
  if (s_.program) ++s_.program->State().cleanedItems;
  s_.platform().windows.postClose(static_cast<WindowHandle>(text::toInt32Or0(key)));
}

// --- Cleaning ----------------------------------------------------------------------------------

bool StandInCleaning::pauses(const std::string& resumeText) {
  if (!pauseNext || !s_.program) return false;
  pauseNext = false;
  auto& state = s_.program->State();
  state.resumeItemText = resumeText;
  if (shell::frmMM* frm = s_.program->MainWindow()) {
    frm->tmrTempCleanTag = "1";
    frm->tmrTempClean().setEnabled(true);
  }
  s_.say("cleaning", "paused: the user is active");
  return true;
}

void StandInCleaning::CleanCookies(bool quiet) {
  s_.say("cleaning", "CleanCookies(" + yes(quiet) + ")");
  pauses("Cleaning cookies...");
}

void StandInCleaning::CleanCheckedOptions(const xmlDoc* settings) {
  s_.say("cleaning", "CleanCheckedOptions(" + which(settings) + ")");
  pauses("Cleaning Internet activity from system...");
}

void StandInCleaning::CleanTempFolder(const xmlDoc* settings, bool noActivityPause) {
  s_.say("cleaning", "CleanTempFolder(" + which(settings) + ", " + yes(noActivityPause) + ")");
  if (pauses("Cleaning Temp Folder, please wait...") || !s_.program) return;
  // A completed run stamps its time.
  if (store::clsXMLdom* options = s_.program->Documents().GetXMLDoc("options"))
    options->value("lastcleantemp", s_.desk.clock().now().toGeneralText());
  if (shell::frmMM* frm = s_.program->MainWindow()) frm->tmrTempCleanTag = "0";
  s_.say("cleaning", "temp folder cleaned");
}

void StandInCleaning::DeleteTempFile(const std::string& name) {
  s_.say("cleaning", "DeleteTempFile(" + Transcript::quote(name) + ")");
}

// --- Configuration and about windows -----------------------------------------------------------

StandInConfigWindow::StandInConfigWindow(ShellStandIns& s) : s_(s) { s_.say("config", "controller created"); }

StandInConfigWindow::~StandInConfigWindow() {
  Unload();
  s_.say("config", "controller released");
}

void StandInConfigWindow::Show(const std::string& page) {
  auto& w = s_.platform().windows;
  if (!window_ || !w.exists(window_)) {
    platform::WindowSpec spec;
    spec.className = "VornexConfigWindow";
    spec.caption = "Ad Vornex Configuration";
    spec.visible = true;
    window_ = w.createWindow(spec);
    platform::WindowSpec box;
    box.className = shell::frmMM::kTextBoxClass;
    box.parent = window_;
    textBox_ = w.createWindow(box);
  }
  w.show(window_, platform::ShowCommand::ShowNormal);
  s_.say("config", "page " + Transcript::quote(page.empty() ? "cmdstats" : page));
}

bool StandInConfigWindow::IsVisible() const {
  auto& w = s_.platform().windows;
  return window_ && w.exists(window_) && w.isVisible(window_);
}

void StandInConfigWindow::BringToFront() { s_.say("config", "brought to the front"); }

void StandInConfigWindow::Unload() {
  auto& w = s_.platform().windows;
  if (window_ && w.exists(window_)) w.destroyWindow(window_);
  window_ = textBox_ = 0;
}

WindowHandle StandInAbout::ShowAbout() {
  auto& w = s_.platform().windows;
  if (!window_ || !w.exists(window_)) {
    platform::WindowSpec spec;
    spec.className = "VornexAboutWindow";
    spec.caption = "About Ad Vornex";
    spec.visible = true;
    window_ = w.createWindow(spec);
  }
  s_.say("about", "shown");
  return window_;
}

void StandInAbout::Unload() {
  auto& w = s_.platform().windows;
  if (window_ && w.exists(window_)) w.destroyWindow(window_);
  window_ = 0;
}

// --- Settings application ----------------------------------------------------------------------

bool StandInSettings::ApplyAll(bool applyNow, const std::string& name, bool save) {
  s_.say("settings", "ApplyAll(" + yes(applyNow) + ", " + Transcript::quote(name) + ", " + yes(save) + ")");
  return apply(applyNow, name, save);
}

bool StandInSettings::apply(bool applyNow, const std::string& name, bool save) {
  if (!s_.program) return true;
  if (applyNow && refuseNext) {
    refuseNext = false;
    s_.say("settings", "a guarded change was refused");
    return false;
  }
  auto& col = s_.program->Documents();
  for (const auto& [docName, doc] : col.cXML()) {
    if (docName == "stats" || (!name.empty() && name != docName)) continue;
    if (xmlNode* root = xmlDocGetRootElement(doc)) applyDocument(docName, root);
    if (save) col.GetXMLDoc(docName)->Save();
    // Applying the protection settings leaves the cleaning timer running exactly when temp-folder
    // cleaning is on; a named `options` stands for the whole walk here.
    if (docName == "passwordcontrol" || name == "options")
      if (shell::frmMM* frm = s_.program->MainWindow(); frm && !frm->Unloaded())
        frm->tmrTempClean().setEnabled(s_.program->State().tempFolderCleaning);
  }
  return true;
}

void StandInSettings::applyDocument(const std::string& document, xmlNode* node) {
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (store::FirstElementChild(c)) applyDocument(document, c);
    else applySetting(document, store::NodeName(c), store::NodeText(c));
  }
}

void StandInSettings::applySetting(const std::string& document, const std::string& key, const std::string& value) {
  auto& st = s_.program->State();
  bool on = isTrue(value);
  if (document == "options") {
    if (key == "show_in_tray") {
      bool changed = st.showInTray != on;
      st.showInTray = on;
      if (st.starting) st.enabled = st.adControlActive = true;
      if (changed || st.starting) s_.program->AddTrayIcon(true);
    } else if (key == "show_ad_notifier") st.showNotifier = on;
    else if (key == "show_cleaning_notifier") st.showCleaning = on;
    else if (key == "zero_counters") st.zeroCounters = on;
    else if (key == "play_sound") st.playSound = on;
    else if (key == "show_content_control") st.showContentControl = on;
    else if (key == "power_block") st.powerBlock = on;
    else if (key == "ask_what_to_do") st.askWhatToDo = on;
    else if (key == "enable_tempfolder_cleaning") st.tempFolderCleaning = on;
    else if (key == "tempfolder_interval")
      st.tempFolderIntervalMinutes = static_cast<std::int32_t>(std::lround(text::leadingNumber(value) * 60));
  } else if (document == "configure") {
    if (key == "enabled") {
      st.enabled = on;
      if (!st.busy) s_.program->VornMode();
    } else if (key == "crunch_cookies") st.crunchCookies = on;
    else if (key == "block_offending_content") st.blockOffendingContent = on;
    else
      for (auto& a : st.annoyances)
        if (shell::basMain::CounterTag(a.label) == key) a.enabled = on;
  } else if (document == "passwordcontrol") {
    if (key == "pcenable") st.passwordProtection = on;
    else if (key == state::kOffendingWordsKey) st.protectedCommands[state::kMnuOffending] = on;
    for (int i = 0; i < state::kProtectedCommandCount; ++i)
      if (key == state::kProtectedCommandKeys[i]) st.protectedCommands[static_cast<std::size_t>(i)] = on;
  }
}

void StandInSettings::SaveSettings(const std::string& name, bool save) {
  s_.say("settings", "SaveSettings(" + Transcript::quote(name) + ", " + yes(save) + ")");
  apply(true, name, save);
  if (!s_.program) return;
  auto& st = s_.program->State();
  if (st.busy) return;
  if (!st.showNotifier && s_.notifier) s_.notifier->CloseNotifier();
  st.appliedModeLabel.clear();
  s_.program->VornMode();
}

bool StandInSettings::CheckAccess(int index, const std::string& title) {
  if (!s_.program) return true;
  auto& st = s_.program->State();
  if (!st.passwordProtection || index < 0 || index >= state::kProtectedCommandCount ||
      !st.protectedCommands[static_cast<std::size_t>(index)])
    return true;
  return AskPassword("access " + title);
}

bool StandInSettings::AskPassword(const std::string& text) {
  if (!s_.program) return false;
  auto& st = s_.program->State();
  if (st.passwordGiven) return true;
  if (st.loginDialogOpen) return false;
  st.loginDialogOpen = true;
  std::string reason = text::replaceAll(text, "&", "");
  auto answer = s_.platform().dialogs.messageBox({"Password Protect - Ad Vornex", "Password Required to " + reason,
                                                  platform::MsgButtons::OKCancel, platform::MsgIcon::None, 1});
  st.loginDialogOpen = false;
  st.passwordGiven = answer == platform::MsgAnswer::OK;
  s_.say("settings", "password " + std::string(st.passwordGiven ? "given" : "refused"));
  return st.passwordGiven;
}

bool StandInSettings::CheckPassword() {
  if (!s_.program || !s_.program->State().passwordProtection) return true;
  return AskPassword("");
}

bool StandInSettings::ToggleEnabled() {
  s_.say("settings", "Enable/Disable");
  if (!s_.program) return false;
  auto& st = s_.program->State();
  if (!st.ie6OrLater) {
    s_.platform().dialogs.messageBox({state::kAppTitle,
                                      "Internet Explorer 6 or higher is required and will also protect your pc. \n"
                                      "Please click on the Windows Update to install.",
                                      platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 0});
    return false;
  }
  if (!CheckAccess(state::kMnuDisable, "Enable/Disable")) return false;
  st.appliedModeLabel.clear();
  st.enabled = !st.enabled;
  st.adControlActive = st.enabled;
  if (store::clsXMLdom* configure = s_.program->Documents().GetXMLDoc("configure"))
    configure->value("enabled", st.enabled ? "-1" : "0");
  shell::frmMM* frm = s_.program->MainWindow();
  if (frm && !frm->isVisible()) frm->StartEvent();
  return true;
}

bool StandInSettings::ToggleContentFilter() {
  s_.say("settings", "Offending Content Control");
  if (!s_.program || !CheckAccess(state::kMnuOffending, "Offending Content Control")) return false;
  auto& st = s_.program->State();
  st.blockOffendingContent = !st.blockOffendingContent;
  if (shell::frmMM* frm = s_.program->MainWindow())
    frm->Change_command(std::string("cc,") + (st.showContentControl ? "True" : "False"));
  return true;
}

}  // namespace vornex::scenario
