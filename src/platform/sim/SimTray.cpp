/*
 * Implements the simulated notification area behind the tray interface. Icons sit in icons_ in the
 * order they were added, and each owner window has at most one menu in menus_. A script drives it
 * through click, message, pick and dismiss, which return an error text or an empty string.
 * Callbacks to the program never run inline: post queues them on the owner's process loop and
 * drops them if the owner window is gone by then. Every visible change is reported through say, so
 * the transcript shows the same effects a person would see.
 */
#include "platform/sim/SimTray.h"

#include <algorithm>
#include <functional>

#include "common/Text.h"

namespace vornex::sim {
using platform::MenuItem;
using platform::WindowHandle;

namespace {

// Builds the suffix shared by menu transcript lines and describe; each part starts with a space,
// so an item with no flags set adds nothing.
std::string flags(const MenuItem& m) {
  std::string s;
  if (m.checked) s += " checked";
  if (!m.enabled) s += " disabled";
  if (!m.visible) s += " hidden";
  return s;
}

// Lists every item depth first, each parent before its submenu items, leaving out the root, which
// is only a container.
void flatten(const MenuItem& m, std::vector<const MenuItem*>& out) {
  for (const auto& c : m.items) {
    out.push_back(&c);
    flatten(c, out);
  }
}

// Searches depth first, checking each item before its submenu, so the first match in display order
// wins.
const MenuItem* findItem(const MenuItem& m, const std::function<bool(const MenuItem&)>& match) {
  for (const auto& c : m.items) {
    if (match(c)) return &c;
    if (const MenuItem* in = findItem(c, match)) return in;
  }
  return nullptr;
}

// Removes every '&', so a caption "E&xit" compares as "Exit".
std::string withoutAccessKey(const std::string& caption) {
  std::string r;
  for (char c : caption)
    if (c != '&') r += c;
  return r;
}

}  // namespace

SimTray::Icon* SimTray::find(WindowHandle owner, int id) {
  for (auto& i : icons_)
    if (i.owner == owner && i.id == id) return &i;
  return nullptr;
}

// If the owner window is gone at post time, the work is dropped.
void SimTray::post(WindowHandle owner, std::function<void()> work) {
  const SimWindows::Window* w = windows_.find(owner);
  if (!w) return;
  loop_.post(w->pid, [this, owner, work = std::move(work)] {
    // The owner is checked again when the work runs, because it may be destroyed while the work
    // waits in the queue.
    if (windows_.find(owner)) work();
  });
}

bool SimTray::addIcon(WindowHandle owner, int id, int icon, const std::string& tip, MouseCallback onMouse) {
  // A second icon with the same owner and id is refused rather than replacing the first.
  if (!windows_.find(owner) || find(owner, id)) return false;
  icons_.push_back({owner, id, icon, tip, std::move(onMouse)});
  say("icon " + std::to_string(icon) + " added, tip " + Transcript::quote(tip));
  return true;
}

bool SimTray::modifyIcon(WindowHandle owner, int id, int icon, const std::string& tip) {
  Icon* i = find(owner, id);
  if (!i) return false;
  // Only changed parts are reported, so a call with the same icon and tip writes no transcript
  // line.
  if (i->icon != icon) say("icon " + std::to_string(icon));
  if (i->tip != tip) say("tip " + Transcript::quote(tip));
  i->icon = icon;
  i->tip = tip;
  return true;
}

bool SimTray::removeIcon(WindowHandle owner, int id) {
  auto it = std::find_if(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.owner == owner && i.id == id; });
  if (it == icons_.end()) return false;
  icons_.erase(it);
  say("icon removed");
  return true;
}

// Reports the difference from the owner's previous menu, not the whole menu. For example, if only
// item "exit" becomes disabled, the single line written is: menu exit "E&xit" disabled.
void SimTray::setMenu(WindowHandle owner, const MenuItem& menu) {
  std::vector<const MenuItem*> before, after;
  auto old = menus_.find(owner);
  if (old != menus_.end()) flatten(old->second, before);
  flatten(menu, after);
  auto same = [](const MenuItem& a, const MenuItem& b) {
    return a.caption == b.caption && a.checked == b.checked && a.enabled == b.enabled && a.visible == b.visible;
  };
  for (const MenuItem* m : after) {
    // Items are matched by name, so a renamed item appears as a new line plus a "removed" line.
    // With duplicate names, the first match is used.
    auto was = std::find_if(before.begin(), before.end(), [&](const MenuItem* b) { return b->name == m->name; });
    if (was == before.end() || !same(**was, *m))
      say("menu " + m->name + " " + Transcript::quote(m->caption) + flags(*m));
  }
  for (const MenuItem* b : before) {
    if (std::none_of(after.begin(), after.end(), [&](const MenuItem* m) { return m->name == b->name; }))
      say("menu " + b->name + " removed");
  }
  // The menu is stored even when nothing changed, so the next call compares against it.
  menus_[owner] = menu;
}

