#pragma once
#include <functional>
// The notifier: a small floating window, always on top, that lists what the protection has just
// done (pop-ups allowed or blocked by a newly learned rule, cookies crunched), and doubles as the
// progress display of long work (a status line, a running counter and a line that pauses or
// restarts the scheduled cleaning). It fades out and closes by itself after a set number of
// seconds, and remembers where the user put it.
//
// Nobody writes lines into it: the deciding code stores records whose `temp` field is empty and
// calls RefreshNotifier, which turns them into lines and marks them "Yes". A line is three fields
// joined by TAB: the time and event ("10:04:05 AM PopUp Block"), the link or the cookie's url, and
// the site (empty for a cookie).
//
// The window exists from its first use until it is closed (by CloseNotifier or by the system);
// closing discards all of its state, and the next use starts afresh.
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "notifier/INotifier.h"
#include "notifier/INotifierHost.h"
#include "platform/Platform.h"
#include "state/AppState.h"

namespace vornex::notifier {

class frmPopQ : public INotifier {
 public:
  // The form's name: the settings keys are this name followed by "_top", "_left", ...
  static constexpr const char* kFormName = "frmPopQ";
  // The window's tag text, listed as the header line.
  static constexpr const char* kHeaderLine = "Ad Vornex Notifier - Move & Size Me!";
  static constexpr const char* kStartLine = "Ad Vornex Notifier - Click HERE to START...";
  static constexpr const char* kPauseLine = "Ad Vornex Notifier - Click HERE to PAUSE...";
  static constexpr const char* kCleaningText = "Cleaning Internet activity from system...";
  static constexpr const char* kPausedText = "Cleaning PAUSED 5 mins until no activity";
  static constexpr const char* kCompletedText = "Cleaning completed... ";
  static constexpr const char* kCancellingText = "Cancelling Cookie cleanning, please wait...";
  // Sizes in twips.
  static constexpr int kInitialWidth = 4470;
  static constexpr int kInitialHeight = 495;
  static constexpr int kMinHeight = 375;
  static constexpr int kMinWidth = 2550;
  static constexpr int kStatusHeight = 255;
  static constexpr int kCounterWidth = 975;
  // The most records one refresh lists from each store, and the most lines the list keeps.
  static constexpr int kMaxNewRecords = 21;
  static constexpr int kMaxLines = 20;
  static constexpr int kTimer1Interval = 3000;
  static constexpr int kCounterInterval = 10;
  static constexpr int kDefaultCloseSeconds = 30;

  frmPopQ(platform::Platform& platform, state::AppState& state, INotifierHost& host);
  // Goes quietly: the window is destroyed without touching the program's state, which may be gone.
  ~frmPopQ() override;
  frmPopQ(const frmPopQ&) = delete;
  frmPopQ& operator=(const frmPopQ&) = delete;

  // --- What the program asks -------------------------------------------------------------------
  void RefreshNotifier() override;
  void IsVisisble(bool show) override;
  bool IsLoaded() const override { return view_ != nullptr; }
  bool IsShown() const override { return shown_; }
  bool IsClosing() const override { return closing_; }
  void CloseNotifier() override;
  void BeginProgress(const std::string& message) override;
  void EndProgress(bool paused) override;
  void SetPauseState(bool paused) override;
  std::string StatusText() const override;
  void ShowStatus(const std::string& text) override;
  bool CounterRefreshRunning() const override { return tmrClean_->enabled(); }
  void SetCounterRefresh(bool running) override;
  platform::WindowHandle getHWND() const override { return hwnd_; }

  // Restarts the fade from full opacity.
  void StartAutoClose();
  // Writes the geometry when it changed since the last call; true when it did.
  bool SavePosition();
  // The fade level (0-255), applied to the window at once.
  void Transparency(int level);
  int Transparency() const { return fadeLevel_; }

