/*
 * Wraps the platform object's services behind the calls the shell makes, and writes what it learns
 * into the shared AppState. ReadPlatform sets the platform class, and that value later decides
 * several things: transparency, the Messenger switch, the scope of the start entry and which
 * windows CloseProcessWindows closes. Each reentry flag (inKeydown_ and the others) turns a nested
 * call into an early neutral answer. Several failures are logged through reportError and answered
 * with false or nothing. The single-instance check uses the platform's channel when there is one,
 * and otherwise looks for the other instance by its window caption.
 */
#include "shell/basSystem.h"

#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::shell {
using platform::RegRoot;
using platform::WindowHandle;

// Seeding lastCursor_ here means the first ActivityTest reports movement only if the cursor moved
// after construction.
basSystem::basSystem(platform::Platform& platform, AppState& state, store::MRegistry& registry)
    : p_(platform), state_(state), registry_(registry), lastCursor_(platform.input.cursorPosition()) {}

// --- Platform, user, folders -------------------------------------------------------------------

int basSystem::PlatformClassOf(const platform::OsVersion& v) {
  if (!v.ok) return 0;
  // A class of 0 or more that the system reports wins over the id rules; any negative value falls
  // through to them.
  if (v.platformClass >= 0) return v.platformClass;
  // Example: id 2 with major 4 gives 0, and id 2 with major 5 gives 2.
  if (v.platformId == 2) return v.major < 5 ? 0 : 2;
  if (v.platformId == 1) return 1;
  return 0;
}

void basSystem::ReadPlatform() {
  platform::OsVersion v = p_.system.osVersion();
  state_.platformClass = PlatformClassOf(v);
  // Example: id 2, major 5, minor 1 gives "2.5.1".
  state_.versionText =
      v.ok ? std::to_string(v.platformId) + "." + std::to_string(v.major) + "." + std::to_string(v.minor)
           : std::string();
}

std::string basSystem::GetWIndowsLoginUserID() const { return text::trimAtNull(p_.system.loginName()); }

std::string basSystem::SpecialFolder(int folderId) const { return p_.folders.specialFolder(folderId); }

// --- Start at login ----------------------------------------------------------------------------

namespace {

// One argument of an Exec line: quoted, with the characters the launcher would read specially
// escaped, and "%" doubled so it is not taken for a field code.
std::string execArgument(std::string_view s) {
  // Example: the input a"b%c becomes "a\"b%%c", with the surrounding quotes added.
  std::string r = "\"";
  for (char c : s) {
    // The backslash goes in before the character, so the escape precedes it.
    if (c == '"' || c == '`' || c == '$' || c == '\\') r += '\\';
    if (c == '%') r += '%';
    r += c;
  }
  return r + "\"";
}

// The escapes of a string value of a desktop entry, applied over everything else.
std::string entryValue(std::string_view s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default: r += c;
    }
  }
  return r;
}

}  // namespace

std::string basSystem::DesktopEntry(std::string_view name, std::string_view target) {
  // The Exec value is escaped twice: execArgument first, then entryValue, so each backslash added
  // by execArgument appears doubled in the file.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         entryValue(name) +
         "\n"
         "Exec=" +
         entryValue(execArgument(target)) +
         "\n"
         "Terminal=false\n";
}

std::string basSystem::StartShortcutPath(std::string_view name, int folderId) const {
  std::string folder = p_.folders.specialFolder(folderId);
  // An unknown folder gives an empty path, and DeleteStartShortcut stops on that.
  if (folder.empty()) return {};
  // The separator is added only when missing, so "/a/autostart" and "/a/autostart/" give the same
  // path.
  if (folder.back() != '/') folder += '/';
  return folder + std::string(name) + kShortcutExtension;
}

