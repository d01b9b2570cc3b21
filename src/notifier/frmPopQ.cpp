/*
 * Shows a floating notifier window that lists the pop-up rules and crunched cookies the stores
 * hold as pending, and turns the same window into a progress display for long work.
 * RefreshNotifier filters each recordset, marks the matching records shown and puts their lines
 * above the kept ones, then IsVisisble places the window from saved settings or beside the task
 * bar. Timer1 fades the window out and closes it, and tmrClean_ refreshes the counter; tmrClean_'s
 * enabled flag alone decides whether a progress display runs, so layout and fading check it.
 * BeginProgress, SetPauseState and EndProgress also drive the host's idle-cleaning countdown.
 * Form_Unload resets every field, so the next use loads a fresh window.
 */
#include "notifier/frmPopQ.h"

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::notifier {
using platform::Colour;
using platform::NotifierLabel;
using platform::Rect;

namespace {
constexpr const char* kModule = "frmPopQ";
constexpr char kTab = '\t';
constexpr Colour kPaleGreen{192, 255, 192};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlue{0, 0, 255};

// Half-way values go to the even neighbour, as the program's numbers always have.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Learned pop-up rules and crunched cookies not yet listed. A record written before the notifier
// kept its `temp` field has none at all: it is pending too, or it would never be listed.
constexpr const char* kPendingAdRules = "type='PopUp' and auto_added = 'Yes' and (temp='' or not(temp))";
constexpr const char* kPendingCookies = "action='Crunch' and (temp = '' or not(temp))";
}  // namespace

frmPopQ::frmPopQ(platform::Platform& platform, state::AppState& state, INotifierHost& host)
    : p_(platform), state_(state), host_(host) {
  // Timer1 ticks every 3 s to step the fade, and tmrClean_ every 10 ms to refresh the counter;
  // only the methods below switch them on and off.
  timer1_ = p_.loop.createTimer("frmPopQ.Timer1", [this] { Timer1_Timer(); });
  timer1_->setInterval(kTimer1Interval);
  tmrClean_ = p_.loop.createTimer("frmPopQ.tmrClean", [this] { tmrClean_Timer(); });
  tmrClean_->setInterval(kCounterInterval);
}

frmPopQ::~frmPopQ() {
  // The timers stop first so no tick reaches the view after it is dropped; Form_Unload is not
  // called, so state_.cleanedItems keeps its value.
  timer1_->setEnabled(false);
  tmrClean_->setEnabled(false);
  view_.reset();
}

// --- Loading and unloading ---------------------------------------------------------------------

platform::INotifierView& frmPopQ::Form() {
  if (!view_) Load();
  return *view_;
}

void frmPopQ::Load() {
  platform::NotifierViewSpec spec;
  spec.width = kInitialWidth;
  spec.height = kInitialHeight;
  spec.font = "Tahoma 9";
  spec.listFont = "Verdana 8.25";
  spec.listBack = kBlue;
  spec.listText = kWhite;
  spec.listTip = "Popup Ads and Cookies that have been allowed or blocked.";
  spec.statusCaption = "Cleaning Internet Files from System...";
  spec.statusFont = "Verdana 8.25";
  spec.counterCaption = "0";
  spec.counterBack = kWhite;
  spec.counterText = kBlack;
  spec.counterTip = "Total number of internet cached files cleaned. ";
  platform::INotifierView::Events events;
  events.onListMouseDown = [this](int b, int s, int x, int y) { lstNotification_MouseDown(b, s, x, y); };
  events.onStatusMouseDown = [this](int b, int s, int x, int y) { lblMessage_MouseDown(b, s, x, y); };
  events.onResize = [this] { Form_Resize(); };
  events.onClose = [this] { Form_Unload(); };
  view_ = p_.notifierViews.createNotifierView(spec, std::move(events));
  hwnd_ = view_->hwnd();
  // These are the list's own colours at load; BeginProgress puts them back when a status message
  // replaces the cleaning text.
  savedListBack_ = view_->listBack();
  savedListText_ = view_->listText();
  // The status label takes the width left of the counter: 4470 - 975 = 3495 twips, and the counter
  // runs from 3495 to the right edge.
  view_->setLabelBounds(NotifierLabel::Status, {0, 0, kInitialWidth - kCounterWidth, kStatusHeight});
  view_->setLabelBounds(NotifierLabel::Counter, {kInitialWidth - kCounterWidth, 0, kCounterWidth, kStatusHeight});
  view_->setListBounds({0, 0, kInitialWidth, kInitialHeight});
}

void frmPopQ::Form_Unload() {
  timer1_->setEnabled(false);
  tmrClean_->setEnabled(false);
  shown_ = false;
  // Zeroed here so the next progress display counts from 0.
  state_.cleanedItems = 0;
  // Everything goes with the window; the next use starts afresh.
  view_.reset();
  hwnd_ = 0;
  closing_ = false;
  shownBeforeProgress_ = false;
  progressActive_ = false;
  fadeLevel_ = 255;
  fadeSteps_ = 0;
  closeSeconds_ = kDefaultCloseSeconds;
  autoClose_ = true;
  selectedFields_.clear();
  geometrySaved_ = false;
  savedTop_ = savedLeft_ = savedWidth_ = savedHeight_ = 0;
  resumeStatus_.clear();
  visitCaption_.clear();
  inLayout_ = false;
}

// --- The list ----------------------------------------------------------------------------------

void frmPopQ::RefreshNotifier() {
  if (closing_) return;
  if (!state_.showNotifier || state_.cleaning || state_.busy) return;
  p_.loop.pumpPending();
  // A tick or another refresh that ran meanwhile may have begun closing the window.
  if (closing_) return;
  // The window is at full opacity with the fade stopped while the list is rebuilt; IsVisisble
  // turns the fade back on, from level 255 when already shown or through StartAutoClose on a first
  // show.
  Transparency(255);
  timer1_->setEnabled(false);
  platform::INotifierView& f = Form();
  std::vector<std::string> keep;
  keep.reserve(static_cast<std::size_t>(f.lineCount()));
  // The old lines are kept before clearing because the new records are added first, so they go on
  // top with the old lines below them.
  for (int i = 0; i < f.lineCount(); ++i) keep.push_back(f.line(i));
  f.clearList();
  // A store that is not there stops the refresh where it is: what was listed and marked so far
  // stays, nothing more is added and the window is not shown.
  if (!ListPendingAdRules() || !ListPendingCookies()) return;
  // Old lines refill only up to 20 lines in all: with 3 new lines and 25 kept, 17 old lines
  // return, and once the new lines reach 20 none do.
  for (const std::string& line : keep) {
    if (f.lineCount() >= kMaxLines) break;
    if (!line.empty()) f.addLine(line);
  }
  // The header line goes in only while the window is not yet shown, so it ends a first listing.
  if (!shown_) f.addLine(kHeaderLine);
  if (f.lineCount() > 0) f.selectLine(0);
  IsVisisble(true);
  // Showing the notifier never takes the focus from the browser.
  if (view_) {
    view_->releaseFocus();
    view_->redraw();
  }
}

bool frmPopQ::ListPending(store::clsXMLrecordset* rs, const std::string& filter,
                          const std::function<std::string(store::clsXMLrecordset&)>& lineOf) {
  if (!rs) return false;
  rs->Filter(filter);
  std::int32_t count = rs->RecordCount();
  if (count > 0) {
    rs->MoveFirst();
    // n is the last index taken: 30 matches give n = 20 and 21 records, 5 matches give n = 4 and
    // all 5; the loop also stops at Eof.
    int n = std::min<std::int32_t>(count - 1, kMaxNewRecords - 1);
    // One time stamp serves the whole batch, formatted against itself, so it is always the
    // "hh:mm:ss AM" form of today.
    std::string now = FormatEventTime(p_.clock.now(), false, p_.clock.now());
    for (int i = 0; i <= n && !rs->Eof(); ++i) {
      // The field is added to records that lack it and set before lineOf runs, so a record whose
      // line is empty is still marked and not listed again.
      rs->AddMissingField("temp");
      rs->SetField("temp", "Yes");
      std::string line = lineOf(*rs);
      if (!line.empty()) Form().addLine(now + line);
      rs->MoveNext();
    }
  }
  // The filter is cleared only on this path, so later users of the long-lived recordset see every
  // record.
  rs->Filter("");
  return true;
}

bool frmPopQ::ListPendingAdRules() {
  return ListPending(host_.rsAdControl(), kPendingAdRules, [](store::clsXMLrecordset& rs) {
    return std::string(" PopUp ") + rs.GetField("action") + kTab + rs.GetField("link") + kTab + rs.GetField("site");
  });
}

bool frmPopQ::ListPendingCookies() {
  return ListPending(host_.rsCookieControl(), kPendingCookies, [](store::clsXMLrecordset& rs) {
    // A cookie allowed for an hour is marked shown but not listed.
    if (rs.GetField("special") == "1 Hour") return std::string();
    // The cookie line ends with a TAB, so it still splits into three fields, the last one empty.
    return std::string(" Cookie Crunch") + kTab + rs.GetField("url") + kTab;
  });
}

std::vector<std::string> frmPopQ::SplitLine(const std::string& line) { return text::split(line, "\t"); }

// --- Showing, placing, closing -----------------------------------------------------------------

void frmPopQ::IsVisisble(bool show) {
  if (closing_) return;
  if (!show) {
    CloseNotifier();
    return;
  }
  platform::INotifierView& f = Form();
  if (!ProgressRunning()) {
    Rect l = f.listBounds();
    l.top = 0;
    f.setListBounds(l);
  }
  // When already shown, only a progress display (status label visible) is brought to the front and
  // the fade rule reapplied; nothing is placed again.
  if (shown_) {
    if (f.labelVisible(NotifierLabel::Status)) host_.FromFront(hwnd_, "x");
    ApplyTimer1Rule();
    return;
  }

  // The default place: beside the task bar, in the corner nearest to where notices appear.
  const int tpp = TwipsPerPixel();
  INotifierHost::Taskbar tb = host_.TaskbarRect();
  // Task-bar pixels become twips to match the window's bounds. For example, at 15 twips a pixel
  // with a 1920-pixel bottom task bar at left 0 and top 1040, a 4470 x 495 window gets defaultTop
  // 15600 - 495 = 15105 and defaultLeft 14400 - 2235 = 12165.
  const double tbLeft = tb.left * tpp, tbTop = tb.top * tpp, tbWidth = tb.width * tpp;
  const Rect now = f.bounds();
  const int height = now.height, width = now.width;
  const int screenW = ScreenWidth(), screenH = ScreenHeight();
  int defaultTop = 0, defaultLeft = 0;
  switch (tb.edge) {
    case 3:  // bottom: centred over the task bar, directly above it
      defaultTop = roundEven(tbTop - height);
      defaultLeft = roundEven(tbLeft + tbWidth / 2 - width / 2.0);
      break;
    case 2:  // right: in the bottom corner, just left of the task bar
      defaultTop = screenH - height;
      defaultLeft = roundEven(tbLeft - width);
      break;
    default:  // left or top: the bottom right corner
      defaultTop = screenH - height;
      defaultLeft = screenW - width;
      break;
  }
  // Saved values win unless they put the window off screen: top is dropped when the bottom would
  // pass the screen, and left when the window starts right of the screen or lies wholly left of
  // it; width is taken as saved and height is at least 375.
  int top = ReadWholeSetting("_top", defaultTop);
  if (top + height > screenH) top = defaultTop;
  int left = ReadWholeSetting("_left", defaultLeft);
  if (left > screenW || left < -width) left = defaultLeft;
  int newWidth = ReadWholeSetting("_width", width);
  int newHeight = std::max(ReadWholeSetting("_height", height), kMinHeight);
  f.setBounds({left, top, newWidth, newHeight});

  for (NotifierLabel which : {NotifierLabel::Status, NotifierLabel::Counter}) {
    Rect r = f.labelBounds(which);
    r.top = 0;
    f.setLabelBounds(which, r);
  }
  Rect l = f.listBounds();
  l.top = 0;
  l.left = 0;
  f.setListBounds(l);
  visitCaption_ = "&Visit Us at " + state_.vendorWebSite;
  // shown_ is still false here, so this layout writes no position.
  Form_Resize();
  // Any saved value other than "False" (trimmed, any case) leaves auto-close on, and so does a
  // missing setting.
  autoClose_ = !text::iequals(text::trim(host_.ReadSetting(std::string(kFormName) + "_AutoClose", "True")), "False");

  // An empty list with auto-close checked is not displayed; it still fades, and so closes.
  if (f.lineCount() > 0 || !autoClose_) {
    if (f.lineCount() == 0) f.addLine(kHeaderLine);
    host_.FromFront(hwnd_, "x");
  }
  shown_ = true;
  StartAutoClose();
  if (view_ && view_->labelVisible(NotifierLabel::Status)) host_.FromFront(hwnd_, "x");
  ApplyTimer1Rule();
}

void frmPopQ::ApplyTimer1Rule() { timer1_->setEnabled(autoClose_ && !ProgressRunning() && !closing_); }

void frmPopQ::CloseNotifier() {
  if (!shown_) return;
  // closing_ makes the entry points return while the window hides; Form_Unload clears it again, so
  // it is set only during this call. A window that is loaded but not shown stays loaded.
  closing_ = true;
  timer1_->setEnabled(false);
  tmrClean_->setEnabled(false);
  if (hwnd_) p_.windows.show(hwnd_, platform::ShowCommand::Hide);
  shown_ = false;
  Form_Unload();
}

// --- Fading ------------------------------------------------------------------------------------

void frmPopQ::Transparency(int level) {
  fadeLevel_ = level;
  Form();
  host_.SetTransparency(hwnd_, level);
}

void frmPopQ::StartAutoClose() {
  timer1_->setEnabled(false);
  if (closing_) return;
  closeSeconds_ = ReadWholeSetting("_CloseSeconds", kDefaultCloseSeconds);
  fadeLevel_ = 255;
  // The steps are the close seconds over the 3-second tick: 30 s gives 10 steps, and 1 s gives 0,
  // which Timer1_Timer treats as 1.
  fadeSteps_ = roundEven(closeSeconds_ / (kTimer1Interval / 1000.0));
  // Loading first makes hwnd_ valid; a level of 0 tells the host to make the window plainly
  // opaque.
  Form();
  host_.SetTransparency(hwnd_, 0);
  if (autoClose_ && !closing_) timer1_->setEnabled(true);
}

void frmPopQ::Timer1_Timer() {
  // Fewer than one step (close seconds below 2): the whole fade is one tick.
  const int steps = std::max(fadeSteps_, 1);
  // With 10 steps each tick takes 25.5: 255 → 230 (229.5 goes to even) → 204 → 178 → … → 22 → -4,
  // so the tenth tick, about 30 s after the start, closes the window.
  fadeLevel_ = roundEven(fadeLevel_ - 255.0 / steps);
  if (fadeLevel_ >= 255) return;
  if (fadeLevel_ >= 1) {
    host_.SetTransparency(hwnd_, fadeLevel_);
    return;
  }
  // At 0 or below the window closes, unless a progress display runs, which keeps it open.
  if (!shown_) timer1_->setEnabled(false);
  if (!ProgressRunning()) CloseNotifier();
}

// --- Progress display --------------------------------------------------------------------------

void frmPopQ::BeginProgress(const std::string& message) {
  if (closing_) return;
  state_.pauseRequest = false;
  // Only a message naming "Temp Folder" leaves the idle countdown as it is; pauseRequest and the
  // countdown change even when the next line returns early.
  if (!text::contains(message, "Temp Folder")) host_.SetIdleCountdown("0");
  if (ProgressRunning() || !state_.showCleaning || closing_) return;
  progressActive_ = true;
  platform::INotifierView& f = Form();
  // An empty message shows the cleaning text in the title-bar colours; any other message shows on
  // pale green, with the list's load-time colours and normal weight.
  if (message.empty()) {
    f.setLabelText(NotifierLabel::Status, kCleaningText);
    f.setLabelColours(NotifierLabel::Status, f.activeTitleBack(), f.activeTitleText());
  } else {
    f.setLabelText(NotifierLabel::Status, message);
    f.setLabelColours(NotifierLabel::Status, kPaleGreen, kBlack);
    f.setListColours(savedListBack_, savedListText_);
    f.setListBold(false);
  }
  resumeStatus_ = f.labelText(NotifierLabel::Status);
  SetPauseState(false);
  Form().redraw();
  // EndProgress uses this to decide whether the window stays shown once the work ends.
  shownBeforeProgress_ = shown_;
  // tmrClean_ is still off here, so IsVisisble lays out and places the window as for a normal show
  // and may start the fade, which the lines below stop.
  IsVisisble(true);
  SavePosition();
  timer1_->setEnabled(false);
  platform::INotifierView& g = Form();
  g.setLabelColours(NotifierLabel::Counter, kPaleGreen, kBlack);
  g.setLabelText(NotifierLabel::Counter, std::to_string(state_.cleanedItems));
  g.redraw();
  if (g.lineCount() == 0) g.addLine(kHeaderLine);
  // Enabling tmrClean_ is what makes ProgressRunning true; it has to come before Form_Resize so
  // the list moves below the status strip and the labels appear.
  if (!closing_) tmrClean_->setEnabled(true);
  Form_Resize();
  host_.FromFront(hwnd_, "x");
  // "x" shows the window on top, then "s-2" takes it out of the topmost layer.
  host_.FromFront(hwnd_, "s-2");
  if (view_) view_->releaseFocus();
  p_.loop.pumpPending();
}

void frmPopQ::tmrClean_Timer() {
  if (!shown_) tmrClean_->setEnabled(false);
  if (closing_ || !view_) return;
  view_->setLabelText(NotifierLabel::Counter, std::to_string(state_.cleanedItems));
  view_->redraw();
}

void frmPopQ::SetPauseState(bool paused) {
  if (closing_) return;
  platform::INotifierView& f = Form();
  fadeLevel_ = 255;
  // Each pause or resume shows the window plainly opaque at full fade level and replaces the list
  // with the single start or pause line.
  host_.SetTransparency(hwnd_, 0);
  f.clearList();
  f.releaseFocus();
  if (paused) {
    f.setLabelText(NotifierLabel::Status, kPausedText);
    f.addLine(kStartLine);
    // A count of 1 holds the scheduled cleaning, and the countdown's timer runs so the count goes
    // on; state_.resumeItemText keeps the status text the run began with.
    state_.resumeItemText = resumeStatus_;
    host_.SetIdleCountdown("1");
    host_.SetIdleTimer(true);
  } else {
    host_.SetIdleCountdown("0");
    host_.SetIdleTimer(false);
    if (!resumeStatus_.empty()) f.setLabelText(NotifierLabel::Status, resumeStatus_);
    f.addLine(kPauseLine);
  }
  f.redraw();
}

void frmPopQ::EndProgress(bool paused) {
  if (closing_) return;
  // progressActive_ is cleared only by Form_Unload, so once BeginProgress has run on this window
  // this test closes it only when state_.enabled is off.
  if ((!timer1_->enabled() && !shownBeforeProgress_ && !progressActive_) || !state_.enabled) {
    IsVisisble(false);
    return;
  }
  if (paused || state_.pauseRequest) {
    SetPauseState(true);
  } else {
    platform::INotifierView& f = Form();
    f.setLabelText(NotifierLabel::Status, kCompletedText);
    host_.SetIdleCountdown("0");
    f.clearList();
    f.addLine(kHeaderLine);
    f.setListBold(false);
  }
  platform::INotifierView& f = Form();
  f.releaseFocus();
  f.redraw();
  // Stopping tmrClean_ ends the progress display as ProgressRunning sees it; the labels stay as
  // laid out until the next Form_Resize.
  tmrClean_->setEnabled(false);
  f.setLabelColours(NotifierLabel::Counter, f.activeTitleBack(), f.activeTitleText());
  // A window that was shown before the work counts as shown again, and only a shown window starts
  // a fresh fade.
  if (!shown_) shown_ = shownBeforeProgress_;
  if (shown_) StartAutoClose();
}

std::string frmPopQ::StatusText() const { return view_ ? view_->labelText(NotifierLabel::Status) : std::string(); }

void frmPopQ::ShowStatus(const std::string& text) {
  if (closing_) return;
  Form().setLabelText(NotifierLabel::Status, text);
}

void frmPopQ::SetCounterRefresh(bool running) {
  // Stopping is allowed while closing but starting is not; Form() loads the window first, and a
  // running refresh makes ProgressRunning true for layout and fading.
  if (closing_ && running) return;
  Form();
  tmrClean_->setEnabled(running);
}

// --- Presses -----------------------------------------------------------------------------------

void frmPopQ::lblMessage_MouseDown(int button, int shift, int x, int y) {
  if (closing_) return;
  platform::INotifierView& f = Form();
  host_.SetTransparency(hwnd_, 0);
  // The test ignores case, so "Cancel" or "CANCEL" in the status line also cancels.
  if (text::contains(text::toLower(f.labelText(NotifierLabel::Status)), "cancel")) {
    // The cookie cleaning stops at its next look at these flags.
    state_.pauseRequest = true;
    state_.crunchCookies = false;
    f.setLabelText(NotifierLabel::Status, kCancellingText);
    return;
  }
  lstNotification_MouseDown(button, shift, x, y);
}

void frmPopQ::lstNotification_MouseDown(int, int, int, int) {
  if (closing_ || !view_) return;
  platform::INotifierView& f = *view_;
  // Only kStartLine and kPauseLine contain "Click HERE", so presses on event lines do nothing.
  if (!text::contains(f.line(0), "Click HERE")) return;
  // The pause line of a progress display: the press pauses or resumes the scheduled cleaning.
  f.releaseFocus();
  // kPausedText holds "PAUSED", so a paused display resumes and any other status pauses.
  if (!text::contains(f.labelText(NotifierLabel::Status), "PAUSED")) {
    state_.pauseRequest = true;
    SetPauseState(true);
  } else {
    state_.pauseRequest = false;
    SetPauseState(false);
    // The held cleaning starts at the main window's next tick.
    host_.SetIdleCountdown("6");
    // SetPauseState(false) has just set "0" and stopped the timer; these two calls then override
    // it with a count of 6 and a 1 ms interval.
    host_.SetIdleTimer(true, 1);
  }
}

// --- Layout and position -----------------------------------------------------------------------

void frmPopQ::Form_Resize() {
  // inLayout_ keeps a resize event raised during this layout from re-entering it.
  if (inLayout_ || !view_) return;
  inLayout_ = true;
  platform::INotifierView& f = *view_;
  Rect b = f.bounds();
  // The minimum is 2550 x 375 twips: for example, a 2000 x 300 window is set to 2550 x 375.
  if (b.height < kMinHeight || b.width < kMinWidth) {
    b.height = std::max(b.height, kMinHeight);
    b.width = std::max(b.width, kMinWidth);
    f.setBounds(b);
  }
  const bool progress = ProgressRunning();
  // During progress the list starts below the 255-twip status strip: a 4470 x 495 window gives the
  // list {0, 255, 4470, 240}, the status label 3495 twips and the counter the last 975.
  const int listTop = progress ? kStatusHeight : 0;
  Rect list{0, listTop, b.width, std::max(b.height - listTop, 0)};
  f.setListBounds(list);
  if (shown_) {
    if (progress) {
      f.setLabelBounds(NotifierLabel::Status, {0, 0, list.width - kCounterWidth, kStatusHeight});
      f.setLabelBounds(NotifierLabel::Counter, {list.width - kCounterWidth, 0, kCounterWidth, kStatusHeight});
    } else {
      // Outside progress each layout of a shown window stores its geometry, so the next show
      // reopens it at that geometry.
      SavePosition();
    }
  }
  f.setLabelVisible(NotifierLabel::Status, progress);
  f.setLabelVisible(NotifierLabel::Counter, progress);
  f.releaseFocus();
  inLayout_ = false;
}

bool frmPopQ::SavePosition() {
  if (!view_) return false;
  Rect b = view_->bounds();
  // The first call after a load always writes; later calls write only when one of the four values
  // differs from the cached copy.
  bool changed = !geometrySaved_ || b.height != savedHeight_ || b.width != savedWidth_ || b.top != savedTop_ ||
                 b.left != savedLeft_;
  if (changed) {
    const std::string name = kFormName;
    host_.WriteSetting(name + "_left", std::to_string(b.left));
    host_.WriteSetting(name + "_top", std::to_string(b.top));
    host_.WriteSetting(name + "_width", std::to_string(b.width));
    host_.WriteSetting(name + "_height", std::to_string(b.height));
  }
  geometrySaved_ = true;
  savedTop_ = b.top;
  savedLeft_ = b.left;
  savedWidth_ = b.width;
  savedHeight_ = b.height;
  return changed;
}

int frmPopQ::ReadWholeSetting(const std::string& suffix, int defaultValue) {
  // The key is the form name plus the suffix, for example "frmPopQ_top"; the default goes in as
  // text, so an unread value parses back to it.
  std::string value = host_.ReadSetting(std::string(kFormName) + suffix, std::to_string(defaultValue));
  std::optional<std::int32_t> n = text::toInt32(text::trim(value));
  // A value that is not a whole 32-bit number is logged, and the default is used instead.
  if (!n) {
    reportError("ReadSetting", kModule, std::string(kFormName) + suffix + " is not a whole number: " + value);
    return defaultValue;
  }
  return *n;
}

int frmPopQ::TwipsPerPixel() const {
  int tpp = p_.windows.twipsPerPixel();
  // A platform answer of 0 or less falls back to 15 twips a pixel.
  return tpp > 0 ? tpp : 15;
}
// Screen sizes are in twips, as window bounds are: 1920 pixels at 15 twips a pixel give 28800.
int frmPopQ::ScreenWidth() const { return p_.windows.screenRect().width * TwipsPerPixel(); }
int frmPopQ::ScreenHeight() const { return p_.windows.screenRect().height * TwipsPerPixel(); }

// --- Event times -------------------------------------------------------------------------------

std::string frmPopQ::FormatEventTime(const DateTime& date, bool suppressOld, const DateTime& now) {
  if (date == DateTime{}) return {};
  char buf[32];
  // On the same calendar day the time uses a 12-hour clock: hour 0 reads 12 AM, and 13:04:05 reads
  // "01:04:05 PM".
  if (date.year() == now.year() && date.month() == now.month() && date.day() == now.day()) {
    int h = date.hour() % 12;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", h == 0 ? 12 : h, date.minute(), date.second(),
                  date.hour() < 12 ? "AM" : "PM");
    return buf;
  }
  if (suppressOld) return {};
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", date.year(), date.month(), date.day());
  return buf;
}

std::string frmPopQ::FormatEventTime(const std::string& date, bool suppressOld, const DateTime& now) {
  std::string d = text::trim(date);
  // "12:00:00 AM" is how an unset date reads.
  if (d.empty() || d == "12:00:00 AM") return {};
  // Text that does not parse gives no time, as an unset date does.
  std::optional<DateTime> parsed = DateTime::parse(d);
  if (!parsed) return {};
  return FormatEventTime(*parsed, suppressOld, now);
}

}  // namespace vornex::notifier
