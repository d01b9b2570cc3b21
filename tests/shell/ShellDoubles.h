#pragma once
// Test doubles for the parts the shell calls, all writing to one call log, and a fixture that runs
// the program on the simulated desktop with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/sim/SimDesktop.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"

namespace vornex::shell::testing {

using Log = std::vector<std::string>;

// What a tracker does while its call lets window messages run.
struct TrackerHooks {
  std::function<void()> onStart, onCloseBrowser;
};

struct FakeTracker : browser::IBrowserTracker {
  FakeTracker(Log& l, std::string& list, bool ok, TrackerHooks& h) : log(l), windows(list), initOk(ok), hooks(h) {}
  ~FakeTracker() override { log.push_back("tracker dropped"); }
  bool initialize() override {
    log.push_back("tracker initialize");
    return initOk;
  }
  // Both touch the tracker after their hook, as a real one goes on working after its messages ran.
  void Start() override {
    log.push_back("tracker Start");
    if (hooks.onStart) hooks.onStart();
    ++calls;
  }
  std::string ActiveBrowsers() const override { return windows; }
  void CloseBrowser(const std::string& key) override {
    log.push_back("CloseBrowser " + key);
    if (hooks.onCloseBrowser) hooks.onCloseBrowser();
    ++calls;
  }
  Log& log;
  std::string& windows;
  bool initOk;
  TrackerHooks& hooks;
  int calls = 0;
};

struct FakeTrackers : browser::IBrowserTrackerFactory {
  explicit FakeTrackers(Log& l) : log(l) {}
  std::unique_ptr<browser::IBrowserTracker> Create() override {
    log.push_back("tracker created");
    return std::make_unique<FakeTracker>(log, windows, initOk, hooks);
  }
  Log& log;
  TrackerHooks hooks;
  std::string windows;  // what every tracker lists
  bool initOk = true;
};

struct FakeNotifier : notifier::INotifier {
  explicit FakeNotifier(Log& l) : log(l) {}
  void RefreshNotifier() override { log.push_back("RefreshNotifier"); }
  void IsVisisble(bool show) override { log.push_back(std::string("IsVisisble ") + (show ? "true" : "false")); }
  bool IsLoaded() const override { return loaded; }
  bool IsShown() const override { return loaded; }
  bool IsClosing() const override { return closing; }
  void CloseNotifier() override { log.push_back("CloseNotifier"); }
  void BeginProgress(const std::string& m) override {
    log.push_back("BeginProgress " + m);
    status = m;
  }
  void EndProgress(bool paused) override { log.push_back(std::string("EndProgress ") + (paused ? "true" : "false")); }
  void SetPauseState(bool paused) override {
    log.push_back(std::string("SetPauseState ") + (paused ? "true" : "false"));
  }
  std::string StatusText() const override { return status; }
  void ShowStatus(const std::string& t) override { log.push_back("ShowStatus " + t); }
  platform::WindowHandle getHWND() const override { return 0; }
  bool CounterRefreshRunning() const override { return counter; }
  void SetCounterRefresh(bool on) override {
    log.push_back(std::string("counter refresh ") + (on ? "on" : "off"));
    counter = on;
  }
  Log& log;
  bool loaded = false, closing = false, counter = false;
  std::string status;
};

struct FakeCleaning : cleaning::ICleaning {
  explicit FakeCleaning(Log& l) : log(l) {}
  void CleanCookies(bool quiet) override { log.push_back(std::string("CleanCookies ") + (quiet ? "true" : "false")); }
  void CleanCheckedOptions(const xmlDoc* s) override { log.push_back(std::string("CleanCheckedOptions ") + (s ? "doc" : "options")); }
  void CleanTempFolder(const xmlDoc* s, bool noPause) override {
    log.push_back(std::string("CleanTempFolder ") + (s ? "doc " : "options ") + (noPause ? "true" : "false"));
    if (onTempFolder) onTempFolder();
  }
  void DeleteTempFile(const std::string& name) override { log.push_back("DeleteTempFile " + name); }
  Log& log;
  std::function<void()> onTempFolder;
};

struct FakeConfigWindow : config::IConfigWindow {
  FakeConfigWindow(Log& l, platform::IWindows& w, std::function<void()>& show)
      : log(l), windows(w), onShow(show) {
    log.push_back("config created");
  }
  ~FakeConfigWindow() override { log.push_back("config released"); }
  void Show(const std::string& page) override {
    log.push_back("config show " + page);
    // Showing lets window messages run before the window is up.
    if (onShow) onShow();
    visible = true;
  }
  bool IsVisible() const override { return visible; }
  platform::WindowHandle TargetHwnd() const override { return target; }
  void TargetHwnd(platform::WindowHandle s) override { target = s; }
  void BringToFront() override { log.push_back("config to front"); }
  void Unload() override {
    log.push_back("config unload");
    visible = false;
  }
  Log& log;
  platform::IWindows& windows;
  std::function<void()>& onShow;
  bool visible = false;
  platform::WindowHandle target = 0;
};

struct FakeConfigWindows : config::IConfigWindowFactory {
  FakeConfigWindows(Log& l, platform::IWindows& w) : log(l), windows(w) {}
  std::unique_ptr<config::IConfigWindow> Create() override {
    auto c = std::make_unique<FakeConfigWindow>(log, windows, onShow);
    last = c.get();
    return c;
  }
  Log& log;
  platform::IWindows& windows;
  std::function<void()> onShow;
  FakeConfigWindow* last = nullptr;
};

struct FakeAbout : config::IAboutWindow {
  explicit FakeAbout(Log& l) : log(l) {}
  platform::WindowHandle ShowAbout() override {
    log.push_back("ShowAbout");
    return 0;
  }
  void Unload() override { log.push_back("about unload"); }
  Log& log;
};

struct FakeSettings : config::ISettingsApplication {
  FakeSettings(Log& l, AppState& s) : log(l), state(s) {}
  bool ApplyAll(bool applyNow, const std::string& name, bool save) override {
    log.push_back(std::string("ApplyAll ") + (applyNow ? "true" : "false") + " '" + name + "' " + (save ? "true" : "false"));
    if (onApply) onApply(applyNow);
    return applyNow ? applyNowAnswer : true;
  }
  void SaveSettings(const std::string& name, bool save) override {
    log.push_back("SaveSettings '" + name + "' " + (save ? "true" : "false"));
  }
  bool CheckAccess(int index, const std::string& title) override {
    log.push_back("CheckAccess " + std::to_string(index) + " " + title);
    if (!state.passwordProtection || !state.protectedCommands[static_cast<std::size_t>(index)]) return true;
    return AskPassword("access " + title);
  }
  bool AskPassword(const std::string& text) override {
    log.push_back("AskPassword " + text);
    return passwordAnswer;
  }
  bool CheckPassword() override {
    log.push_back("CheckPassword");
    return !state.passwordProtection || AskPassword("");
  }
  bool ToggleEnabled() override {
    log.push_back("ToggleEnabled");
    state.enabled = !state.enabled;
    return true;
  }
  bool ToggleContentFilter() override {
    log.push_back("ToggleContentFilter");
    return true;
  }
  Log& log;
  AppState& state;
  bool applyNowAnswer = true;
  bool passwordAnswer = false;
  std::function<void(bool)> onApply;
};

struct FakePassword : password::IPasswordDialog {
  explicit FakePassword(Log& l) : log(l) {}
  bool IsLoaded() const override { return loaded; }
  bool IsShown() const override { return shown; }
  void BringToFront() override { log.push_back("password to front"); }
  void Unload() override { log.push_back("password unload"); }
  Log& log;
  bool loaded = false, shown = false;
};

// One program on a simulated desktop, with every part a double.
class ProgramTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  Log log;

