// The settings documents into the program-wide flags.
#include <gtest/gtest.h>

#include "config/SettingsFlags.h"
#include "store/XmlDoc.h"

namespace vornex::config {
namespace {

// Only "-1" and "true" count as on. Case does not matter and surrounding spaces and tabs are
// trimmed. "1", "-10", "yes" and the empty string are all off.
TEST(SettingsFlags, OnIsMinusOneOrTrue) {
  for (const char* v : {"-1", "True", "true", " TRUE ", "\t-1 "}) EXPECT_TRUE(isSettingOn(v)) << v;
  for (const char* v : {"0", "1", "", "yes", "False", "-10"}) EXPECT_FALSE(isSettingOn(v)) << v;
}

// Uses a pointer to an AppState bool member, so one loop can check all thirteen keys. Each key
// must set only the flag listed beside it, and only from the document listed beside it.
TEST(SettingsFlags, EachKeySetsItsFlag) {
  using Flag = bool state::AppState::*;
  struct Case {
    const char* document;
    const char* key;
    Flag flag;
  } cases[] = {
      {"options", "show_ad_notifier", &state::AppState::showNotifier},
      {"options", "show_cleaning_notifier", &state::AppState::showCleaning},
      {"options", "zero_counters", &state::AppState::zeroCounters},
      {"options", "play_sound", &state::AppState::playSound},
      {"options", "show_content_control", &state::AppState::showContentControl},
      {"options", "power_block", &state::AppState::powerBlock},
      {"options", "ask_what_to_do", &state::AppState::askWhatToDo},
      {"options", "enable_tempfolder_cleaning", &state::AppState::tempFolderCleaning},
      {"options", "show_in_tray", &state::AppState::showInTray},
      {"configure", "enabled", &state::AppState::enabled},
      {"configure", "crunch_cookies", &state::AppState::crunchCookies},
      {"configure", "block_offending_content", &state::AppState::blockOffendingContent},
      {"passwordcontrol", "pcenable", &state::AppState::passwordProtection},
  };
  for (const auto& c : cases) {
    for (bool on : {true, false}) {
      state::AppState st;
      // Starts the flag at the opposite value, so a key that did nothing would fail instead of
      // matching by chance.
      st.*c.flag = !on;
      applySettingFlags(st, c.document, c.key, on ? "-1" : "0", {});
      EXPECT_EQ(st.*c.flag, on) << c.document << " " << c.key;
    }
    // The key belongs to its own document only.
    state::AppState st;
    bool before = st.*c.flag;
    // Writes the opposite of the default into the wrong document. Keys from "passwordcontrol" are
    // also sent to "options", since only "options" maps to "configure".
    applySettingFlags(st, std::string(c.document) == "options" ? "configure" : "options", c.key, before ? "0" : "-1",
                      {});
    EXPECT_EQ(st.*c.flag, before) << c.key << " in another document";
  }
}

TEST(SettingsFlags, AnnoyancesIntervalAndProtectedCommands) {
  state::AppState st;
  // Fills the annoyance table first, so the keys below have entries to switch.
  state::fillAnnoyanceTable(st);
  applySettingFlags(st, "configure", "stop_flash_ads", "-1", {});
  EXPECT_TRUE(st.annoyances[state::kFlash].enabled);
  // The flash key switches only its own entry, so pop-ups stay off.
  EXPECT_FALSE(st.annoyances[state::kPopUp].enabled);

  applySettingFlags(st, "options", "tempfolder_interval", "1.5", {});
  // The value is read as a fraction and scaled by 60: 1.5 gives 90 minutes.
  EXPECT_EQ(st.tempFolderIntervalMinutes, 90);

  applySettingFlags(st, "passwordcontrol", "mnu_exit", "-1", {});
  EXPECT_TRUE(st.protectedCommands[state::kMnuExit]);
  // Either offending-content key sets the one flag.
  applySettingFlags(st, "passwordcontrol", "mnu_offendingwords", "-1", {});
  EXPECT_TRUE(st.protectedCommands[state::kMnuOffending]);
  // Both offending keys write the same entry, so the last one applied decides. Here "0" clears
  // what the words key set.
  applySettingFlags(st, "passwordcontrol", "mnu_offendingsites", "0", {});
  EXPECT_FALSE(st.protectedCommands[state::kMnuOffending]);
}

TEST(SettingsFlags, HooksRunWhenTheKeyIsApplied) {
  int tray = 0, mode = 0;
  // The first hook is for the tray icon and the second is for the mode.
  SettingHooks hooks{[&] { ++tray; }, [&] { ++mode; }};
  state::AppState st;
  st.showInTray = true;
  applySettingFlags(st, "options", "show_in_tray", "-1", hooks);
  EXPECT_EQ(tray, 0) << "no change, not starting";
  // Changing the value from on to off runs the tray hook once.
  applySettingFlags(st, "options", "show_in_tray", "0", hooks);
  EXPECT_EQ(tray, 1);
  st.starting = true;
  // Still off, so the value does not change, yet starting makes the tray hook run again.
  applySettingFlags(st, "options", "show_in_tray", "0", hooks);
  EXPECT_EQ(tray, 2) << "while starting the icon is set up again";
  // A fresh AppState starts enabled with ad control active, so the "0" below is a real switch.
  EXPECT_TRUE(st.enabled && st.adControlActive);

  applySettingFlags(st, "configure", "enabled", "0", hooks);
  EXPECT_EQ(mode, 1);
  st.busy = true;
  // Switching enabled back on changes the value, but busy holds the mode hook back.
  applySettingFlags(st, "configure", "enabled", "-1", hooks);
  EXPECT_EQ(mode, 1) << "a busy program applies its mode later";
}

TEST(SettingsFlags, ADocumentIsWalkedInOrderIntoItsGroups) {
  auto doc = store::parseXml(
      "<options><general><play_sound>-1</play_sound></general>"
      "<power_block>True</power_block><power_block>0</power_block></options>");
  ASSERT_TRUE(doc);
  state::AppState st;
  // Keys nested under another element, such as play_sound inside general, still apply. Repeated
  // keys are applied in document order.
  applyDocumentFlags(st, "options", xmlDocGetRootElement(doc.get()), {});
  EXPECT_TRUE(st.playSound);
  EXPECT_FALSE(st.powerBlock) << "the later key wins";
}

}  // namespace
}  // namespace vornex::config
