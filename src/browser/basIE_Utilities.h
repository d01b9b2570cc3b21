#pragma once
// The shared browser utilities of the module basIE: opening an address in a new browser process,
// the default browser and the temp folder, telling the open browser windows that their settings
// changed, finding a process's top-level window, temporary file names, the browser's own settings
// in the settings store, and the font scaling of the configuration window. No operation reports
// a failure: a step that fails is skipped and the operation answers what it has (an empty text,
// 0 or false).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/IHtml.h"
#include "platform/Platform.h"
#include "state/AppState.h"

namespace vornex::browser {

// The browser's settings key under the current user's root, and its version key under the
// machine's.
inline constexpr const char* kIEKey = "Software\\Microsoft\\Internet Explorer";
inline constexpr const char* kIEMainKey = "Software\\Microsoft\\Internet Explorer\\Main";
// What the browser windows are given to re-read their settings, and how long each may take.
inline constexpr int kSettingsChangedTimeoutMs = 2000;
// Temporary files of the program are named "~qdx" + four hex digits + ".tmp".
inline constexpr const char* kTempFilePrefix = "~qdx";

// What the utilities reach.
struct IEUtilities {
  platform::Platform& platform;  // its settings store holds the browser's settings
  state::AppState& state;        // the login-dialog flag; the launched-browser process id
  // The click test of the system services; asking it consumes the pending click.
  std::function<bool()> mouseClick;
};

// Consumes the pending click, then, unless the password dialog is open, opens url in a new
// browser process.
void OpenURL(IEUtilities& ie, const std::string& url);
// direct: starts command as a command line. Otherwise starts the default browser with command as
// its one argument (never read as command-line syntax) and keeps the new process's id as the
// launched-browser process id. True when a process was started.
bool LaunchProcess(IEUtilities& ie, const std::string& command, bool direct);
// The program that opens web pages, cut at the first NUL; code above 32 means it was found.
std::string DefaultBrowserPath(IEUtilities& ie, std::int32_t& code);
// The text before the first NUL, or the whole text.
std::string TrimAtNull(std::string_view text);
// The temp folder, ending with a separator.
std::string TempFolder(IEUtilities& ie);
// Tells hwnd (when not 0), or else every window of a fresh shell-windows list, that the browser's
// settings changed, waiting at most 2000 ms for each. hwnd is left holding the last handle told.
void NotifyBrowsers(IEUtilities& ie, platform::WindowHandle& hwnd);
// From startHwnd on in the window list, the first window without a parent that belongs to
// processId; 0 when none.
platform::WindowHandle FindProcessWindow(IEUtilities& ie, platform::ProcessId processId,
                                         platform::WindowHandle startHwnd);
// Creates a new empty file "~qdxXXXX.tmp" in the temp folder and answers its name without the
// folder; empty when none could be made.
std::string NewTempFileName(IEUtilities& ie);
// The browser's version (the machine's "Version"); empty when missing.
std::string IEVersion(IEUtilities& ie);
// The browser's name in its window titles, in lower case ("microsoft internet explorer" unless set).
std::string IEWindowTitle(IEUtilities& ie);
std::string GetStartPage(IEUtilities& ie);
bool SetStartPage(IEUtilities& ie, const std::string& url);
// "yes" unless set.
std::string GetPlayAnimations(IEUtilities& ie);
void SetPlayAnimations(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd);
// "Disable Script Debugger" ("no" unless set); when that is not "no", "DisableScriptDebuggerIE"
// ("no" unless set) instead.
std::string GetScriptDebugger(IEUtilities& ie);
void SetScriptDebugger(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd);
void SetErrorDialog(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd);
// Scales the configuration window's font to its size: 100 + (available screen width / 720) -
// (screenWidth / windowWidth), in percent, at least 80, on element and on the body of the page
// shown in "showpage"; then lets that page's scroll container resize itself.
void ScaleConfigFont(const platform::ElementPtr& element, std::int32_t windowWidth, std::int32_t screenWidth);

}  // namespace vornex::browser
