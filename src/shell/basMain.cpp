/*
 * Runs the program from start to shut-down over one basMain object. Main checks for an earlier
 * instance, reads protection and settings, and then starts the main window's timers. LoadSettings
 * rebuilds the store's documents, the flags and four recordsets, and ResetToDefaults runs it again
 * with defaults. VornMode starts or drops the browser tracker as the enabled flag says, and
 * AddTrayIcon shows the state that results. ShutDown stops the timers, closes windows, writes
 * counters and documents and releases the tray and recordsets, and End then exits the process,
 * once.
 */
#include "shell/basMain.h"

#include <cctype>

#include "browser/basIE_Utilities.h"
#include "common/ErrorLog.h"
#include "common/Text.h"
#include "common/basStrings.h"
#include "shell/frmMM.h"
#include "store/AppData.h"
#include "store/SettingsRoot.h"
#include "store/XmlDoc.h"

namespace vornex::shell {

namespace {

constexpr const char* kModule = "basMain";

// Trims, then accepts "-1" or "True" in any case; "1", "yes" and an empty text all give false.
bool isTrue(const std::string& v) {
  std::string t = text::trim(v);
  return t == "-1" || text::iequals(t, "True");
}

// True when the ";"-separated list holds at least one non-blank entry: "; ;" gives false, " 5;"
// gives true.
bool hasHandle(const std::string& list) {
  for (const std::string& h : text::split(list, ";"))
    if (!text::trim(h).empty()) return true;
  return false;
}

}  // namespace

// state_ is declared before reg_ and sys_, so the settings root and state they take are already
// built. The store starts with platform class 2 and user "anyuser" until InitSettings sets the
// real ones.
basMain::basMain(platform::Platform& platform, std::string commandLine)
    : p_(platform),
      commandLine_(std::move(commandLine)),
      reg_(platform.registry, state_.settingsRoot),
      sys_(platform, state_, reg_),
      col_(store::StoreContext{platform.files, platform.folders, 2, "anyuser"}),
      nullSettings_(state_, col_) {
  // Connecting empty parts builds the tracker factory at once, so Trackers and BrowserTrackers
  // never dereference a null factory, even when no owner connects.
  Connect(ProgramParts{});
}

// parts_ is set first so the new factory takes the hooks just connected, or the null ones; any
// factory made before is replaced.
void basMain::Connect(const ProgramParts& parts) {
  parts_ = parts;
  browserTrackers_ = std::make_unique<browser::clsIEcollectionFactory>(p_, state_, browserHost_, NavigationGuard(),
                                                                       CookieHooks(), LoginDialogs());
}

basMain::~basMain() {
  // The window goes first: nothing it started may reach the objects below afterwards.
  frm_.reset();
  // Tracker and recordsets go before the store col_, which as a member is destroyed only after
  // this body.
  tray_.reset();
  tracker_.reset();
  rsCookie_.reset();
  rsAd_.reset();
  rsWords_.reset();
  rsSites_.reset();
}

// --- Start-up ----------------------------------------------------------------------------------

void basMain::Main() {
  // While starting, LoadSettings does not close the configuration window.
  state_.starting = true;
  frm_ = std::make_unique<frmMM>(*this, p_);

  bool refused = false;
  // ExitAllowed is the exit check PrevInstance may run; a refusal is kept for ExitRefused, and
  // either outcome unloads the window and ends Main here.
  bool endNow = sys_.PrevInstance(
      frm_->hWnd(), commandLine_, [this] { return ExitAllowed(); }, &refused, [this] { frm_->Form_Activate(); });
  exitRefused_ = refused;
  if (endNow || refused) {
    frm_->Unload();
    return;
  }

  // The command line is kept in the state for later handling once the settings are loaded.
  state_.pendingCommandLine = commandLine_;
  ReadBrowserVersion();
  fillAnnoyanceTable(state_);
  // Hiding the program from the task list: this desktop keeps no such list.

  if (sys_.Disable_keydown(true)) {
    // The settings are not loaded yet: the reset honours the protection the stored file sets.
    ReadStoredProtection();
    // A declined reset or a failed password loads the stored settings instead, so on both branches
    // the settings end up loaded.
    if (!ResetToDefaults()) LoadSettings(false);
  } else {
    LoadSettings(false);
  }

  try {
    const std::string app(store::kSettingsAppName);
    // "X" stands for an absent entry: the first start writes "1" and sets firstRun, so later
    // starts do not. A registry error is only logged and firstRun stays as it was.
    if (reg_.ReadSetting(app, "Settings", "RunInstall", "X", true) == "X") {
      reg_.WriteSetting(app, "Settings", "RunInstall", "1", true);
      state_.firstRun = true;
    }
  } catch (const store::RegistryError& e) {
    reportError("Main", kModule, e.what());
  }
  ReadAdNetwork();

  // The timers belong to the window, so nothing below runs once it has unloaded.
  if (frm_->Unloaded()) return;
  // The event timer ticks every 100 ms; the idle countdown starts at "0" and its timer runs only
  // while temp-folder cleaning is on.
  frm_->tmrEvent().setInterval(100);
  frm_->tmrEvent().setEnabled(true);
  frm_->tmrTempCleanTag = "0";
  if (state_.tempFolderCleaning) frm_->tmrTempClean().setEnabled(true);
  TrimMemory();
  state_.starting = false;
}

// Each call builds a new utilities object; its mouse-click callback reaches sys_ through this.
browser::IEUtilities basMain::BrowserUtilities() {
  return browser::IEUtilities{p_, state_, [this] { return sys_.MouseClick(); }};
}

void basMain::ReadBrowserVersion() {
  auto ie = BrowserUtilities();
  std::string version = browser::IEVersion(ie);
  state_.browserVersion = version;
  // The major number decides: "10" and "11" are later than 6, whatever their first digit.
  state_.ie6OrLater = BrowserMajorVersion(version) >= 6;
}

void basMain::ReadAdNetwork() {
  try {
    const std::string app(store::kSettingsAppName);
    // The current values serve as defaults, so built-in ones stay where nothing is stored; an
    // error on the second read leaves the name updated and the domain unchanged.
    state_.adNetworkName = reg_.ReadSetting(app, "Settings", "AdNetworkName", state_.adNetworkName, true);
    state_.adNetworkDomain = reg_.ReadSetting(app, "Settings", "AdNetworkDomain", state_.adNetworkDomain, true);
  } catch (const store::RegistryError& e) {
    reportError("Main", kModule, e.what());
  }
}

// Reads leading digits after trimming and stops at the first non-digit: "11.0.9600" gives 11,
// "6.0" gives 6, "abc" gives 0. Once n reaches 1000000 no more digits are taken, so "1234567890"
// gives 1234567 and the value always fits an int.
int basMain::BrowserMajorVersion(const std::string& version) {
  std::string t = text::trim(version);
  std::int64_t n = 0;
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 1000000) n = n * 10 + (t[i++] - '0');
  return static_cast<int>(n);
}

