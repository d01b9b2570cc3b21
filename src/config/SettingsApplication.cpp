/*
 * Makes the settings documents take effect and runs the guarded tray commands. ApplyAll collects
 * the document names, ApplyDocument chooses the handling by the root element's name, walk descends
 * to the leaf elements, and ApplySetting dispatches each key by document. Some keys reach the
 * browser or the system through host hooks; the rest go to applySettingFlags. With applyNow, a
 * changed protected key in `configure` goes through toggleEnabled, ChangeCrunch,
 * toggleContentFilter or toggleAnnoyance, each guarded by CheckAccess and AskPassword, which share
 * the password-given and dialog-open marks in AppState.
 */
#include "config/SettingsApplication.h"

#include <vector>

#include "common/Text.h"
#include "store/XmlDoc.h"

namespace vornex::config {

namespace {

// Shown by toggleEnabled when the state says the browser is older; the command is then refused
// before any password is asked.
constexpr const char* kNeedsBrowser6 =
    "Internet Explorer 6 or higher is required and will also protect your pc. \n"
    "Please click on the Windows Update to install.";

// The `configure` key of an annoyance kind; -1 when the key names none.
int annoyanceOf(const state::AppState& st, std::string_view key) {
  // A linear search comparing each kind's counter tag with the key; the first match wins.
  for (int i = 0; i < state::kAnnoyanceCount; ++i)
    if (state::counterTag(st.annoyances[static_cast<std::size_t>(i)].label) == key) return i;
  return -1;
}

}  // namespace

SettingsApplication::SettingsApplication(state::AppState& state, store::clsXMLCol& documents,
                                         platform::Platform& platform, SettingsHost host)
    : state_(state), documents_(documents), p_(platform), host_(std::move(host)) {}

// Null when the host has no notifier hook, so every caller checks it before use.
notifier::INotifier* SettingsApplication::notifier() { return host_.notifier ? &host_.notifier() : nullptr; }

// The hooks capture this, so the returned SettingHooks must not be used after this object is gone;
// the tray icon is always re-added with force.
SettingHooks SettingsApplication::flagHooks() {
  return SettingHooks{[this] {
                        if (host_.addTrayIcon) host_.addTrayIcon(true);
                      },
                      [this] {
                        if (host_.vornMode) host_.vornMode();
                      }};
}

// --- Applying ----------------------------------------------------------------------------------

bool SettingsApplication::ApplyAll(bool applyNow, const std::string& name, bool save) {
  // Names first: applying may reopen a document, and the walk must not run over a changed map.
  std::vector<std::string> names;
  for (const auto& [docName, doc] : documents_.cXML())
    if (docName != "stats" && (name.empty() || name == docName)) names.push_back(docName);
  // A refusal returns at once: that document is not saved, and the documents after it are neither
  // applied nor saved.
  for (const std::string& docName : names) {
    if (!ApplyDocument(docName, applyNow)) return false;
    if (save)
      if (store::clsXMLdom* d = documents_.GetXMLDoc(docName)) d->Save();
  }
  return true;
}

// A missing document, one without a parsed tree, or one without a root counts as success, so
// ApplyAll goes on to the next.
bool SettingsApplication::ApplyDocument(const std::string& name, bool applyNow) {
  store::clsXMLdom* dom = documents_.GetXMLDoc(name);
  xmlDoc* doc = dom ? dom->Document() : nullptr;
  xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root) return true;
  // Known by its root element, whatever the collection calls it.
  const std::string document = store::nodeName(root);
  // The cookie list sets no flags; its only effect is a cookie clean, and only when the user
  // applied it.
  if (document == "cookiecontrol") {
    // A "save" from the configuration window cleans the cookies itself once it is done.
    if (applyNow && !state_.settingsSaving && host_.cleaning) host_.cleaning().CleanCookies(false);
    return true;
  }
  // Every other root is walked with its own name as the document, for example `options`.
  return walk(root, applyNow, document);
}

bool SettingsApplication::walk(xmlNode* node, bool applyNow, std::string_view document) {
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    // Depth first, in document order. An element with element children is a group and only leaf
    // elements are keys, so grouping depth does not change which keys apply.
    if (store::firstElementChild(c)) {
      // A refusal deep inside the tree stops every enclosing level too.
      if (!walk(c, applyNow, document)) return false;
    } else if (!ApplySetting(store::nodeName(c), store::nodeText(c), applyNow, document)) {
      return false;
    }
  }
  return true;
}