  struct Program {
    Program(sim::SimDesktop& d, Log& calls, const std::string& commandLine)
        : process(d.createProcess(commandLine)),
          main(process.platform(), commandLine),
          trackers(calls),
          notifier(calls),
          cleaning(calls),
          configs(calls, process.platform().windows),
          about(calls),
          settings(calls, main.State()),
          password(calls) {
      main.Connect({&trackers, &notifier, &cleaning, &configs, &about, &settings, &password});
    }
    sim::SimProcess& process;
    basMain main;
    FakeTrackers trackers;
    FakeNotifier notifier;
    FakeCleaning cleaning;
    FakeConfigWindows configs;
    FakeAbout about;
    FakeSettings settings;
    FakePassword password;
    frmMM& frm() { return *main.MainWindow(); }
    AppState& state() { return main.State(); }
  };
  std::vector<std::unique_ptr<Program>> programs;

  // Starts a program (Main runs) and lets what it queued run.
  Program& start(const std::string& commandLine = {}) {
    programs.push_back(std::make_unique<Program>(desk, log, commandLine));
    programs.back()->main.Main();
    desk.loop().pumpPending();
    return *programs.back();
  }
  // Starts a program whose protection is on, as a loaded `configure` would make it.
  Program& startEnabled() {
    Program& p = start();
    p.state().enabled = true;
    p.state().annoyances[kPopUp].enabled = true;
    advance(100);  // the first tick's VornMode
    log.clear();
    return p;
  }
  void advance(std::int64_t ms) { desk.loop().advance(ms); }
  bool said(const std::string& t) { return desk.transcript().text().find(t) != std::string::npos; }
  bool logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  std::size_t indexOf(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  std::string fileText(const std::string& path) {
    auto t = desk.files().readFile(path);
    return t ? *t : std::string();
  }
  std::string dataFile(const std::string& doc) { return desk.sandbox().userData() + "/Ad Vornex/jo_" + doc + ".xml"; }
};

}  // namespace vornex::shell::testing
