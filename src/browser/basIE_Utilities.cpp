#include "browser/basIE_Utilities.h"

#include <algorithm>
#include <cstdio>

#include "common/Text.h"

namespace vornex::browser {
namespace {

using platform::RegRoot;

// A text value of the settings store; a number reads as its decimal text; empty when missing.
std::string readText(IEUtilities& ie, RegRoot root, const char* key, const std::string& name) {
  auto v = ie.platform.registry.readValue(root, key, name);
  if (!v) return {};
  return v->type == platform::RegType::String ? text::trimAtNull(v->text) : std::to_string(v->number);
}

bool writeText(IEUtilities& ie, const std::string& name, const std::string& value) {
  if (!ie.platform.registry.createKey(RegRoot::CurrentUser, kIEMainKey)) return false;
  return ie.platform.registry.writeValue(RegRoot::CurrentUser, kIEMainKey, name, {platform::RegType::String, value, 0});
}

// num / den rounded to an integer, a half to the even neighbour, as the integer conversion of
// the time did. Exact, so that a half stays a half. den > 0.
long roundHalfEven(long long num, long long den) {
  long long q = num / den, r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
  return static_cast<long>(q);
}

// What an unset value reads as.
std::string orDefault(std::string v, const char* fallback) { return v.empty() ? std::string(fallback) : v; }

}  // namespace

void OpenURL(IEUtilities& ie, const std::string& url) {
  // The answer does not matter: asking consumes the click that led here.
  if (ie.mouseClick) ie.mouseClick();
  if (!ie.state.loginDialogOpen) LaunchProcess(ie, url, false);
}

bool LaunchProcess(IEUtilities& ie, const std::string& command, bool direct) {
  auto& procs = ie.platform.processes;
  if (direct) return procs.startProcess(command) != 0;
  std::int32_t code = 0;
  std::string exe = DefaultBrowserPath(ie, code);
  if (code <= 32) return false;
  // The address goes to the browser as one argument, so nothing in it can change what is run.
  std::vector<std::string> args;
  if (!command.empty()) args.push_back(command);
  platform::ProcessId pid = procs.startProgram(exe, args);
  if (pid == 0) return false;
  ie.state.launchedBrowserPid = pid;
  return true;
}

std::string DefaultBrowserPath(IEUtilities& ie, std::int32_t& code) {
  std::string path = text::trimAtNull(ie.platform.processes.defaultBrowserPath());
  // The codes of the system call this stands for: 42 found, 31 no program is associated.
  code = path.empty() ? 31 : 42;
  return path;
}

std::string TrimAtNull(std::string_view t) { return text::trimAtNull(t); }

std::string TempFolder(IEUtilities& ie) {
  std::string f = text::trimAtNull(ie.platform.folders.tempFolder());
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

void NotifyBrowsers(IEUtilities& ie, platform::WindowHandle& hwnd) {
  auto& browsers = ie.platform.browsers;
  if (hwnd != 0) {
    browsers.notifySettingsChanged(hwnd, kSettingsChangedTimeoutMs);
    return;
  }
  auto shell = browsers.shellWindows();
  if (!shell) return;
  for (const auto& b : shell->items()) {
    platform::WindowHandle h = b ? b->hwnd() : 0;
    if (h == 0) continue;  // a window whose handle can't be read
    hwnd = h;
    browsers.notifySettingsChanged(h, kSettingsChangedTimeoutMs);
  }
}

platform::WindowHandle FindProcessWindow(IEUtilities& ie, platform::ProcessId processId,
                                         platform::WindowHandle startHwnd) {
  auto& windows = ie.platform.windows;
  auto list = windows.topLevelWindows();
  auto it = std::find(list.begin(), list.end(), startHwnd);
  // A window's parent, as that call reads it, is its owner for a top-level window: an owned
  // window (a dialog, a tool window) is not the process's main window either.
  for (; it != list.end(); ++it)
    if (windows.parentOf(*it) == 0 && windows.ownerOf(*it) == 0 && windows.processOf(*it) == processId) return *it;
  return 0;
}

std::string NewTempFileName(IEUtilities& ie) {
  std::string folder = TempFolder(ie);
  if (folder.empty()) return {};
  auto& files = ie.platform.files;
  // Like the system's own temporary names: start from the clock, count up past names in use.
  auto start = static_cast<unsigned>(ie.platform.clock.now().ms() & 0xFFFF);
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned n = (start + i) & 0xFFFF;
    if (n == 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%s%04X.tmp", kTempFilePrefix, n);
    std::string path = folder + name;
    if (files.createNewFile(path)) return name;
    // A name in use: try the next. Anything else (no folder, no right to write) ends here.
    if (!files.exists(path)) return {};
  }
  return {};
}

std::string IEVersion(IEUtilities& ie) { return readText(ie, RegRoot::LocalMachine, kIEKey, "Version"); }

std::string IEWindowTitle(IEUtilities& ie) {
  return text::toLower(
      orDefault(readText(ie, RegRoot::CurrentUser, kIEMainKey, "Window Title"), "microsoft internet explorer"));
}

std::string GetStartPage(IEUtilities& ie) { return readText(ie, RegRoot::CurrentUser, kIEMainKey, "Start Page"); }

bool SetStartPage(IEUtilities& ie, const std::string& url) { return writeText(ie, "Start Page", url); }

std::string GetPlayAnimations(IEUtilities& ie) {
  return orDefault(readText(ie, RegRoot::CurrentUser, kIEMainKey, "Play_Animations"), "yes");
}

void SetPlayAnimations(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd) {
  writeText(ie, "Play_Animations", value);
  NotifyBrowsers(ie, hwnd);
}

std::string GetScriptDebugger(IEUtilities& ie) {
  std::string v = orDefault(readText(ie, RegRoot::CurrentUser, kIEMainKey, "Disable Script Debugger"), "no");
  if (v == "no") return v;
  return orDefault(readText(ie, RegRoot::CurrentUser, kIEMainKey, "DisableScriptDebuggerIE"), "no");
}

void SetScriptDebugger(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd) {
  writeText(ie, "Disable Script Debugger", value);
  writeText(ie, "DisableScriptDebuggerIE", value);
  NotifyBrowsers(ie, hwnd);
}

void SetErrorDialog(IEUtilities& ie, const std::string& value, platform::WindowHandle& hwnd) {
  writeText(ie, "Error Dlg Displayed On Every Error", value);
  NotifyBrowsers(ie, hwnd);
}

void ScaleConfigFont(const platform::ElementPtr& element, std::int32_t windowWidth, std::int32_t screenWidth) {
  if (!element || windowWidth <= 0) return;
  auto doc = element->ownerDocument();
  auto win = doc ? doc->parentWindow() : nullptr;
  long avail = win ? win->screenAvailWidth() : 0;
  long a = roundHalfEven(static_cast<long long>(avail) * 100, 720);
  long b = roundHalfEven(static_cast<long long>(screenWidth) * 100, windowWidth);
  long percent = std::clamp(100 + a - b, 80L, 100000L);
  std::string want = std::to_string(percent) + "%";
  auto setFont = [&](const platform::ElementPtr& e) {
    auto st = e ? e->style() : nullptr;
    if (st && st->fontSize() != want) st->set("fontSize", want);
  };
  setFont(element);
  if (!doc) return;
  auto show = doc->getElementById("showpage");
  if (!show) return;
  // The page shown in the "showpage" frame, or, for a plain element, its own page.
  auto frame = show->contentWindow();
  auto shown = frame ? frame->document() : show->ownerDocument();
  if (!shown) return;
  setFont(shown->body());
  if (shown->getElementById("ScrollContainer"))
    if (auto sc = shown->getElementById("scrollcontainer")) sc->callMethod("Resizing");
}

}  // namespace vornex::browser
