#include "shell/BrowserHost.h"

#include "shell/basMain.h"
#include "shell/frmMM.h"

namespace vornex::shell {

bool BrowserHost::Disable_keydown() { return program_.System().Disable_keydown(false); }
bool BrowserHost::MouseClick() { return program_.System().MouseClick(); }
std::string BrowserHost::WindowClass(platform::WindowHandle w) { return program_.System().WindowClass(w); }
std::string BrowserHost::WindowTitle(platform::WindowHandle w) { return program_.System().WindowTitle(w); }

void BrowserHost::CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, platform::WindowHandle window) {
  program_.System().CloseBrowser(browser, window, program_.State().productWebSite);
}

bool BrowserHost::PlayWavFile(const std::string& path, bool asynchronous) {
  return program_.System().PlayWavFile(path, asynchronous);
}

platform::ITimer* BrowserHost::EventTimer() {
  frmMM* frm = program_.MainWindow();
  return frm && !frm->Unloaded() ? &frm->tmrEvent() : nullptr;
}

void BrowserHost::SetChangeTray(bool on) {
  if (frmMM* frm = program_.MainWindow()) frm->m_bChangeTray = on;
}

void BrowserHost::TrimMemory() { program_.TrimMemory(); }
void BrowserHost::FreeComLibraries() { program_.FreeComLibraries(); }
store::clsXMLrecordset* BrowserHost::AdRecordset() { return program_.rsAdControl(); }
notifier::INotifierRefresh* BrowserHost::Notifier() { return &program_.Notifier(); }
void BrowserHost::CleanHistory() { program_.Cleaning().CleanHistory(); }

void BrowserHost::CrunchAfterBrowsing() {
  // The run that follows browsing: the cookies by their rules, then the checked cleaning options.
  program_.Cleaning().CleanCookies(false);
  program_.Cleaning().CleanCheckedOptions(nullptr);
}

void BrowserHost::NotifyConfigBrowsersClosed() {
  // The configuration window reads the open browsers afresh whenever a page asks for them
  // (its rule page), so the end of browsing leaves it nothing to change.
}

void BrowserHost::NotifierBrowsingEnded() { program_.Notifier().RefreshNotifier(); }

}  // namespace vornex::shell
