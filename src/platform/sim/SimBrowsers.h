#pragma once
// The simulated web browser as a whole: its windows (and the file-manager windows that share its
// window list), the shell-windows objects the program asks for, the pages of the simulated web,
// and the browser's settings, read from the settings store when the desktop has one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IBrowser.h"
#include "platform/IRegistry.h"
#include "platform/sim/SimBrowser.h"
#include "platform/sim/SimInternet.h"
#include "platform/sim/SimPages.h"

namespace vornex::sim {

class SimDesktop;
class SimShellWindows;

struct BrowserOpenOptions {
  BrowserKind kind = BrowserKind::Browser;
  bool visible = true;
  std::optional<platform::Rect> rect;  // default: cascaded from the last window
  platform::ProcessId pid = 0;         // 0: a browser process of its own
  StopAt stop = StopAt::Complete;
  std::string name;  // the window's name, as navigations aim at it
  // A browser control (kind Control) sits in this window of another program, fills it and
  // belongs to that program's process.
  platform::WindowHandle host = 0;
  // A control is in the shell-windows list only when its program registers it as a browser.
  bool registered = false;
  // A control whose host window shows the page's title as its caption.
  bool captionShowsTitle = false;
  // false: the window registers but never navigates (no address, ready state 0).
  bool navigate = true;
  // The window reports itself busy from the start.
  bool busy = false;
  // The window's caption instead of the browser's name (it changes when a page shows).
  std::string caption;
};

class SimBrowsers : public platform::IBrowsers {
 public:
  explicit SimBrowsers(SimDesktop& desk);

  std::shared_ptr<platform::IShellWindows> shellWindows() override;
  bool notifySettingsChanged(platform::WindowHandle window, int timeoutMs) override;
  SimInternet& internet() override { return internet_; }

  // Opens a window; it registers with the shell windows and then navigates to url (a browser
  // with no url goes to the start page; a file manager shows the folder url names), both when
  // the loop next runs. A control needs a host window that exists; null without one.
  std::shared_ptr<SimBrowser> open(const std::string& url, const BrowserOpenOptions& options = {});
  std::shared_ptr<SimBrowser> find(platform::WindowHandle h) const;
  // The open windows and controls in the order they opened.
  const std::vector<std::shared_ptr<SimBrowser>>& windows() const { return open_; }
  // Those of them in the shell-windows list: every window, and the controls registered as browsers.
  std::vector<std::shared_ptr<SimBrowser>> registeredWindows() const;
  SimPages& pages() { return pages_; }
  const SimPages& pages() const { return pages_; }

  // A program started: when it is the default browser, it opens a window on its first argument.
  void processStarted(platform::ProcessId pid, const std::string& program, const std::vector<std::string>& args);

  // The settings store the browser reads its settings from (none: built-in defaults).
  void setSettingsStore(const platform::IRegistry* r) { settings_ = r; }
  // Writes what an installed browser leaves in the settings store (its version), where missing.
  static void install(platform::IRegistry& store);
  // The version an installed browser registers.
  static constexpr const char* kVersion = "6.0.2900.2180";
  // The browser's name in its captions ("Microsoft Internet Explorer" unless set).
  std::string windowTitle() const;
  std::string startPage() const;

  // Writes every browser event and every page edit to the transcript.
  bool traceEvents = false;

  SimDesktop& desk() { return desk_; }
  // A window is gone: it leaves the list and the shell windows revoke it.
  void revoked(SimBrowser& b);
  void say(platform::WindowHandle h, const std::string& text);
  // The text with sandbox folders written as their script variables ($HOME, ...).
  std::string showPaths(const std::string& text) const;

 private:
  void fire(bool registered);
  std::string settingText(const std::string& name) const;

  SimDesktop& desk_;
  SimPages pages_;
  SimInternet internet_;
  std::vector<std::shared_ptr<SimBrowser>> open_;
  std::vector<std::weak_ptr<SimShellWindows>> collections_;
  const platform::IRegistry* settings_ = nullptr;
  long cookie_ = 0;
  int cascade_ = 0;
};

}  // namespace vornex::sim
