#pragma once
// The small operating-system services the rest of the program calls: platform detection, the
// login name, folders and the start-at-login entry, the quick-disable key and click tests, window
// handling, sound, the Messenger switch and the single-instance check. Every service swallows its
// own failures and answers its neutral result (empty text, 0, false).
//
// The few services that must not run twice at once (the sound, the key and click tests, window
// placement) carry a mark: a call that arrives while the same service runs returns at once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "shell/ReentryMark.h"
#include "shell/StateNames.h"
#include "store/MRegistry.h"

namespace vornex::shell {

class basSystem {
 public:
  // The activity test starts from the cursor position of this moment.
  basSystem(platform::Platform& platform, AppState& state, store::MRegistry& registry);

  // --- Platform, user, folders -------------------------------------------------------------
  // 2 = NT 5.0 or later, 1 = 9x family, 0 = older NT (and a version record that can't be read);
  // a system that states its class (one not numbered like those) has that class.
  static int PlatformClassOf(const platform::OsVersion& v);
  // Sets the platform class and version text ("platform id.major.minor") of the program state.
  void ReadPlatform();
  // The login name; empty when it can't be read.
  std::string GetWIndowsLoginUserID() const;
  std::string SpecialFolder(int folderId) const;

  // --- Start at login ------------------------------------------------------------------------
  // On this desktop the start shortcut is a start-at-login entry: <start-up folder>/<name>.desktop.
  static constexpr const char* kShortcutExtension = ".desktop";
  std::string StartShortcutPath(std::string_view name, int folderId) const;
  // Creates the entry that starts programFolder/<executable> without arguments; for every user
  // when the platform class is 2 and the machine root is chosen, else for this user.
  bool CreateStartShortcut(std::string_view programFolder, std::string_view name);
  // True when the entry was there and is gone. Folder id 8 deletes nothing.
  bool DeleteStartShortcut(std::string_view name, int folderId);
  // The text of an entry that starts `target` (a full path).
  static std::string DesktopEntry(std::string_view name, std::string_view target);

  // --- Keys and mouse ------------------------------------------------------------------------
  // At start: Ctrl and Shift held and the reset question answered Yes. Otherwise: Ctrl held, or
  // Shift held while Ctrl was not touched since the last call, or the protection is off.
  bool Disable_keydown(bool atStart);
  // The primary button was pressed since the last call, and Return or an unassigned key was not.
  bool MouseClick();
  // The cursor moved, or Tab or Return was pressed, since the last call.
  bool ActivityTest();

  // --- Windows -------------------------------------------------------------------------------
  enum FindMode { kEquals = 1, kContains = 2, kBeginsWith = 3 };
  // The first top-level window (front first) whose caption matches; 0 when none.
  platform::WindowHandle FindWindowByCaption(std::string_view text, int mode, bool caseSensitive, bool visibleOnly,
                                             platform::WindowHandle excluded) const;
  // Asks every top-level window of the window's process to close: all of them once the program
  // has started on platform class 2, else only those without an owner.
  void CloseProcessWindows(platform::WindowHandle w);
  std::string WindowClass(platform::WindowHandle w) const;
  std::string WindowTitle(platform::WindowHandle w) const;
  // Moves the window to the middle of the work area.
  void Centre(platform::WindowHandle w);
  // The cursor in the window's coordinates (twips from its top-left corner).
  platform::Point CursorIn(platform::WindowHandle w) const;
  struct TaskbarPosition {
    int left = 0, top = 0, width = 0, height = 0;
    int edge = 3;  // 0 left, 1 top, 2 right, 3 bottom
  };
  TaskbarPosition TaskbarRect() const;
  // "x" show and keep on top; "h" hide; "s" restore and show, then the rest as a z-order code;
  // anything else a z-order code: the window to place it after, -1 topmost, -2 not topmost,
  // 0 top. An empty code means "-1".
  void FromFront(platform::WindowHandle w, std::string_view code);
  // Platform class 2 only: a level above 0 makes the window that opaque, 0 or less solid.
  void SetTransparency(platform::WindowHandle w, int level);

  // --- Browser windows -----------------------------------------------------------------------
  // The top-level window of a browser object: its own handle; for a browser control that does not
  // tell it, the window whose caption shows a temporary unique title given to its page (the page's
  // name, then its address, each with the product's web-site name and the time), or else a window
  // whose caption contains "MSN"; the page gets its name back as its title. 0 when none is found.
  platform::WindowHandle BrowserWindow(const std::shared_ptr<platform::IWebBrowser>& browser,
                                       std::string_view productWebSite);
  // Asks the browser to quit. A browser control can't quit by itself (its window belongs to the
  // program that holds it): then its window (the one given, else BrowserWindow's) is closed with
  // every window of its process, unless its class names an application's own window
  // ("ApplicationWindow").
  void CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, platform::WindowHandle window,
                    std::string_view productWebSite);

  // --- Sound, programs, services -------------------------------------------------------------
  // Plays the file, never a default sound; an empty path beeps 500 Hz for 150 ms.
  bool PlayWavFile(std::string_view path, bool asynchronous);
  void run_program(std::string_view target);
  // Hide the process from the task list and show it again: only old systems have such a list,
  // and this desktop has none, so there is nothing to do.
  void MakeService() {}
  void NormalProcess() {}
  static constexpr const char* kMessengerKey = "SYSTEM\\CurrentControlSet\\Services\\Messenger";
  // Platform class 2: the Messenger service starts automatically ("Start" = 2).
  bool MessengerEnabled() const;
  // Platform class 2, where the service exists: "Start" = 2 or 4, then the restart notice.
  void MessengerSet(bool enable);

  // --- Single instance -----------------------------------------------------------------------
  // Looks for another running instance. No other: true only for the command line "quit".
  // Another and not "quit": it is activated (it opens its configuration window); true.
  // Another and "quit": unless exitAllowed refuses (exitRefused is then set, result false), it is
  // asked to close and this process waits about a second; true.
  // Where the platform has a single-instance channel, the first instance keeps listening on it and
  // hands each request to HandleInstanceRequest with onActivate, the main window's activation
  // handler: the channel must go before this object and the handler do. When sending to the
  // running instance fails (it was just ending), the channel is claimed once more and, when that
  // succeeds, this process goes on as the first instance.
  bool PrevInstance(platform::WindowHandle mainWindow, std::string_view commandLine,
                    const std::function<bool()>& exitAllowed = {}, bool* exitRefused = nullptr,
                    std::function<void()> onActivate = {});
  // What the running instance does with a later start's request (through the platform's
  // single-instance channel): "quit" closes its windows; anything else activates the main window.
  // A hidden window gets no activation from the desktop, so the activation handler is called
  // itself; without one the window is brought to the foreground.
  void HandleInstanceRequest(platform::WindowHandle mainWindow, const std::string& request,
                             const std::function<void()>& onActivate = {});
  // A desktop front end may take requests of its own (an address to open) before the ones above:
  // the hook answers true for a request it handled.
  void SetInstanceRequestHook(std::function<bool(const std::string&)> hook) { requestHook_ = std::move(hook); }

 private:
  using Mark = ReentryMark;
  std::function<bool(const std::string&)> requestHook_;
  void CloseWindowsOf(platform::ProcessId pid, bool ownerlessOnly);
  void WaitAboutASecond();

  platform::Platform& p_;
  AppState& state_;
  store::MRegistry& registry_;
  bool inPlayWav_ = false, inKeydown_ = false, inMouseClick_ = false, inFromFront_ = false;
  platform::Point lastCursor_;
};

}  // namespace vornex::shell