  // "" for no date or "12:00:00 AM" (a time of day without a date); "hh:mm:ss AM" for a moment of
  // today; else "" when suppressOld, or "yyyy/mm/dd".
  static std::string FormatEventTime(const std::string& date, bool suppressOld, const DateTime& now);
  static std::string FormatEventTime(const DateTime& date, bool suppressOld, const DateTime& now);

  // --- The window's own events -----------------------------------------------------------------
  // A press on the status line: with "cancel" in it, the cookie cleaning is asked to stop;
  // otherwise it counts as a press on the list.
  void lblMessage_MouseDown(int button, int shift, int x, int y);
  // A press on the list. On the pause line of a progress display it pauses or resumes the
  // scheduled cleaning and does nothing else.
  void lstNotification_MouseDown(int button, int shift, int x, int y);
  // Lays the window out (also on every resize).
  void Form_Resize();
  // The window goes (CloseNotifier or the system closed it).
  void Form_Unload();

  // --- State, for the menu and for a look at the window ----------------------------------------
  bool AutoCloseChecked() const { return autoClose_; }
  void SetAutoCloseChecked(bool on) { autoClose_ = on; }
  int CloseSeconds() const { return closeSeconds_; }
  int FadeSteps() const { return fadeSteps_; }
  bool Timer1Running() const { return timer1_->enabled(); }
  bool ProgressActive() const { return progressActive_; }
  bool ShownBeforeProgress() const { return shownBeforeProgress_; }
  // The three fields of the line last parsed.
  std::vector<std::string>& SelectedFields() { return selectedFields_; }
  // The caption of the menu entry that visits the vendor's web site.
  const std::string& VisitCaption() const { return visitCaption_; }
  // The window, while it is loaded.
  platform::INotifierView* View() const { return view_.get(); }
  // Splits a line at its TABs.
  static std::vector<std::string> SplitLine(const std::string& line);

 private:
  // The window, loaded first when it is not (as any use of a form loads it).
  platform::INotifierView& Form();
  void Load();
  // A progress display runs exactly while the counter refresh does.
  bool ProgressRunning() const { return tmrClean_->enabled(); }
  void Timer1_Timer();
  void tmrClean_Timer();
  // Timer1 runs exactly when auto-close is checked, no progress display runs and closing is not set.
  void ApplyTimer1Rule();
  // Appends the store's pending records (at most 21) as lines and marks them shown; false when
  // the store is not open.
  bool ListPendingAdRules();
  bool ListPendingCookies();
  // Marks the store's pending records (at most 21) shown and adds the line each makes (none when
  // lineOf answers empty), after the event time.
  bool ListPending(store::clsXMLrecordset* rs, const std::string& filter,
                   const std::function<std::string(store::clsXMLrecordset&)>& lineOf);
  int ReadWholeSetting(const std::string& suffix, int defaultValue);
  int ScreenWidth() const;
  int ScreenHeight() const;
  int TwipsPerPixel() const;

  platform::Platform& p_;
  state::AppState& state_;
  INotifierHost& host_;
  std::unique_ptr<platform::ITimer> timer1_;
  std::unique_ptr<platform::ITimer> tmrClean_;
  std::unique_ptr<platform::INotifierView> view_;

  // The window's state; Load and Form_Unload start it afresh.
  platform::WindowHandle hwnd_ = 0;
  bool shown_ = false;
  bool closing_ = false;
  bool shownBeforeProgress_ = false;
  bool progressActive_ = false;
  int fadeLevel_ = 255;
  int fadeSteps_ = 0;
  int closeSeconds_ = kDefaultCloseSeconds;
  bool autoClose_ = true;
  std::vector<std::string> selectedFields_;
  bool geometrySaved_ = false;
  int savedTop_ = 0, savedLeft_ = 0, savedWidth_ = 0, savedHeight_ = 0;
  platform::Colour savedListBack_, savedListText_;
  // The status text a progress display began with: shown again when a paused run goes on.
  std::string resumeStatus_;
  std::string visitCaption_;
  bool inLayout_ = false;
};

}  // namespace vornex::notifier
