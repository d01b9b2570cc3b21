// The main window's one-minute cleaning timer: the countdown of a cleaning run paused by the
// user's activity, its resumption, and the temp-folder schedule.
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

// tmrTempCleanTag counts the ticks since a cleaning run paused. Starting from "1", each tick adds
// one; the tick that turns 6 into 7 resumes the run, so the run resumes on the sixth tick, about
// six minutes at 60000 ms.
void frmMM::tmrTempClean_Timer() {
  AppState& s = program_.State();
  tmrTempClean_->setInterval(60000);
  // While protection is off the timer is left running and does nothing.
  if (!s.enabled) return;
  // Stopped while the work runs; the end of the handler restarts it only if the countdown is
  // running or temp-folder cleaning is on.
  tmrTempClean_->setEnabled(false);
  std::int32_t n = text::toInt32Or0(tmrTempCleanTag);
  if (n > 0) {
    tmrTempCleanTag = std::to_string(n + 1);
    if (n + 1 > 6) {
      s.pauseRequest = false;
      tmrTempCleanTag = "0";
      // The text is copied before it is cleared; it picks the run to resume: "cookies", then "Temp
      // Folder" (run through the schedule check), otherwise the checked options.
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
        // If the cookie run paused again, crunchCookies goes back to its earlier value; otherwise
        // it stays true.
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
  // With no readable last date the last clean counts as two intervals ago, so a clean is due at
  // once.
  DateTime lastClean = last ? *last : now.addMinutes(-2 * interval);
  // The comparison is strict: with a 30-minute interval and a last clean at 10:00, the folder is
  // cleaned only on a tick after 10:30.
  if (lastClean.addMinutes(interval) < now) program_.Cleaning().CleanTempFolder(nullptr, resumedTempRun);
}

}  // namespace vornex::shell
