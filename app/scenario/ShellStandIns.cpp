#include "scenario/ShellStandIns.h"

#include <cmath>

#include "common/Text.h"
#include "shell/frmMM.h"
#include "state/DownloadExtensions.h"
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

StandInTracker::StandInTracker(ShellStandIns& s)
    : s_(s), inner_(s.program ? s.program->BrowserTrackers().Create() : nullptr) {
  s_.tracker = this;
}

StandInTracker::~StandInTracker() {
  if (s_.tracker == this) s_.tracker = nullptr;
  inner_.reset();
  s_.say("tracker", "dropped");
}

browser::clsIEcollection* StandInTracker::Collection() { return dynamic_cast<browser::clsIEcollection*>(inner_.get()); }

bool StandInTracker::initialize() {
  bool ok = !s_.trackers.failNext && inner_ && inner_->initialize();
  s_.trackers.failNext = false;
  s_.say("tracker", "initialize -> " + yes(ok));
  return ok;
}

void StandInTracker::Start() {
  s_.say("tracker", "Start");
  if (inner_) inner_->Start();
}

std::string StandInTracker::ActiveBrowsers() const { return inner_ ? inner_->ActiveBrowsers() : std::string(); }

void StandInTracker::CloseBrowser(const std::string& key) {
  s_.say("tracker", "CloseBrowser " + key);
  if (inner_) inner_->CloseBrowser(key);
}

// --- Browser-side password dialog -------------------------------------------------------------

std::unique_ptr<password::ILoginDialog> StandInLoginDialogs::Create(std::function<void(bool)> closedDown) {
  return std::make_unique<StandInLoginDialog>(s_, std::move(closedDown));
}

StandInLoginDialog::StandInLoginDialog(ShellStandIns& s, std::function<void(bool)> closedDown)
    : s_(s), closedDown_(std::move(closedDown)) {}

StandInLoginDialog::~StandInLoginDialog() {
  if (s_.loginDialog == this) s_.loginDialog = nullptr;
}

void StandInLoginDialog::Show() {
  shown_ = true;
  s_.loginDialog = this;
  s_.say("login", "shown, reason " + Transcript::quote(m_sMenu) + ", address " + Transcript::quote(m_vURL));
}

void StandInLoginDialog::Focus() { s_.say("login", "focused"); }

void StandInLoginDialog::Unload() {
  if (!shown_) return;
  shown_ = false;
  if (s_.loginDialog == this) s_.loginDialog = nullptr;
  s_.say("login", "unloaded");
}

void StandInLoginDialog::Answer(bool ok) {
  s_.say("login", ok ? "answered OK" : "cancelled");
  if (ok && s_.program) {
    auto& st = s_.program->State();
    const DateTime now = s_.platform().clock.now();
    st.loginTime = now;
    st.lastClickTime = now;
  }
  auto closedDown = closedDown_;
  if (closedDown) closedDown(ok);
}

// --- Notifier ----------------------------------------------------------------------------------

void StandInNotifier::RefreshNotifier() { s_.say("notifier", "refresh"); }

void StandInNotifier::IsVisisble(bool show) {
  if (!show) {
    CloseNotifier();
    return;
  }
  if (!shown_) s_.say("notifier", "shown");
  loaded_ = shown_ = true;
}

void StandInNotifier::CloseNotifier() {
  if (!shown_) return;
  s_.say("notifier", "closed");
  loaded_ = shown_ = counterRefresh_ = false;
}

void StandInNotifier::BeginProgress(const std::string& message) {
  status_ = message.empty() ? "Cleaning Internet activity from system..." : message;
  s_.say("notifier", "progress " + Transcript::quote(status_));
  loaded_ = shown_ = counterRefresh_ = true;
}

void StandInNotifier::ShowStatus(const std::string& text) {
  status_ = text;
  s_.say("notifier", "status " + Transcript::quote(text));
}

void StandInNotifier::SetCounterRefresh(bool running) {
  if (running != counterRefresh_) s_.say("notifier", std::string("counter refresh ") + (running ? "on" : "off"));
  counterRefresh_ = running;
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

void StandInCleaning::CleanHistory() { s_.say("cleaning", "CleanHistory"); }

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
    else if (key == "home_page") st.homePage = value;
    else if (key == "home_page_lock") st.homePageLock = on;
    else if (key == "history_links") st.historyLinks = on;
    else if (key == "smart_allow") st.smartAllow = on;
    else if (key == "disable_script_errors") st.scriptDebuggerWanted = on ? "yes" : "no";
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
    const std::int32_t n = text::toInt32Or0(value);
    if (key == "pcenable") st.passwordProtection = on;
    else if (key == state::kOffendingWordsKey) st.protectedCommands[state::kMnuOffending] = on;
    else if (key == "exp_internet") st.expInternet = on;
    else if (key == "exp_windows") st.expWindows = on;
    else if (key == "exp_inactivity") st.expInactivity = on;
    else if (key == "exp_inactivity_minutes") st.expInactivityMinutes = n;
    else if (key == "exp_when") st.expWhen = n;
    else if (key == "exp_every_minutes") st.expEveryMinutes = n;
    else if (key == "dwn_block") st.dwnBlock = on;
    else if (key == "dwn_ext") st.downloadExtensions = state::NormaliseDownloadExtensions(value);
    for (int i = 0; i < state::kProtectedCommandCount; ++i)
      if (key == state::kProtectedCommandKeys[i]) st.protectedCommands[static_cast<std::size_t>(i)] = on;
    st.passwordRequired = st.passwordProtection && (st.expInternet || st.expWindows) &&
                          (st.expWhen != 2 || st.expInactivityMinutes != 0 || st.dwnBlock);
  }
}

void StandInSettings::SaveSettings(const std::string& name, bool save) {
  s_.say("settings", "SaveSettings(" + Transcript::quote(name) + ", " + yes(save) + ")");
  apply(true, name, save);
  if (!s_.program) return;
  auto& st = s_.program->State();
  if (st.busy) return;
  if (!st.showNotifier) s_.notifier.CloseNotifier();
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