bool SettingsApplication::ApplySetting(std::string_view key, std::string_view value, bool applyNow,
                                       std::string_view document) {
  // Example: " true " and "-1" are on, while "1", "yes" and "" are off.
  const bool on = isSettingOn(value);
  if (document == "options") {
    if (key == "start_on_boot") {
      // Only an Apply touches the start-at-login entry; loading the documents leaves it as it is.
      if (applyNow && host_.startOnBoot) host_.startOnBoot(on);
    } else if (key == "home_page") {
      std::string page = text::trim(value);
      // A blank or whitespace-only value takes the browser's current start page when that hook
      // exists. Otherwise the value is kept untrimmed.
      state_.homePage = page.empty() && host_.startPage ? host_.startPage() : std::string(value);
    } else if (key == "disable_messenger_ads") {
      // Only NT 5.0 and later have the service; its start mode is changed, nothing is started or stopped.
      if (state_.platformClass == 2 && host_.messengerEnabled && host_.setMessenger) {
        // Only a mismatch switches the service. On while the service is automatic disables it, and
        // off while it is not automatic enables it; in every other case nothing changes.
        bool automatic = host_.messengerEnabled();
        if (on && automatic) host_.setMessenger(false);
        else if (!on && !automatic) host_.setMessenger(true);
      }
    } else if (key == "disable_animated_ads") {
      if (host_.playAnimations && host_.setPlayAnimations) {
        // Any answer other than "no" counts as playing, an empty one included.
        bool playing = host_.playAnimations() != "no";
        if (on && playing) host_.setPlayAnimations("no");
        else if (!on && !playing) host_.setPlayAnimations("yes");
      }
    } else if (key == "disable_script_errors") {
      // The flag code sets scriptDebuggerWanted first. The browser is written only when its value
      // differs, and a change to "yes" also sets the error dialog to "no".
      applySettingFlags(state_, document, key, value, flagHooks());
      if (host_.scriptDebugger && host_.setScriptDebugger && host_.scriptDebugger() != state_.scriptDebuggerWanted) {
        host_.setScriptDebugger(state_.scriptDebuggerWanted);
        if (state_.scriptDebuggerWanted == "yes" && host_.setErrorDialog) host_.setErrorDialog("no");
      }
    } else if (key == "home_page_lock") {
      state_.homePageLock = on;
      // Uses whatever homePage holds at this point of the walk; the start page is rewritten only
      // when it differs and is not empty.
      if (on && !state_.homePage.empty() && host_.startPage && host_.setStartPage &&
          host_.startPage() != state_.homePage)
        host_.setStartPage(state_.homePage);
    } else {
      applySettingFlags(state_, document, key, value, flagHooks());
      // `passwordcontrol` comes before `options`: without this the timer would follow the switch
      // only at the next apply.
      if (key == "enable_tempfolder_cleaning" && host_.setIdleTimer) host_.setIdleTimer(state_.tempFolderCleaning);
    }
    // Options keys are never refused, so this document never stops the walk.
    return true;
  }
  if (document == "configure") {
    bool ok = true;
    // Without applyNow, every configure key, protected or not, only sets its flag through the
    // final branch.
    if (applyNow && key == "enabled") {
      // Only a real change runs the guarded command, so re-applying an unchanged document asks no
      // password.
      if (on != state_.enabled) ok = toggleEnabled();
    } else if (applyNow && key == "crunch_cookies") {
      if (on != state_.crunchCookies) ok = ChangeCrunch();
    } else if (applyNow && key == "block_offending_content") {
      if (on != state_.blockOffendingContent) ok = toggleContentFilter();
    } else if (int kind = annoyanceOf(state_, key); applyNow && kind >= 0) {
      // A refusal keeps this kind as it was and the other keys still apply. The document takes the
      // kept value back: the Apply goes on to save the documents and load them again, which would
      // otherwise switch the kind without the password.
      bool& flag = state_.annoyances[static_cast<std::size_t>(kind)].enabled;
      if (on != flag && !toggleAnnoyance(kind))
        if (store::clsXMLdom* d = documents_.GetXMLDoc(std::string(document))) d->value(key, flag ? "-1" : "0");
    } else {
      applySettingFlags(state_, document, key, value, flagHooks());
    }
    // Runs with or without applyNow whenever crunching is off after this key. A resume entry that
    // mentions Cookies is dropped, and the idle countdown goes back to "0".
    if (key == "crunch_cookies" && !state_.crunchCookies && text::contains(state_.resumeItemText, "Cookies")) {
      state_.resumeItemText.clear();
      if (host_.setIdleCountdown) host_.setIdleCountdown("0");
    }
    // False only from the three guarded switches; a refused annoyance kind still returns true.
    return ok;
  }
  if (document == "passwordcontrol") {
    if (key == "username") {
      // A blank username keeps the current one.
      if (!text::trim(value).empty()) state_.userName = std::string(value);
    } else {
      applySettingFlags(state_, document, key, value, flagHooks());
    }
    // Runs after every key of this document, so the notifier and the idle timer follow each
    // change.
    afterPasswordKey();
  }
  // Documents of any other name set nothing and count as success.
  return true;
}