std::string basMain::StartPage() {
  auto ie = BrowserUtilities();
  return browser::GetStartPage(ie);
}

// Repeats the platform and user steps of InitSettings, then reads the passwordcontrol file
// directly. A missing path, an unreadable file or one that does not parse returns early and leaves
// the flags as they were.
void basMain::ReadStoredProtection() {
  sys_.ReadPlatform();
  state_.userName = store::fileUserName(sys_.GetWIndowsLoginUserID());
  col_.Context().platformClass = state_.platformClass;
  col_.SetUserName(state_.userName);
  store::clsXMLdom probe(col_.Context());
  std::string path = probe.ComputeFilePath("passwordcontrol");
  if (path.empty()) return;
  auto content = p_.files.readFile(path, store::kMaxDocumentBytes);
  if (!content) return;
  store::XmlDocPtr doc = store::parseXml(*content);
  if (!doc) return;
  auto value = [&](const char* tag) { return isTrue(store::nodeText(store::findFirstElement(doc.get(), tag))); };
  state_.passwordProtection = value("pcenable");
  for (int i = 0; i < kProtectedCommandCount; ++i)
    state_.protectedCommands[static_cast<std::size_t>(i)] = value(kProtectedCommandKeys[i]);
  // This key can only set the offending-content command, never clear it.
  if (value(kOffendingWordsKey)) state_.protectedCommands[kMnuOffending] = true;
  if (state_.userName == "anyuser") state_.passwordProtection = false;
}

