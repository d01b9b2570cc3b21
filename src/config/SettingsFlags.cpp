/*
 * Turns settings-document values into AppState fields without any guard, password prompt or system
 * change. applyDocumentFlags walks an element tree and hands each leaf's name and text to
 * applySettingFlags. applySettingFlags picks the field by document and key, and ignores unknown
 * documents and unknown keys except in `configure`. The only outside effects are the tray-icon and
 * mode hooks.
 */
#include "config/SettingsFlags.h"

#include <cmath>
#include <string>

#include "common/Text.h"
#include "state/DownloadExtensions.h"

namespace vornex::config {

// Trimmed, "-1" or any letter case of "True" is on; everything else, the empty string included, is
// off.
bool isSettingOn(std::string_view value) {
  std::string t = text::trim(value);
  return t == "-1" || text::iequals(t, "True");
}

void applySettingFlags(state::AppState& st, std::string_view document, std::string_view key, std::string_view value,
                       const SettingHooks& hooks) {
  bool on = isSettingOn(value);
  if (document == "options") {
    if (key == "show_in_tray") {
      bool changed = st.showInTray != on;
      st.showInTray = on;
      // While starting, show_in_tray also forces enabled and adControlActive on and always re-adds
      // the icon; afterwards only a change re-adds it.
      if (st.starting) st.enabled = st.adControlActive = true;
      if ((changed || st.starting) && hooks.addTrayIcon) hooks.addTrayIcon();
    } else if (key == "show_ad_notifier") {
      st.showNotifier = on;
    } else if (key == "show_cleaning_notifier") {
      st.showCleaning = on;
    } else if (key == "zero_counters") {
      st.zeroCounters = on;
    } else if (key == "play_sound") {
      st.playSound = on;
    } else if (key == "show_content_control") {
      st.showContentControl = on;
    } else if (key == "power_block") {
      st.powerBlock = on;
    } else if (key == "ask_what_to_do") {
      st.askWhatToDo = on;
    } else if (key == "enable_tempfolder_cleaning") {
      st.tempFolderCleaning = on;
    } else if (key == "tempfolder_interval") {
      // Hours in the document, minutes in the program.
      st.tempFolderIntervalMinutes = static_cast<std::int32_t>(std::lround(text::leadingNumber(value) * 60));
    } else if (key == "home_page") {
      // Kept untrimmed even when blank; only SettingsApplication falls back to the browser's start
      // page.
      st.homePage = std::string(value);
    } else if (key == "home_page_lock") {
      st.homePageLock = on;
    } else if (key == "history_links") {
      st.historyLinks = on;
    } else if (key == "cookie_control_all") {
      st.cookieControlAll = on;
    } else if (key == "cookie_control_crunched") {
      st.cookieControlCrunched = on;
    } else if (key == "ad_control_auto_rules") {
      st.adControlAutoRules = on;
    } else if (key == "temporary_internet_files") {
      st.temporaryInternetFiles = on;
    } else if (key == "address_bar") {
      st.addressBar = on;
    } else if (key == "search_companion") {
      st.searchCompanion = on;
    } else if (key == "smart_allow") {
      st.smartAllow = on;
    } else if (key == "minutes_allow_1st_party") {
      st.minutesAllow1stParty = text::toInt32Or0(value);
    } else if (key == "max_crunched_sites") {
      st.maxCrunchedSites = text::toInt32Or0(value);
    } else if (key == "send_recyclebin") {
      st.sendRecycleBin = on;
    } else if (key == "disable_script_errors") {
      st.scriptDebuggerWanted = on ? "yes" : "no";
    }
  } else if (document == "configure") {
    if (key == "enabled") {
      st.enabled = on;
      // The mode hook is held back while busy.
      if (!st.busy && hooks.vornMode) hooks.vornMode();
    } else if (key == "crunch_cookies") {
      st.crunchCookies = on;
    } else if (key == "block_offending_content") {
      st.blockOffendingContent = on;
    } else {
      // Any configure key that is not one of the three above is tried against every annoyance
      // kind; each kind whose counter tag equals it is set, and one matching none changes nothing.
      for (auto& a : st.annoyances)
        if (state::counterTag(a.label) == key) a.enabled = on;
    }
  } else if (document == "passwordcontrol") {
    // Parsed for every key, but used only by the numeric ones.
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
    // Normalised whenever the document is applied, so downloads are held before the first login too.
    else if (key == "dwn_ext") st.downloadExtensions = state::normaliseDownloadExtensions(value);
    // Runs for every passwordcontrol key, so a key listed in kProtectedCommandKeys sets its
    // command's flag as well as any field above.
    for (int i = 0; i < state::kProtectedCommandCount; ++i)
      if (key == state::kProtectedCommandKeys[i]) st.protectedCommands[static_cast<std::size_t>(i)] = on;
    // Recomputed after every key from the current fields. Example: protection on, expInternet on,
    // expWhen 2, expInactivityMinutes 0 and dwnBlock off give false; any one of the last three
    // differing gives true.
    st.passwordRequired = st.passwordProtection && (st.expInternet || st.expWindows) &&
                          (st.expWhen != 2 || st.expInactivityMinutes != 0 || st.dwnBlock);
  }
}

// A null node does nothing. Unlike SettingsApplication::walk, this walk can never be stopped
// part-way.
void applyDocumentFlags(state::AppState& st, std::string_view document, xmlNode* node, const SettingHooks& hooks) {
  if (!node) return;
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (store::firstElementChild(c)) applyDocumentFlags(st, document, c, hooks);
    else applySettingFlags(st, document, store::nodeName(c), store::nodeText(c), hooks);
  }
}

}  // namespace vornex::config