void SettingsApplication::afterPasswordKey() {
  notifier::INotifier* n = notifier();
  // Progress is ended only when both notifier kinds are off and the notifier is showing.
  if (n && !state_.showNotifier && !state_.showCleaning && n->IsShown()) n->EndProgress(false);
  if (host_.setIdleTimer) host_.setIdleTimer(state_.tempFolderCleaning);
}

void SettingsApplication::SaveSettings(const std::string& name, bool save) {
  // The cookie-list mark stays: the configuration window's "save" reads it after saving.
  ApplyAll(true, name, save);
  // While busy, only the applying and saving happen; the notifier and the mode are left as they
  // are.
  if (state_.busy) return;
  notifier::INotifier* n = notifier();
  // With ad notifications off, an open notifier is closed.
  if (n && !state_.showNotifier) n->CloseNotifier();
  // The mode is applied afresh, whatever it was.
  state_.appliedModeLabel.clear();
  if (host_.vornMode) host_.vornMode();
}

// Saves each open document, stats included, without applying any of them.
void SettingsApplication::SaveAll() {
  for (const auto& [docName, doc] : documents_.cXML())
    if (store::clsXMLdom* d = documents_.GetXMLDoc(docName)) d->Save();
}

// --- The access guard --------------------------------------------------------------------------

bool SettingsApplication::CheckAccess(int index, const std::string& title) {
  // Example: with protection on and this index's flag set, the title "Enable/Disable" asks with
  // the text "access Enable/Disable".
  return !commandIsGuarded(state_, index) || AskPassword("access " + title);
}

bool SettingsApplication::AskPassword(const std::string& text) {
  // While passwordGiven is set, no dialog is shown and every guarded command passes.
  if (state_.passwordGiven) return true;
  // The dialog is showing already: this request can't be answered by it.
  if (state_.loginDialogOpen) return false;
  // Without a dialog hook the request is refused.
  if (!host_.password) return false;
  // The mark spans the modal call and is cleared after Unload, so the next request can open the
  // dialog again.
  state_.loginDialogOpen = true;
  password::IPasswordDialog& dialog = host_.password();
  // Ampersands are dropped from the prompt: "access &Stats" shows as "access Stats".
  bool given = dialog.ShowModal(text::replaceAll(text, "&", ""));
  dialog.Unload();
  state_.loginDialogOpen = false;
  // A refused dialog leaves passwordGiven false, so the next guarded command asks again.
  state_.passwordGiven = given;
  return given;
}

bool SettingsApplication::CheckPassword() { return !state_.passwordProtection || AskPassword(""); }

// --- The guarded commands ----------------------------------------------------------------------