void SimTray::showMenu(WindowHandle owner, PickCallback onPick) {
  auto it = menus_.find(owner);
  // The request is ignored without a transcript line when the owner has no menu or its window is
  // gone.
  if (it == menus_.end() || !windows_.find(owner)) return;
  // Showing a menu while another is open replaces it, and the replaced menu's pick callback is
  // never called.
  if (open_) say("pop-up menu closed");
  open_ = Open{owner, it->second, std::move(onPick)};
  say("pop-up menu shown");
  for (const auto& l : describe(it->second, false, false)) transcript_.line("|", l);
}

const SimTray::Icon* SimTray::currentIcon() const {
  // Searches from the newest icon back. Icons whose owner window was destroyed stay in icons_ but
  // are skipped here.
  for (auto it = icons_.rbegin(); it != icons_.rend(); ++it)
    if (windows_.find(it->owner)) return &*it;
  return nullptr;
}

const MenuItem* SimTray::menuOf(WindowHandle owner) const {
  if (owner == 0) {
    const Icon* i = currentIcon();
    if (!i) return nullptr;
    owner = i->owner;
  }
  auto it = menus_.find(owner);
  return it == menus_.end() ? nullptr : &it->second;
}

std::string SimTray::message(int mouseMessage) {
  const Icon* i = currentIcon();
  if (!i) return "there is no icon in the notification area";
  // The callback is copied, so a queued message still runs if the icon is removed or modified
  // before the loop reaches it.
  auto cb = i->onMouse;
  if (cb) post(i->owner, [cb, mouseMessage] { cb(mouseMessage); });
  return {};
}

std::string SimTray::click(const std::string& how) {
  std::vector<int> messages;
  std::string what;
  if (how == "left") messages = {platform::kLeftButtonDown, platform::kLeftButtonUp}, what = "left click";
  else if (how == "right") messages = {platform::kRightButtonDown, platform::kRightButtonUp}, what = "right click";
  else if (how == "double") messages = {platform::kLeftButtonDoubleClick}, what = "double click";
  else if (how == "move") messages = {platform::kMouseMove}, what = "mouse move";
  else return "a click is left, right, double or move";
  // The "how" text is checked before the icon, so an unknown click kind is reported even when
  // there is no icon.
  if (!currentIcon()) return "there is no icon in the notification area";
  say(what + " on the icon");
  // Each message is posted separately and in order. For example, "right" queues the button-down
  // message and then the button-up message to the owner's loop.
  for (int m : messages) message(m);
  return {};
}

std::string SimTray::pick(const std::string& ref) {
  if (!open_) return "no pop-up menu is open";
  // Matching is tried in three passes, each over the whole menu: first by name, then by exact
  // caption, then by caption without '&' compared with text::iequals. For example, "exit" finds
  // "E&xit" only in the last pass.
  const MenuItem* item = findItem(open_->menu, [&](const MenuItem& m) { return m.name == ref; });
  if (!item) item = findItem(open_->menu, [&](const MenuItem& m) { return m.caption == ref; });
  if (!item)
    item = findItem(open_->menu, [&](const MenuItem& m) { return text::iequals(withoutAccessKey(m.caption), ref); });
  if (!item) return "the open menu has no item " + ref;
  if (!item->visible) return "the item " + ref + " is hidden";
  if (!item->enabled) return "the item " + ref + " is disabled";
  if (!item->items.empty()) return "the item " + ref + " opens a submenu";
  if (item->caption == "-") return "a separator can't be picked";
  // The menu is closed before the pick is reported, so a pick callback that opens a new menu is
  // not affected by this one.
  Open o = std::move(*open_);
  open_.reset();
  say("picked " + Transcript::quote(item->caption));
  // The name is copied, so the queued callback does not depend on the closed menu's items.
  std::string name = item->name;
  if (o.onPick) post(o.owner, [cb = o.onPick, name] { cb(name); });
  return {};
}

std::string SimTray::dismiss() {
  if (!open_) return "no pop-up menu is open";
  open_.reset();
  say("pop-up menu closed");
  return {};
}

void SimTray::restartArea() {
  // menus_ is kept, so once an icon is added again its owner's earlier menu is still shown and
  // compared against.
  icons_.clear();
  open_.reset();
  say("the notification area restarted; its icons are gone");
}

std::vector<std::string> SimTray::describe(const MenuItem& menu, bool all, bool withNames) {
  std::vector<std::string> out;
  std::function<void(const MenuItem&, const std::string&)> walk = [&](const MenuItem& m, const std::string& indent) {
    for (const auto& c : m.items) {
      // When a hidden item is skipped, its whole submenu is skipped with it.
      if (!all && !c.visible) continue;
      std::string line = indent + (withNames ? c.name + " " : std::string()) + Transcript::quote(c.caption);
      // " >" marks an item that opens a submenu; the submenu's items follow, indented two more
      // spaces.
      if (!c.items.empty()) line += " >";
      line += flags(c);
      out.push_back(line);
      if (!c.items.empty()) walk(c, indent + "  ");
    }
  };
  walk(menu, "");
  return out;
}

}  // namespace vornex::sim