bool basSystem::CreateStartShortcut(std::string_view programFolder, std::string_view name) {
  // Both conditions are needed for the all-users folder; anything else uses the user's start-up
  // folder.
  bool allUsers = state_.platformClass == 2 && state_.settingsRoot.chosen == RegRoot::LocalMachine;
  int id = allUsers ? platform::kCommonStartup : platform::kStartup;
  std::string folder = p_.folders.specialFolder(id);
  // Checked before anything is made on disk.
  if (folder.empty() || name.empty()) return false;
  std::string target(programFolder);
  // A trailing slash is added only when missing, so "/opt/app" and "/opt/app/" give the same
  // target.
  if (target.empty() || target.back() != '/') target += '/';
  target += p_.folders.executableName();
  // The start-up folder may not exist yet, so it is made before the entry is written.
  if (!p_.files.createFolder(folder, false)) {
    reportError("CreateStartShortcut", "basSystem", "cannot make " + folder);
    return false;
  }
  // The path is looked up again with the same id, so the entry lands in the folder just made.
  bool ok = p_.files.writeFileAtomically(StartShortcutPath(name, id), DesktopEntry(name, target), false);
  if (!ok) reportError("CreateStartShortcut", "basSystem", "cannot write the start-at-login entry");
  return ok;
}

bool basSystem::DeleteStartShortcut(std::string_view name, int folderId) {
  if (folderId == 8 || name.empty()) return false;
  std::string path = StartShortcutPath(name, folderId);
  if (path.empty() || !p_.files.exists(path)) return false;
  return p_.files.removeFile(path);
}

// --- Keys and mouse ----------------------------------------------------------------------------

bool basSystem::Disable_keydown(bool atStart) {
  // A call that arrives while another call is still inside this method answers false at once.
  Mark m(inKeydown_);
  if (!m.taken) return false;
  if (atStart) {
    // The reset question is asked only while both keys are held.
    if (!(p_.input.ctrlDown() && p_.input.shiftDown())) return false;
    platform::MessageBoxRequest q{kAppTitle, "Reset Vornex control files to installation defaults?",
                                  platform::MsgButtons::YesNo, platform::MsgIcon::Question, 0};
    return p_.dialogs.messageBox(q) == platform::MsgAnswer::Yes;
  }
  // Both Ctrl queries are made every time, so that each call starts afresh.
  bool ctrlHeld = p_.input.ctrlDown();
  bool ctrlTouched = p_.input.ctrlPressedSinceLastCall();
  // Ctrl held wins over everything else. Shift counts only if Ctrl was not pressed since the last
  // call. Example: Shift held with a Ctrl tap in between falls through to !enabled.
  if (ctrlHeld) return true;
  if (!ctrlTouched && p_.input.shiftDown()) return true;
  return !state_.enabled;
}

bool basSystem::MouseClick() {
  Mark m(inMouseClick_);
  if (!m.taken) return false;
  // Both are asked every time, so each call starts afresh.
  bool clicked = p_.input.primaryButtonPressedSinceLastCall();
  bool keyed = p_.input.returnOrUnassignedKeySinceLastCall();
  // Example: a click and a Return in the same interval answer false.
  return clicked && !keyed;
}

bool basSystem::ActivityTest() {
  platform::Point now = p_.input.cursorPosition();
  bool moved = !(now == lastCursor_);
  // The stored position is updated on every call, so movement is measured between consecutive
  // calls.
  lastCursor_ = now;
  bool keyed = p_.input.tabOrReturnSinceLastCall();
  return moved || keyed;
}

// --- Windows -----------------------------------------------------------------------------------

WindowHandle basSystem::FindWindowByCaption(std::string_view wanted, int mode, bool caseSensitive, bool visibleOnly,
                                            WindowHandle excluded) const {
  // The wanted text is lowered once here; each caption is lowered in the loop below.
  std::string want = caseSensitive ? std::string(wanted) : text::toLower(wanted);
  for (WindowHandle w : p_.windows.topLevelWindows()) {
    if (w == excluded) continue;
    if (visibleOnly && !p_.windows.isVisible(w)) continue;
    // Only the first 256 characters of a caption take part, so text beyond them can never match.
    std::string caption = text::trimAtNull(p_.windows.caption(w)).substr(0, 256);
    if (!caseSensitive) caption = text::toLower(caption);
    // A mode outside the three known ones matches no window, so the result is 0.
    bool hit = mode == kEquals       ? caption == want
               : mode == kContains   ? text::contains(caption, want)
               : mode == kBeginsWith ? text::startsWith(caption, want)
                                     : false;
    if (hit) return w;
  }
  return 0;
}