// Rereads the stored protection first, so the exit check holds even before any settings are
// loaded.
bool basMain::ExitAllowed() {
  ReadStoredProtection();
  return Settings().CheckAccess(kMnuExit, "Exit");
}

// --- Settings ----------------------------------------------------------------------------------

std::unique_ptr<store::clsXMLrecordset> basMain::OpenRecordset(const char* name) {
  // Each recordset works over col_, which is why the header declares the recordsets after the
  // store.
  auto rs = std::make_unique<store::clsXMLrecordset>(col_);
  rs->Source(name);
  rs->Filter("");
  return rs;
}

void basMain::LoadSettings(bool useDefaults) {
  state_.busy = true;
  // Outside start-up, a visible configuration window is closed and waited for before the documents
  // are reloaded.
  if (!state_.starting && frm_ && frm_->isVisible()) frm_->CloseConfigurationAndWait();

  InitSettings(useDefaults);

  std::string sound =
      store::joinPath(store::joinPath(p_.folders.programFolder(), "Sound"), std::string(kAppTitle) + ".wav");
  // An absent sound file leaves soundPath empty, and then nothing is played.
  if (!p_.files.exists(sound)) sound.clear();
  state_.soundPath = sound;
  if (!sound.empty() && state_.playSound) sys_.PlayWavFile(sound, true);

  state_.adControlActive = true;
  // The service is made only with password protection on and a platform class below 2.
  if (state_.passwordProtection && state_.platformClass < 2) sys_.MakeService();

  // Assignment drops any recordsets from an earlier load without saving them.
  rsCookie_ = OpenRecordset("cookiecontrol");
  rsAd_ = OpenRecordset("adcontrol");
  rsWords_ = OpenRecordset("offendingwords");
  rsSites_ = OpenRecordset("offendingsites");
  state_.busy = false;
}

void basMain::InitSettings(bool useDefaults) {
  // 1-2. Platform and user.
  sys_.ReadPlatform();
  state_.userName = store::fileUserName(sys_.GetWIndowsLoginUserID());
  col_.Context().platformClass = state_.platformClass;
  col_.SetUserName(state_.userName);

  // 3. Vendor texts.
  state_.productWebSite = loadResString(kStrProductWebSite);
  state_.vendorWebSite = loadResString(kStrVendorWebSite);

  // 4. Settings root and the tray switch.
  std::string allUsers = store::AppData_Get(p_.folders, p_.files, state_.platformClass, true);
  state_.showInTray = store::chooseSettingsRoot(reg_, p_.files, state_.platformClass, allUsers);

  // 5. The eight documents. A data folder that is not the user's own is not used, and the user
  // is told why nothing will be kept.
  std::string dataFolderProblem;
  // This second call serves only to learn the problem text for the current user's folder.
  store::AppData_Get(p_.folders, p_.files, state_.platformClass, false, &dataFolderProblem);
  if (!dataFolderProblem.empty())
    p_.dialogs.messageBox({kAppTitle, dataFolderProblem, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 0});
  col_.OpenAll(useDefaults);

  // 6. The start-at-login entry.
  store::clsXMLdom* options = col_.GetXMLDoc("options");
  // On platform class 2 a missing shortcut is recreated when the option asks for one; an existing
  // shortcut is left alone.
  if (options && isTrue(options->value("start_on_boot")) && state_.platformClass == 2) {
    int folder = state_.settingsRoot.installedForAllUsers ? platform::kCommonStartup : platform::kStartup;
    std::string entry = sys_.StartShortcutPath(kAppTitle, folder);
    if (!entry.empty() && !p_.files.exists(entry)) sys_.CreateStartShortcut(p_.folders.programFolder(), kAppTitle);
  }

  // 7. Counters.
  if (store::clsXMLdom* stats = col_.GetXMLDoc("stats")) {
    // A missing or non-numeric counter becomes 0.
    for (auto& a : state_.annoyances) a.counter = text::toInt32Or0(stats->value(CounterTag(a.label)));
    state_.crunchedCookies = text::toInt32Or0(stats->value("crunch_cookies"));
    state_.blockedOffendingContent = text::toInt32Or0(stats->value("block_offending_content"));
  }

  // 8. Flags from the documents.
  Settings().ApplyAll(false, "", false);

  // 9. Without a user name there is no account to protect with.
  if (state_.userName == "anyuser") {
    state_.passwordProtection = false;
    state_.passwordRequired = false;
  }
}

