// The main window's tray menu: built once, refreshed before it shows (the protection switch,
// the password item, the active browsers), and what each item does.
#include <algorithm>

#include "common/ErrorLog.h"
#include "common/Text.h"
#include "shell/ReentryMark.h"
#include "shell/basMain.h"
#include "shell/frmMM.h"
#include "shell/frmMMHelpers.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"

namespace vornex::shell {
using platform::MenuItem;
using platform::WindowHandle;
using namespace frmMMHelpers;

// The whole menu is replaced. The browser submenu holds only separators and the HIDE, SHOW and
// KILL items, disabled until RefreshMenu lists at least one browser.
void frmMM::BuildMenu() {
  menu_ = MenuItem{};
  menu_.name = "mnuTray";
  menu_.items = {item("mnuUpdateCheck", "&Update Now"),
                 item("mnuTrayAbout", "&About"),
                 item("mnuHelp", "&Help"),
                 item("mnuRequirePassword", "&Password Protect"),
                 item("mnuPopupControl", "&Ad Control"),
                 item("mnuCookieViewer", "&Cookie Control"),
                 item("mnuContentViewer", "&Offending Control", false),
                 item("mnuTrayExit", "E&xit"),
                 item("mnuEnabled", "&Disable"),
                 item("mnuActiveBrowsers", "0 Active Browser(s)"),
                 item("mnuRestore", "&Configure Ad Vornex"),
                 item("mnuTrayClose", "&Close Menu")};
  MenuItem* browsers = Item("mnuActiveBrowsers");
  browsers->items = {item("mnuBrowsersSep1", "-"), item("mnuHideAll", "HIDE ALL"), item("mnuShowAll", "SHOW ALL"),
                     item("mnuBrowsersSep2", "-"), item("mnuKillAll", "KILL ALL!")};
  for (auto& m : browsers->items)
    if (m.caption != "-") m.enabled = false;
}

// Searches the top level and one level of submenus and returns the first item with that name, or
// nullptr. The pointer is into menu_ and points to a different item once that vector changes.
MenuItem* frmMM::Item(const std::string& name) {
  for (auto& m : menu_.items) {
    if (m.name == name) return &m;
    for (auto& s : m.items)
      if (s.name == name) return &s;
  }
  return nullptr;
}

void frmMM::RefreshMenu() {
  // A call made while a refresh is under way returns at once.
  if (refreshingMenu_) return;
  refreshingMenu_ = true;
  AppState& s = program_.State();

  Item("mnuEnabled")->caption = std::string("&") + (s.enabled ? "Disable" : "Enable");
  MenuItem* password = Item("mnuRequirePassword");
  // Enabled only when the user is not "anyuser", platformClass is nonzero and protection is
  // enabled.
  password->enabled = s.userName != "anyuser" && s.platformClass != 0 && s.enabled;
  password->checked = s.passwordProtection;
  program_.Save_Counters(false);
  Item("mnuContentViewer")->visible = false;
  // With a read-only settings root the password item is hidden, Configure is hidden when it is a
  // protected command, and the listed items are forced visible.
  if (!s.settingsRoot.rootWritable) {
    password->visible = false;
    if (s.protectedCommands[kMnuConfigure]) Item("mnuRestore")->visible = false;
    Item("mnuContentViewer")->visible = s.showContentControl;
    for (const char* n : {"mnuPopupControl", "mnuCookieViewer", "mnuTrayExit", "mnuEnabled", "mnuUpdateCheck"})
      Item(n)->visible = true;
  }

  // The active browsers.
  MenuItem* browsers = Item("mnuActiveBrowsers");
  auto& sub = browsers->items;
  // Browser entries from the last refresh are removed; the separators and the HIDE, SHOW and KILL
  // items stay.
  sub.erase(std::remove_if(sub.begin(), sub.end(),
                           [](const MenuItem& m) { return text::startsWith(m.name, "mnuConnections("); }),
            sub.end());
  listedWindows_.clear();
  // The tracker's list is handles separated by ";". For "120; 0x5;340", "0x5" is dropped by
  // handleOf and the others are kept if their windows still exist, named mnuConnections(1) and
  // mnuConnections(2) by position among the kept ones.
  std::string list = program_.Tracker() ? program_.Tracker()->ActiveBrowsers() : std::string();
  std::vector<MenuItem> windows;
  for (const std::string& key : text::split(list, ";")) {
    WindowHandle h = handleOf(text::trim(key));
    if (h == 0) continue;
    // A window that has gone since the tracker listed it is left out.
    if (program_.System().WindowClass(h).empty()) continue;
    MenuItem m;
    m.name = "mnuConnections(" + std::to_string(windows.size() + 1) + ")";
    m.tag = std::to_string(h);
    m.caption = std::string(p_.windows.isVisible(h) ? "Showing | " : "Hidden | ") + program_.System().WindowTitle(h);
    windows.push_back(std::move(m));
    // listedWindows_ holds the same handles in menu order; HIDE ALL, SHOW ALL and KILL ALL act on
    // it.
    listedWindows_.push_back(h);
  }
  // The browser entries go above the separator and the fixed items.
  sub.insert(sub.begin(), windows.begin(), windows.end());
  for (auto& m : sub)
    if (m.caption != "-" && !text::startsWith(m.name, "mnuConnections(")) m.enabled = !windows.empty();
  browsers->caption = std::to_string(windows.size()) + " Active Browser(s)";

  program_.AddTrayIcon(false);
  p_.tray.setMenu(hwnd_, menu_);
  refreshingMenu_ = false;

  // firstRun is cleared before opening, so the configuration window opens on the first refresh
  // only.
  if (s.firstRun) {
    s.firstRun = false;
    OpenConfiguration("");
  }
}

// Items that need the event tick set a flag and start the timer; page items go through
// RequestPage; the others act at once.
void frmMM::MenuClick(const std::string& name) {
  AppState& s = program_.State();
  auto& settings = program_.Settings();
  if (name == "mnuUpdateCheck") {
    if (settings.CheckAccess(kMnuUpdate, "Update Now")) {
      updateRequested = true;
      StartEvent();
    }
  } else if (name == "mnuTrayAbout") {
    WindowHandle about = program_.About().ShowAbout();
    if (about != 0) {
      program_.System().FromFront(about, "x");
      program_.System().FromFront(about, "s-2");
    }
  } else if (name == "mnuHelp") {
    program_.System().MouseClick();
    program_.System().run_program(store::joinPath(p_.folders.programFolder(), kHelpFile));
  } else if (name == "mnuRequirePassword") {
    // With protection on, a refused password ends the click.
    if (s.passwordProtection && !settings.AskPassword("access Password Protect")) return;
    RequestPage("cmdpasswordcontrol");
  } else if (name == "mnuPopupControl") {
    if (settings.CheckAccess(kMnuAdControl, "Ad Control")) RequestPage("cmdadcontrol");
  } else if (name == "mnuCookieViewer") {
    if (settings.CheckAccess(kMnuCookieControl, "Cookie Control")) RequestPage("cmdcookiecontrol");
  } else if (name == "mnuContentViewer") {
    if (settings.toggleContentFilter()) RequestPage("cmdoffendingwords");
  } else if (name == "mnuTrayExit") {
    if (settings.CheckAccess(kMnuExit, "Exit")) {
      s.exitRequested = true;
      StartEvent();
    }
  } else if (name == "mnuEnabled") {
    settings.toggleEnabled();
  } else if (name == "mnuRestore") {
    configureRequested = true;
    StartEvent();
  } else if (name == "mnuTrayClose") {
    p_.loop.pumpPending();
  } else if (name == "mnuHideAll" || name == "mnuShowAll") {
    // Acts on the windows listed at the last refresh, which may have changed since.
    for (WindowHandle h : listedWindows_) program_.System().FromFront(h, name == "mnuHideAll" ? "h" : "s");
  } else if (name == "mnuKillAll") {
    killAll = true;
    StartEvent();
  } else if (MenuItem* m = Item(name); m && text::startsWith(name, "mnuConnections(")) {
    program_.System().FromFront(handleOf(m->tag), "s0");
  }
}

// A later request overwrites a page still pending; since the page is no longer "qdx", a command
// run under way leaves it in place.
void frmMM::RequestPage(const std::string& page) {
  m_sDisplayForm = page;
  StartEvent();
}

}  // namespace vornex::shell