void basSystem::CloseWindowsOf(platform::ProcessId pid, bool ownerlessOnly) {
  // Process id 0 closes nothing.
  if (pid == 0) return;
  for (WindowHandle w : p_.windows.topLevelWindows()) {
    if (p_.windows.processOf(w) != pid) continue;
    if (ownerlessOnly && p_.windows.ownerOf(w) != 0) continue;
    p_.windows.postClose(w);
  }
}

void basSystem::CloseProcessWindows(WindowHandle w) {
  // The ownerless filter applies while the program is starting, or on any class other than 2.
  CloseWindowsOf(p_.windows.processOf(w), state_.starting || state_.platformClass != 2);
}

std::string basSystem::WindowClass(WindowHandle w) const {
  std::string c = p_.windows.className(w).substr(0, 256);
  // Every NUL is removed, wherever it is. WindowTitle instead cuts at the first NUL and then
  // trims.
  c.erase(std::remove(c.begin(), c.end(), '\0'), c.end());
  return c;
}

std::string basSystem::WindowTitle(WindowHandle w) const { return text::trim(text::trimAtNull(p_.windows.caption(w))); }

void basSystem::Centre(WindowHandle w) {
  if (!p_.windows.exists(w)) return;
  platform::Rect r = p_.windows.windowRect(w);
  platform::Rect area = p_.windows.workArea();
  // Example: an area at left 0 and width 1920 with an 800-wide window gives left 560. A window
  // wider than the area gets a left edge before area.left.
  r.left = area.left + (area.width - r.width) / 2;
  r.top = area.top + (area.height - r.height) / 2;
  p_.windows.moveWindow(w, r);
}

platform::Point basSystem::CursorIn(WindowHandle w) const {
  if (!p_.windows.exists(w)) return {};
  platform::Point c = p_.input.cursorPosition();
  platform::Rect r = p_.windows.windowRect(w);
  int t = p_.windows.twipsPerPixel();
  // Example: cursor x 110, window left 100 and 15 twips per pixel give 150. A cursor outside the
  // window gives negative values.
  return {(c.x - r.left) * t, (c.y - r.top) * t};
}

basSystem::TaskbarPosition basSystem::TaskbarRect() const {
  platform::Rect tb = p_.windows.taskbarRect();
  platform::Rect sc = p_.windows.screenRect();
  TaskbarPosition pos{tb.left, tb.top, tb.width, tb.height, 3};
  // A square bar counts as horizontal. Example: a bar at top 1040, width 1920, height 40 on a
  // screen with top 0 gives 3 (bottom).
  if (tb.width >= tb.height) pos.edge = tb.top <= sc.top ? 1 : 3;
  else pos.edge = tb.left <= sc.left ? 0 : 2;
  return pos;
}

void basSystem::FromFront(WindowHandle w, std::string_view code) {
  Mark m(inFromFront_);
  if (!m.taken) return;
  // Because of this default, c is never empty, so reading its first character below is always
  // possible.
  std::string c = code.empty() ? std::string("-1") : std::string(code);
  auto zorder = [&](const std::string& z) {
    auto after = text::toInt32(z);
    // A code that is not a number is logged and leaves the z-order as it was.
    if (!after) {
      reportError("FromFront", "basSystem", "not a z-order code: " + z);
      return;
    }
    p_.windows.setZOrder(w, *after);
  };
  // The first character is lowered, so "X", "H" and "S" act like their lowercase forms. Any code
  // starting with those letters takes that branch.
  char first = static_cast<char>(text::toLower(c.substr(0, 1))[0]);
  if (first == 'x') {
    p_.windows.show(w, platform::ShowCommand::ShowNormal);
    p_.windows.setZOrder(w, -1);
  } else if (first == 'h') {
    p_.windows.show(w, platform::ShowCommand::Hide);
  } else if (first == 's') {
    p_.windows.show(w, platform::ShowCommand::Restore);
    p_.windows.show(w, platform::ShowCommand::Show);
    // "s" alone changes no z-order. Example: "s0" restores, shows, then applies z-order 0.
    if (c.size() > 1) zorder(c.substr(1));
  } else {
    // Codes such as "-2", or a window number, arrive here whole.
    zorder(c);
  }
}

