/*
 * The factory makes configuration window doubles and remembers the last one. Given platform
 * windows, a configuration window creates a top-level window and a child text box whose set-text
 * calls go to the factory's onText; without them it only keeps its visible flag. The about window
 * double creates its about and cookie-warning windows on demand and destroys both when unloaded.
 */
#include "doubles/ConfigWindow.h"

namespace vornex::doubles {

// The class of the text box the command channel's messages are set into.
constexpr const char* kTextBoxClass = "VornexTextBox";

std::unique_ptr<config::IConfigWindow> ConfigWindows::Create() {
  auto c = std::make_unique<ConfigWindow>(*this);
  last = c.get();
  return c;
}

ConfigWindow::ConfigWindow(ConfigWindows& factory) : f_(factory), report_(factory.report), windows_(factory.windows) {
  report_.call("config created");
  report_.show("config", "controller created");
}

ConfigWindow::~ConfigWindow() {
  destroyWindows();
  report_.call("config released");
  report_.show("config", "controller released");
}

void ConfigWindow::Show(const std::string& page) {
  report_.call("config show " + page);
  if (f_.onShow) f_.onShow();
  if (platform::IWindows* w = windows_) {
    // A window destroyed elsewhere is made again, with a new text box, instead of showing a stale
    // handle.
    if (!window_ || !w->exists(window_)) {
      platform::WindowSpec spec;
      spec.className = "VornexConfigWindow";
      spec.caption = "Ad Vornex Configuration";
      spec.visible = true;
      window_ = w->createWindow(spec);
      platform::WindowSpec box;
      box.className = kTextBoxClass;
      box.parent = window_;
      // onText is looked up when the text arrives, so a hook set on the factory after the window
      // was made still hears it.
      box.onSetText = [this](const std::string& t) {
        if (f_.onText) f_.onText(t);
      };
      textBox_ = w->createWindow(box);
    }
    w->show(window_, platform::ShowCommand::ShowNormal);
  }
  visible = true;
  // An empty page is told as cmdstats.
  report_.show("config", "page " + quoted(page.empty() ? "cmdstats" : page));
}

bool ConfigWindow::IsVisible() const {
  // With platform windows the answer comes from the window itself, and the flag set by Show is not
  // read.
  if (platform::IWindows* w = windows_) return window_ && w->exists(window_) && w->isVisible(window_);
  return visible;
}

void ConfigWindow::BringToFront() {
  report_.call("config to front");
  report_.show("config", "brought to the front");
}

void ConfigWindow::Unload() {
  report_.call("config unload");
  destroyWindows();
  visible = false;
}

void ConfigWindow::destroyWindows() {
  platform::IWindows* w = windows_;
  if (w && window_ && w->exists(window_)) w->destroyWindow(window_);
  // Both handles are cleared even when the window no longer existed, so the next Show makes fresh
  // ones.
  window_ = textBox_ = 0;
}

// The handle is taken by reference: a window is created only when the stored handle is zero or no
// longer exists, and the new handle is written back; with no windows it returns 0.
platform::WindowHandle AboutWindow::show(platform::WindowHandle& window, const char* caption) {
  if (!windows) return 0;
  if (!window || !windows->exists(window)) {
    platform::WindowSpec spec;
    spec.className = "VornexAboutWindow";
    spec.caption = caption;
    spec.visible = true;
    window = windows->createWindow(spec);
  }
  return window;
}

platform::WindowHandle AboutWindow::ShowAbout() {
  report.call("ShowAbout");
  if (!windows) return 0;
  show(window_, "About Ad Vornex");
  report.show("about", "shown");
  return window_;
}

// Unlike ShowAbout, this tells the transcript the warning was shown even without platform windows,
// and it always returns true.
bool AboutWindow::ShowCookieWarning() {
  report.call("ShowCookieWarning");
  show(warning_, "Crunch Cookies Warning - Ad Vornex");
  report.show("about", "cookie warning shown");
  return true;
}

void AboutWindow::Unload() {
  report.call("about unload");
  // Each handle is zeroed whether or not its window still existed.
  for (platform::WindowHandle* w : {&window_, &warning_}) {
    if (windows && *w && windows->exists(*w)) windows->destroyWindow(*w);
    *w = 0;
  }
}

}  // namespace vornex::doubles