// Both the password check and the Yes answer are needed; if either fails it returns false without
// loading anything. After the reset the configuration opens on its default page.
bool basMain::ResetToDefaults() {
  if (!Settings().CheckPassword()) return false;
  platform::MessageBoxRequest ask{kAppTitle,
                                  "Are you sure you want to RESET ALL settings and rules back to the installation "
                                  "defaults ?",
                                  platform::MsgButtons::YesNo, platform::MsgIcon::Question, 0};
  if (p_.dialogs.messageBox(ask) != platform::MsgAnswer::Yes) return false;
  LoadSettings(true);
  p_.dialogs.messageBox({kAppTitle, "Reset to installation defaults completed...", platform::MsgButtons::OK,
                         platform::MsgIcon::Information, 0});
  if (frm_) frm_->OpenConfiguration("");
  return true;
}

// --- Mode, tray icon, counters -----------------------------------------------------------------

void basMain::VornMode() {
  // The running flag stops nested calls; with the configuration window visible the call changes
  // nothing.
  if (state_.vornModeRunning) return;
  state_.vornModeRunning = true;
  if (frm_ && frm_->isVisible()) {
    state_.vornModeRunning = false;
    return;
  }
  std::string target = state_.enabled ? "Disable" : "Enable";
  // Switching on hides a shown notifier, except while busy.
  if (!state_.enabled && state_.showNotifier && !state_.busy) Notifier().IsVisisble(false);
  // appliedModeLabel records the last mode applied. With enabled true the target is "Disable"; if
  // the label already says "Disable", the tracker is left untouched.
  if (target != state_.appliedModeLabel) {
    if (state_.enabled) {
      if (!tracker_) {
        std::shared_ptr<browser::IBrowserTracker> tracker = Trackers().Create();
        tracker_ = tracker;
        // A failed create or initialize turns protection off and drops the tracker, leaving the
        // label unchanged so the next call tries again.
        if (!tracker || !tracker->initialize()) {
          state_.enabled = false;
          tracker_.reset();
        } else {
          state_.busy = true;
          tracker->Start();
          state_.busy = false;
          state_.appliedModeLabel = target;
        }
      }
    } else {
      tracker_.reset();
      state_.appliedModeLabel = target;
    }
  }
  AddTrayIcon(false);
  state_.vornModeRunning = false;
  // Window messages waiting in the queue are handled before returning.
  p_.loop.pumpPending();
}

// The checks run in order. Enabled with pop-up blocking and ad control on and no active browser
// gives 103 only with powerBlock set, otherwise 104.
int basMain::TrayState() const {
  if (!state_.enabled) return kTrayDisabled;
  if (!state_.annoyances[kPopUp].enabled || !state_.adControlActive) return kTrayPowerBlock;
  if (tracker_ && hasHandle(tracker_->ActiveBrowsers())) return kTrayActive;
  if (state_.powerBlock) return kTrayEnabled;
  return kTrayPowerBlock;
}

// Any other number gives an empty text.
std::string basMain::TrayStateText(int state) {
  switch (state) {
    case kTrayEnabled: return "Enabled";
    case kTrayDisabled: return "Disabled";
    case kTrayActive: return "Enabled (Active)";
    case kTrayPowerBlock: return "Power Block Enabled";
    default: return {};
  }
}

std::string basMain::TrayTip(int state) { return std::string(kFileDescription) + " - " + TrayStateText(state); }

