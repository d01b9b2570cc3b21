// The simulated notification area: icons, the callback messages, menus and picks.
#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"

namespace vornex::sim {
namespace {
using platform::MenuItem;

// The owner window is given only a class name. Icons and menus in these tests all belong to it.
class SimTrayTest : public ::testing::Test {
 protected:
  SimDesktop desk;
  SimProcess& proc = desk.createProcess("owner");
  platform::WindowHandle owner = [this] {
    platform::WindowSpec spec;
    spec.className = "Owner";
    return proc.platform().windows.createWindow(spec);
  }();
  std::vector<int> messages;
  std::vector<std::string> picks;
  SimTray& tray = desk.tray();

  // The transcript expectations show that a true fourth field marks an item checked, a false fifth
  // marks it disabled, and a false sixth hides it from the shown menu.
  MenuItem menu() {
    MenuItem root;
    MenuItem a{"mnuA", "&Alpha", "", false, true, true, {}};
    MenuItem off{"mnuOff", "Off", "", false, false, true, {}};
    MenuItem hidden{"mnuHidden", "Hidden", "", false, true, false, {}};
    MenuItem sub{"mnuSub", "Sub", "", false, true, true, {{"mnuInner", "Inner", "", true, true, true, {}}}};
    root.items = {a, off, hidden, sub};
    return root;
  }
  // This checks whether the text appears anywhere in the whole transcript so far.
  bool said(const std::string& t) { return desk.transcript().text().find(t) != std::string::npos; }
};

// An icon must be added before it can be modified, and each owner and id pair may hold only one
// icon. restartArea drops the icon, so later modify and remove calls fail.
TEST_F(SimTrayTest, IconsAreAddedChangedAndRemoved) {
  EXPECT_FALSE(tray.modifyIcon(owner, 1, 101, "tip")) << "no icon yet";
  ASSERT_TRUE(tray.addIcon(owner, 1, 104, "first", [this](int m) { messages.push_back(m); }));
  EXPECT_FALSE(tray.addIcon(owner, 1, 104, "again", {})) << "one icon per owner and id";
  EXPECT_TRUE(tray.modifyIcon(owner, 1, 103, "second"));
  EXPECT_EQ(tray.currentIcon()->icon, 103);
  EXPECT_EQ(tray.currentIcon()->tip, "second");
  EXPECT_TRUE(said("tray: icon 103"));
  EXPECT_TRUE(said("tray: tip \"second\""));
  tray.restartArea();
  EXPECT_EQ(tray.currentIcon(), nullptr);
  EXPECT_FALSE(tray.modifyIcon(owner, 1, 101, "x")) << "the area lost it";
  EXPECT_FALSE(tray.removeIcon(owner, 1));
}

// click returns "" on success and posts messages that only arrive when the loop is pumped. An
// unknown gesture, or an icon whose owner window is gone, returns error text.
TEST_F(SimTrayTest, ClicksReachTheOwnersLoopAsMessages) {
  tray.addIcon(owner, 1, 104, "tip", [this](int m) { messages.push_back(m); });
  struct Case {
    std::string how;
    std::vector<int> expected;
  };
  for (const auto& c :
       std::vector<Case>{{"left", {513, 514}}, {"right", {516, 517}}, {"double", {515}}, {"move", {512}}}) {
    messages.clear();
    EXPECT_EQ(tray.click(c.how), "");
    EXPECT_TRUE(messages.empty()) << "delivered by the loop, not inside the click";
    desk.loop().pumpPending();
    EXPECT_EQ(messages, c.expected) << c.how;
  }
  EXPECT_NE(tray.click("middle"), "");
  proc.platform().windows.destroyWindow(owner);
  EXPECT_NE(tray.click("left"), "") << "an icon whose window is gone is no icon";
}

// A pick needs an open menu. Disabled, hidden and submenu items are refused, as are names that
// match nothing. A caption matches without its "&" and in any case. A successful pick closes the
// menu, and the callback runs on the next pump. Nested items can be picked by name.
TEST_F(SimTrayTest, PicksFollowTheItemsState) {
  tray.addIcon(owner, 1, 104, "tip", {});
  tray.setMenu(owner, menu());
  EXPECT_NE(tray.pick("mnuA"), "") << "no menu open";
  tray.showMenu(owner, [this](const std::string& n) { picks.push_back(n); });
  EXPECT_TRUE(said("|   \"Inner\" checked"));
  EXPECT_FALSE(said("| \"Hidden\"")) << "hidden items are not shown";
  EXPECT_NE(tray.pick("Off"), "");
  EXPECT_NE(tray.pick("Hidden"), "");
  EXPECT_NE(tray.pick("Sub"), "");
  EXPECT_NE(tray.pick("Nothing"), "");
  EXPECT_EQ(tray.pick("alpha"), "") << "the caption without its & in any case";
  EXPECT_FALSE(tray.menuOpen());
  EXPECT_TRUE(picks.empty());
  desk.loop().pumpPending();
  EXPECT_EQ(picks, std::vector<std::string>{"mnuA"});
  tray.showMenu(owner, [this](const std::string& n) { picks.push_back(n); });
  EXPECT_EQ(tray.pick("mnuInner"), "");
  EXPECT_EQ(tray.dismiss(), "no pop-up menu is open");
}

// Only differences from the previous menu are written: a changed caption, and removed items along
// with their children.
TEST_F(SimTrayTest, MenuChangesAreRecordedOnce) {
  tray.setMenu(owner, menu());
  EXPECT_TRUE(said("tray: menu mnuOff \"Off\" disabled"));
  std::size_t before = desk.transcript().text().size();
  MenuItem m = menu();
  m.items[0].caption = "&Beta";
  m.items.pop_back();
  tray.setMenu(owner, m);
  std::string after = desk.transcript().text().substr(before);
  EXPECT_NE(after.find("tray: menu mnuA \"&Beta\""), std::string::npos);
  EXPECT_NE(after.find("tray: menu mnuSub removed"), std::string::npos);
  EXPECT_NE(after.find("tray: menu mnuInner removed"), std::string::npos);
  EXPECT_EQ(after.find("mnuOff"), std::string::npos) << "unchanged items are not repeated";
}

}  // namespace
}  // namespace vornex::sim
