#pragma once
// What a scenario's program uses in place of the parts that are not built yet: the tracker of the
// browser windows, the notifier, the cleaning, the configuration and about windows and the settings
// application. Each does the least that makes the shell's calls visible: it writes a transcript
// line for every call (sources "tracker", "notifier", "cleaning", "config", "about", "settings")
// and keeps the state the shell asks about.
#include <functional>
#include <memory>
#include <string>

#include "browser/IBrowserTracker.h"
#include "browser/clsIEcollection.h"
#include "cleaning/ICleaning.h"
#include "config/IAboutWindow.h"
#include "config/IConfigWindow.h"
#include "config/ISettingsApplication.h"
#include "notifier/INotifier.h"
#include "password/ILoginDialog.h"
#include "platform/sim/SimDesktop.h"
#include "shell/basMain.h"

namespace vornex::scenario {

class ShellStandIns;

// The program's own tracker of the browser windows, with a transcript line for each call the shell
// makes, and a way to make the next one fail to initialize.
class StandInTracker : public browser::IBrowserTracker {
 public:
  explicit StandInTracker(ShellStandIns& s);
  ~StandInTracker() override;
  bool initialize() override;
  void Start() override;
  std::string ActiveBrowsers() const override;
  void CloseBrowser(const std::string& key) override;
  // The real tracker inside.
  browser::clsIEcollection* Collection();

 private:
  ShellStandIns& s_;
  std::unique_ptr<browser::IBrowserTracker> inner_;
};

// The browser-side password dialog: shown (a transcript line with its reason and address) and
// answered by the script ("login answer ok|cancel").
class StandInLoginDialog : public password::ILoginDialog {
 public:
  StandInLoginDialog(ShellStandIns& s, std::function<void(bool)> closedDown);
  ~StandInLoginDialog() override;
  void Show() override;
  void Focus() override;
  void Unload() override;
  // The user answers: OK after a right password (the login is recorded as the real dialog does),
  // or Cancel.
  void Answer(bool ok);

 private:
  ShellStandIns& s_;
  std::function<void(bool)> closedDown_;
  bool shown_ = false;
};

class StandInLoginDialogs : public password::ILoginDialogFactory {
 public:
  explicit StandInLoginDialogs(ShellStandIns& s) : s_(s) {}
  std::unique_ptr<password::ILoginDialog> Create(std::function<void(bool)> closedDown) override;

 private:
  ShellStandIns& s_;
};

class StandInNotifier : public notifier::INotifier {
 public:
  explicit StandInNotifier(ShellStandIns& s) : s_(s) {}
  void RefreshNotifier() override;
  void IsVisisble(bool show) override;
  bool IsLoaded() const override { return loaded_; }
  bool IsShown() const override { return shown_; }
  bool IsClosing() const override { return false; }
  void CloseNotifier() override;
  void BeginProgress(const std::string& message) override;
  std::string StatusText() const override { return status_; }
  void ShowStatus(const std::string& text) override;
  bool CounterRefreshRunning() const override { return counterRefresh_; }
  void SetCounterRefresh(bool running) override;

 private:
  ShellStandIns& s_;
  bool loaded_ = false, shown_ = false, counterRefresh_ = false;
  std::string status_;
};

class StandInCleaning : public cleaning::ICleaning {
 public:
  explicit StandInCleaning(ShellStandIns& s) : s_(s) {}
  void CleanCookies(bool quiet) override;
  void CleanCheckedOptions(const xmlDoc* settings) override;
  void CleanTempFolder(const xmlDoc* settings, bool noActivityPause) override;
  void DeleteTempFile(const std::string& name) override;
  void CleanHistory() override;
  // The next run stops as if the user had become active.
  bool pauseNext = false;

 private:
  // True when this run pauses (and the paused state is set up).
  bool pauses(const std::string& resumeText);
  ShellStandIns& s_;
};

class StandInConfigWindow : public config::IConfigWindow {
 public:
  explicit StandInConfigWindow(ShellStandIns& s);
  ~StandInConfigWindow() override;
  void Show(const std::string& page) override;
  bool IsVisible() const override;
  platform::WindowHandle TargetHwnd() const override { return target_ ? target_ : textBox_; }
  void TargetHwnd(platform::WindowHandle sender) override { target_ = sender; }
  void BringToFront() override;
  void Unload() override;

 private:
  ShellStandIns& s_;
  platform::WindowHandle window_ = 0, textBox_ = 0, target_ = 0;
};

class StandInConfigWindows : public config::IConfigWindowFactory {
 public:
  explicit StandInConfigWindows(ShellStandIns& s) : s_(s) {}
  std::unique_ptr<config::IConfigWindow> Create() override { return std::make_unique<StandInConfigWindow>(s_); }

 private:
  ShellStandIns& s_;
};

class StandInAbout : public config::IAboutWindow {
 public:
  explicit StandInAbout(ShellStandIns& s) : s_(s) {}
  platform::WindowHandle ShowAbout() override;
  void Unload() override;

 private:
  ShellStandIns& s_;
  platform::WindowHandle window_ = 0;
};

// Turns the documents into the flags the shell reads (without guarded commands), guards the
// protected commands with a stand-in password box (a message box: OK grants, Cancel refuses) and
// runs the Enable/Disable and content-filter commands.
class StandInSettings : public config::ISettingsApplication {
 public:
  explicit StandInSettings(ShellStandIns& s) : s_(s) {}
  bool ApplyAll(bool applyNow, const std::string& name, bool save) override;
  void SaveSettings(const std::string& name, bool save) override;
  bool CheckAccess(int index, const std::string& title) override;
  bool AskPassword(const std::string& text) override;
  bool CheckPassword() override;
  bool ToggleEnabled() override;
  bool ToggleContentFilter() override;
  // The next ApplyAll with applyNow answers false, as a refused guarded change does.
  bool refuseNext = false;

 private:
  bool apply(bool applyNow, const std::string& name, bool save);
  void applyDocument(const std::string& document, xmlNode* node);
  void applySetting(const std::string& document, const std::string& key, const std::string& value);
  ShellStandIns& s_;
};

class ShellStandIns {
 public:
  ShellStandIns(sim::SimDesktop& d, sim::SimProcess& p)
      : desk(d), process(p), notifier(*this), cleaning(*this), configWindows(*this), about(*this), settings(*this) {}

  struct TrackerFactory : browser::IBrowserTrackerFactory {
    explicit TrackerFactory(ShellStandIns& owner) : s(owner) {}
    ShellStandIns& s;
    std::unique_ptr<browser::IBrowserTracker> Create() override;
    bool failNext = false;
  };

  shell::ProgramParts Parts() {
    shell::ProgramParts parts{&trackers, &notifier, &cleaning, &configWindows, &about, &settings, nullptr};
    parts.loginDialogs = &loginDialogs;
    return parts;
  }
  void say(const std::string& source, const std::string& text) { desk.transcript().line(source, text); }
  platform::Platform& platform() { return process.platform(); }

  sim::SimDesktop& desk;
  sim::SimProcess& process;
  shell::basMain* program = nullptr;  // set once the program exists
  TrackerFactory trackers{*this};
  StandInNotifier notifier;
  StandInCleaning cleaning;
  StandInConfigWindows configWindows;
  StandInAbout about;
  StandInSettings settings;
  StandInLoginDialogs loginDialogs{*this};
  // The tracker the program holds now, and the browser-side password dialog shown now; null when none.
  StandInTracker* tracker = nullptr;
  StandInLoginDialog* loginDialog = nullptr;
};

}  // namespace vornex::scenario