void basSystem::SetTransparency(WindowHandle w, int level) {
  if (state_.platformClass != 2) return;
  // Example: 300 is clamped to 255, and -5 becomes 0.
  p_.windows.setOpacity(w, level > 0 ? std::min(level, 255) : 0);
}

// --- Browser windows ---------------------------------------------------------------------------

namespace {
// The type name of a browser control held in a program's own window.
constexpr const char* kBrowserControl = "WebBrowser";
}  // namespace

WindowHandle basSystem::BrowserWindow(const std::shared_ptr<platform::IWebBrowser>& browser,
                                      std::string_view productWebSite) {
  if (!browser) return 0;
  // A browser that reports its own handle is answered directly. Otherwise only the control type
  // goes on searching.
  if (WindowHandle own = browser->hwnd()) return own;
  if (browser->typeName() != kBrowserControl) return 0;
  platform::DocumentPtr page = browser->document();
  if (!page) return 0;
  std::string name = browser->locationName();
  // The time text makes the title differ from one call to the next.
  std::string unique = " - " + std::string(productWebSite) + " - " + p_.clock.now().toGeneralText();
  auto shownAs = [&](const std::string& title) -> WindowHandle {
    // If the title can't be set, that attempt finds nothing.
    if (!page->setTitle(title)) return 0;
    // A case-sensitive contains search, with hidden windows included, because the caption may
    // carry more text around the page title.
    return FindWindowByCaption(title, kContains, true, false, 0);
  };
  WindowHandle found = shownAs(name + unique);
  if (!found) found = shownAs(browser->locationURL() + unique);
  if (!found) found = FindWindowByCaption("MSN", kContains, true, false, 0);
  // The page gets its name back as its title, whichever search succeeded or failed.
  page->setTitle(name);
  return found;
}

void basSystem::CloseBrowser(const std::shared_ptr<platform::IWebBrowser>& browser, WindowHandle window,
                             std::string_view productWebSite) {
  if (!browser) return;
  // Every browser is asked to quit; only the control type goes on to closing windows.
  browser->quit();
  if (browser->typeName() != kBrowserControl) return;
  // A window of 0 means it has to be looked up first.
  WindowHandle w = window ? window : BrowserWindow(browser, productWebSite);
  if (!w || !p_.windows.exists(w)) return;
  if (text::contains(WindowClass(w), "ApplicationWindow")) return;
  // This closes the windows of the whole owning process, not just this one.
  CloseProcessWindows(w);
}

// --- Sound, programs, services -----------------------------------------------------------------

bool basSystem::PlayWavFile(std::string_view path, bool asynchronous) {
  Mark m(inPlayWav_);
  if (!m.taken) return false;
  if (path.empty()) {
    // The beep always answers true.
    p_.sound.beep(500, 150);
    return true;
  }
  return p_.sound.playFile(std::string(path), asynchronous);
}

void basSystem::run_program(std::string_view target) {
  if (!p_.processes.openWithAssociated(std::string(target)))
    reportError("run_program", "basSystem", "cannot open " + std::string(target));
}

bool basSystem::MessengerEnabled() const {
  if (state_.platformClass != 2) return false;
  platform::RegValue v;
  // A value that can't be read answers false.
  if (!registry_.ReadRegValue(RegRoot::LocalMachine, kMessengerKey, "Start", v)) return false;
  // Text values are trimmed, so " 2 " counts as enabled. Example: a Dword 4 gives false.
  return v.type == platform::RegType::Dword ? v.number == 2 : text::trim(v.text) == "2";
}

void basSystem::MessengerSet(bool enable) {
  if (state_.platformClass != 2) return;
  // Only where there is such a service to switch.
  if (!p_.registry.keyExists(RegRoot::LocalMachine, kMessengerKey)) return;
  if (!registry_.WriteRegValue(RegRoot::LocalMachine, kMessengerKey, "Start", enable ? "2" : "4", true)) {
    // Nothing changed, so a restart would change nothing either: no notice.
    reportError("MessengerSet", "basSystem", "the service's start mode can't be written");
    return;
  }
  p_.dialogs.messageBox({kAppTitle, "Changing 'Messenger Service' requires restarting your computer",
                         platform::MsgButtons::OK, platform::MsgIcon::Information, 0});
}

