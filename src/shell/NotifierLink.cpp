/*
 * Connects the notifier to the program. It reads the recordsets and system services from basMain,
 * and reads and writes settings in the "Settings" section under the application title. It also
 * gives access to the main window's idle-clean countdown and timer. Settings errors are logged and
 * do not reach the caller. Calls that need the main window do nothing, or return a default, while
 * there is none.
 */
#include "shell/NotifierLink.h"

#include <stdexcept>

#include "common/ErrorLog.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"

namespace vornex::shell {

namespace {
constexpr const char* kModule = "NotifierLink";
constexpr const char* kSection = "Settings";
}  // namespace

store::clsXMLrecordset* NotifierLink::rsAdControl() { return program_.rsAdControl(); }
store::clsXMLrecordset* NotifierLink::rsCookieControl() { return program_.rsCookieControl(); }

void NotifierLink::FromFront(platform::WindowHandle w, std::string_view code) { program_.System().FromFront(w, code); }

void NotifierLink::SetTransparency(platform::WindowHandle w, int level) { program_.System().SetTransparency(w, level); }

notifier::INotifierHost::Taskbar NotifierLink::TaskbarRect() {
  basSystem::TaskbarPosition t = program_.System().TaskbarRect();
  return {t.left, t.top, t.width, t.height, t.edge};
}

std::string NotifierLink::ReadSetting(const std::string& key, const std::string& defaultValue) {
  try {
    return program_.Registry().ReadSetting(kAppTitle, kSection, key, defaultValue, false);
  } catch (const std::exception& e) {
    // A failed read is logged, and the caller gets the default as though the key were missing.
    reportError("ReadSetting", kModule, key + ": " + e.what());
    return defaultValue;
  }
}

void NotifierLink::WriteSetting(const std::string& key, const std::string& value) {
  try {
    program_.Registry().WriteSetting(kAppTitle, kSection, key, value, false);
  } catch (const std::exception& e) {
    // A failed write is only logged; the caller cannot tell that it failed.
    reportError("WriteSetting", kModule, key + ": " + e.what());
  }
}

std::string NotifierLink::IdleCountdown() {
  frmMM* frm = program_.MainWindow();
  // Without a main window the countdown reads as "0".
  return frm ? frm->tmrTempCleanTag : "0";
}

void NotifierLink::SetIdleCountdown(const std::string& count) {
  if (frmMM* frm = program_.MainWindow()) frm->tmrTempCleanTag = count;
}

void NotifierLink::SetIdleTimer(bool running, int intervalMs) {
  frmMM* frm = program_.MainWindow();
  if (!frm) return;
  platform::ITimer& timer = frm->tmrTempClean();
  // An interval of zero or less keeps the current interval.
  if (intervalMs > 0) timer.setInterval(intervalMs);
  if (running) {
    // Enabling is skipped when the timer is already running.
    if (!timer.enabled()) timer.setEnabled(true);
  } else if (!program_.State().tempFolderCleaning) {
    timer.setEnabled(false);
  }
}

}  // namespace vornex::shell