// iconNumber follows the state even when no icon is shown.
void basMain::AddTrayIcon(bool force) {
  int st = TrayState();
  if (!force && st == lastTrayState_) return;
  if (frm_) frm_->iconNumber = st;
  // The icon exists only while showInTray is set and the window is loaded; otherwise it is
  // removed.
  if (state_.showInTray && frm_ && !frm_->Unloaded()) {
    if (!tray_) {
      tray_ = std::make_unique<clsSystemTray>(p_.tray, frm_->hWnd());
      tray_->SetTip(TrayTip(st));
      frmMM* window = frm_.get();
      // The callback holds the raw window pointer, so the icon must go before the window, as the
      // destructor's order ensures.
      if (!tray_->Add(st, [window](int message) { window->Form_MouseMove(message); }))
        reportError("AddTrayIcon", kModule, "the notification area took no icon");
    } else {
      tray_->SetTip(TrayTip(st));
      if (!tray_->SetIcon(st)) {
        // The notification area lost the icon: it is added afresh, once.
        tray_.reset();
        lastTrayState_ = -1;
        // With lastTrayState_ at -1 the nested call cannot return early and builds a new icon;
        // reAddingIcon_ keeps that to one try.
        if (!reAddingIcon_) {
          reAddingIcon_ = true;
          AddTrayIcon(false);
          reAddingIcon_ = false;
        }
        return;
      }
    }
  } else {
    tray_.reset();
  }
  lastTrayState_ = st;
}

std::string basMain::CounterTag(const std::string& label) { return state::counterTag(label); }

// Writes only into the in-memory stats document; SaveAll in ShutDown puts it on disk.
void basMain::Save_Counters(bool zero) {
  store::clsXMLdom* stats = col_.GetXMLDoc("stats");
  if (!stats) return;
  state_.busy = true;
  for (auto& a : state_.annoyances) {
    if (zero) a.counter = 0;
    stats->value(CounterTag(a.label), std::to_string(a.counter));
  }
  if (zero) {
    state_.crunchedCookies = 0;
    state_.blockedOffendingContent = 0;
  }
  stats->value("crunch_cookies", std::to_string(state_.crunchedCookies));
  stats->value("block_offending_content", std::to_string(state_.blockedOffendingContent));
  state_.busy = false;
}

// Only a non-empty filter saves; ShutDown passes "", so there the recordsets are only released.
void basMain::rsFiles_SaveDestroy(std::unique_ptr<store::clsXMLrecordset>& recordset, const std::string& filter) {
  if (recordset && !filter.empty()) {
    recordset->Filter("");
    recordset->Update();
  }
  recordset.reset();
}

// Nothing to free on this desktop: no component libraries are loaded on demand.
void basMain::FreeComLibraries() {}

void basMain::TrimMemory() {
  // Only platform class 2 trims memory.
  if (state_.platformClass == 2) p_.system.trimMemory();
  FreeComLibraries();
}

// --- Shut-down ---------------------------------------------------------------------------------

void basMain::ShutDown() {
  state_.busy = true;
  if (frm_) {
    // Timers stop first so no tick runs during teardown.
    frm_->tmrTempClean().setEnabled(false);
    frm_->tmrEvent().setEnabled(false);
    frm_->tmrEvent().setInterval(50);
  }
  state_.enabled = false;
  if (Notifier().IsLoaded()) Notifier().CloseNotifier();
  tracker_.reset();
  About().Unload();
  Password().Unload();
  if (frm_) frm_->UnloadConfigurationWindow();
  // Counters go into stats before SaveAll, so the save includes them.
  Save_Counters(state_.zeroCounters);
  // Save_Counters cleared busy, so it is set again for the rest of the shut-down.
  state_.busy = true;
  if (!col_.SaveAll()) reportError("ShutDown", kModule, "a document could not be saved");
  tray_.reset();
  rsFiles_SaveDestroy(rsCookie_, "");
  rsFiles_SaveDestroy(rsAd_, "");
  rsFiles_SaveDestroy(rsSites_, "");
  rsFiles_SaveDestroy(rsWords_, "");
  // The document store itself lives as long as the program object: nothing reads it any more.
  if (frm_) frm_->ReleaseConfigWindow();
}

void basMain::End(int exitCode) {
  // Only the first call exits the process; later calls are ignored.
  if (ended_) return;
  ended_ = true;
  exitCode_ = exitCode;
  p_.processes.exitProcess(exitCode);
}

}  // namespace vornex::shell