// --- Single instance ---------------------------------------------------------------------------

void basSystem::WaitAboutASecond() {
  for (int i = 0; i < 100; ++i) {
    p_.loop.pumpPending();
    // 100 rounds of pumping plus a 10 ms sleep: about one second, with pending messages handled
    // throughout.
    p_.loop.sleepPumping(10);
  }
}

void basSystem::HandleInstanceRequest(WindowHandle mainWindow, const std::string& request,
                                      const std::function<void()>& onActivate) {
  // The hook sees the request first, and a true answer ends handling.
  if (requestHook_ && requestHook_(request)) return;
  // The match is trimmed and case-insensitive, so " QUIT " counts.
  if (text::iequals(text::trim(request), "quit")) {
    // Only this process's own ownerless top-level windows are asked to close.
    CloseWindowsOf(p_.processes.currentProcessId(), true);
    return;
  }
  if (onActivate) onActivate();
  else p_.windows.setForeground(mainWindow);
}

bool basSystem::PrevInstance(WindowHandle mainWindow, std::string_view commandLine,
                             const std::function<bool()>& exitAllowed, bool* exitRefused,
                             std::function<void()> onActivate) {
  // Cleared first, so it stays false on every path except a refusal.
  if (exitRefused) *exitRefused = false;
  bool quit = text::iequals(text::trim(commandLine), "quit");

  if (platform::ISingleInstance* channel = p_.singleInstance) {
    using Claim = platform::ISingleInstance::Claim;
    // The channel may call this later, so it holds copies of mainWindow and onActivate rather than
    // references to the arguments.
    auto handler = [this, mainWindow, onActivate](const std::string& r) {
      HandleInstanceRequest(mainWindow, r, onActivate);
    };
    auto claim = channel->claim(handler);
    if (claim == Claim::Unavailable)
      reportError("PrevInstance", "basSystem", "no single-instance channel; running as if alone");
    // Both First and Unavailable mean acting as the only instance.
    if (claim != Claim::Running) return quit;
    // exitAllowed is asked only for "quit" with another instance running. An empty function counts
    // as allowing.
    if (quit && exitAllowed && !exitAllowed()) {
      if (exitRefused) *exitRefused = true;
      return false;
    }
    if (channel->send(quit ? "quit" : "activate")) {
      // Only "quit" waits, which gives the other instance about a second to close.
      if (quit) WaitAboutASecond();
      return true;
    }
    // The running instance may have been ending just then: if it is gone, this one takes over.
    reportError("PrevInstance", "basSystem", "the running instance did not answer");
    // Winning the second claim makes this the first instance. Any other outcome is treated as
    // another instance still running.
    if (channel->claim(handler) == Claim::First) return quit;
    return true;
  }

  // Where every window is in sight, the other instance is found by its main window's caption.
  std::string caption = p_.windows.caption(mainWindow);
  // The search matches caption prefixes, ignores case, skips this window and includes hidden
  // windows. An empty caption skips the search.
  WindowHandle other = caption.empty() ? 0 : FindWindowByCaption(caption, kBeginsWith, false, false, mainWindow);
  if (other == 0) return quit;
  if (!quit) {
    // Renamed meanwhile, so that the other instance can't take this window for itself.
    p_.windows.setCaption(mainWindow, "#$#");
    p_.windows.setForeground(other);
    // The caption is restored once the other window has been brought forward.
    p_.windows.setCaption(mainWindow, caption);
    return true;
  }
  if (exitAllowed && !exitAllowed()) {
    if (exitRefused) *exitRefused = true;
    return false;
  }
  // Only the other process's ownerless windows are asked to close.
  CloseWindowsOf(p_.windows.processOf(other), true);
  // On this path the temporary caption stays in place and is not restored.
  p_.windows.setCaption(mainWindow, "#$#");
  WaitAboutASecond();
  return true;
}

}  // namespace vornex::shell
