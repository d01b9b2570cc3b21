// The main window's event timer: every tick serves one request, in a fixed order.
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

}  // namespace vornex::shell