bool SettingsApplication::toggleEnabled() {
  if (!state_.ie6OrLater) {
    p_.dialogs.messageBox(
        {state::kAppTitle, kNeedsBrowser6, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 0});
    return false;
  }
  if (!CheckAccess(state::kMnuDisable, "Enable/Disable")) return false;
  // Cleared so that the next mode application runs afresh.
  state_.appliedModeLabel.clear();
  state_.enabled = !state_.enabled;
  // adControlActive follows enabled both ways.
  state_.adControlActive = state_.enabled;
  // The document is written before SaveSettings, which applies `configure` with applyNow; the
  // `enabled` key then equals the state, so no second toggle runs.
  if (store::clsXMLdom* configure = documents_.GetXMLDoc("configure"))
    configure->value("enabled", state_.enabled ? "-1" : "0");
  SaveSettings("configure", false);
  // The event timer starts unless the configuration window is open; a missing configurationOpen
  // hook counts as closed.
  if (host_.startEvent && !(host_.configurationOpen && host_.configurationOpen())) host_.startEvent();
  return true;
}

bool SettingsApplication::toggleContentFilter() {
  if (!CheckAccess(state::kMnuOffending, "Offending Content Control")) return false;
  state_.blockOffendingContent = !state_.blockOffendingContent;
  // The message carries showContentControl, for example "cc,True"; the document is not written
  // here.
  if (host_.changeCommand) host_.changeCommand(std::string("cc,") + (state_.showContentControl ? "True" : "False"));
  return true;
}

bool SettingsApplication::toggleAnnoyance(int index) {
  // Out-of-range indexes are refused without asking.
  if (index < 0 || index >= state::kAnnoyanceCount) return false;
  auto& kind = state_.annoyances[static_cast<std::size_t>(index)];
  // Every annoyance kind is guarded by the Stats command's flag; the kind's label only titles the
  // prompt.
  if (!CheckAccess(state::kMnuStats, kind.label)) return false;
  kind.enabled = !kind.enabled;
  return true;
}

bool SettingsApplication::ChangeCrunch() {
  if (!CheckAccess(state::kMnuCookieControl, "Crunch Cookies")) return false;
  // Switching off needs only the access check.
  if (state_.crunchCookies) {
    state_.crunchCookies = false;
    return true;
  }
  // Outside the configuration window's commands the user is warned first; the warning switches
  // crunching on when confirmed.
  bool fromConfiguration = host_.processingConfigurationCommands && host_.processingConfigurationCommands();
  // Without readSetting the warning is shown. Any stored value other than -1 or True, such as
  // "False", turns it off.
  bool warn = host_.readSetting ? isSettingOn(host_.readSetting("CookieWarning", "True")) : true;
  // When a warning is shown, turning crunching on is left to the warning window. Pending events
  // are pumped, the pause request is cleared, and the command counts as done.
  if (warn && !fromConfiguration && host_.showCookieWarning && host_.showCookieWarning()) {
    p_.loop.pumpPending();
    state_.pauseRequest = false;
    return true;
  }

  state_.crunchCookies = true;
  // busy is held during the clean and then restored to its earlier value, so an outer busy state
  // is not cleared.
  const bool busyBefore = state_.busy;
  state_.busy = true;
  notifier::INotifier* n = notifier();
  if (n) n->BeginProgress("Cleaning cookies...");
  if (host_.cleaning) {
    state_.cleaning = true;
    host_.cleaning().CleanCookies(true);
    state_.cleaning = false;
  }
  if ((n = notifier())) n->EndProgress(false);

  if (state_.pauseRequest) {
    // Cancelled by the user: crunching stays off, and the configuration does not turn it on again.
    if (store::clsXMLdom* configure = documents_.GetXMLDoc("configure")) configure->value("crunch_cookies", "0");
    state_.crunchCookies = false;
    if (host_.dropPendingConfigurationCommands) host_.dropPendingConfigurationCommands();
  }
  state_.busy = busyBefore;
  // Only when the clean removed something. SaveSettings applies cookiecontrol with applyNow, which
  // runs CleanCookies(false) again unless settingsSaving is set, and refreshes the notifier and
  // mode unless busy. The configuration window then opens on its cookie page and the count is
  // reset.
  if (state_.cleanedItems != 0) {
    SaveSettings("cookiecontrol", false);
    if (host_.openConfiguration) host_.openConfiguration("cmdcookiecontrol");
    state_.cleanedItems = 0;
  }
  // Cleared on every path that reaches here, so a cancel affects only this clean.
  state_.pauseRequest = false;
  // True even after a cancel, which shows only in crunchCookies and in the document.
  return true;
}

}  // namespace vornex::config
