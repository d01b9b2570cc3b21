// The loading half of the settings application: the documents into the program's flags, with only
// the tray and mode hooks connected.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/SettingsApplication.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/clsXMLCol.h"

namespace vornex::config {
namespace {

struct SettingsLoadingTest : ::testing::Test {
  sim::SimDesktop desk;
  state::AppState st;
  std::unique_ptr<store::clsXMLCol> col;
  int trayCalls = 0, modeCalls = 0;

  // The configure document switches the protection as given; the others are the defaults.
  void open(const char* enabled) {
    state::fillAnnoyanceTable(st);
    std::string folder = store::AppData_Get(desk.folders(), desk.files(), 2, false);
    desk.files().writeFileAtomically(store::joinPath(folder, "jo_configure.xml"),
                                     std::string("<?xml version=\"1.0\"?>\n<configure><enabled_features><enabled>") +
                                         enabled +
                                         "</enabled><stop_popup_ads>-1</stop_popup_ads></enabled_features>"
                                         "</configure>\n",
                                     false);
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
  }
  std::unique_ptr<SettingsApplication> settings() {
    SettingsHost host;
    host.addTrayIcon = [this](bool) { ++trayCalls; };
    host.vornMode = [this] { ++modeCalls; };
    return std::make_unique<SettingsApplication>(st, *col, desk.createProcess("vornex").platform(), std::move(host));
  }
};

TEST_F(SettingsLoadingTest, ApplyingEveryDocumentSetsTheProtectionAndTheOptions) {
  open("-1");
  st.starting = true;
  auto s = settings();
  EXPECT_TRUE(s->ApplyAll(false, "", false));
  EXPECT_TRUE(st.enabled);
  EXPECT_TRUE(st.adControlActive);
  EXPECT_TRUE(st.annoyances[state::kPopUp].enabled);
  // The default options show the notifier; the tray icon follows its switch.
  EXPECT_TRUE(st.showNotifier);
  EXPECT_GE(trayCalls, 1);
}

TEST_F(SettingsLoadingTest, OnlyTheNamedDocumentIsApplied) {
  open("0");
  st.enabled = true;
  auto s = settings();
  s->ApplyAll(false, "options", false);
  EXPECT_TRUE(st.enabled) << "configure was not named";
  s->ApplyAll(false, "configure", false);
  EXPECT_FALSE(st.enabled);
  EXPECT_EQ(modeCalls, 1) << "switching the protection lets the mode follow";
}

TEST_F(SettingsLoadingTest, SavingAppliesAndTheModeFollowsUnlessBusy) {
  open("-1");
  auto s = settings();
  st.enabled = true;  // as the document says: saving runs no guarded command for it
  st.busy = true;
  st.appliedModeLabel = "Disable";
  s->SaveSettings("configure", false);
  EXPECT_TRUE(st.annoyances[state::kPopUp].enabled) << "the document was applied";
  EXPECT_EQ(modeCalls, 0);
  EXPECT_EQ(st.appliedModeLabel, "Disable");
  st.busy = false;
  s->SaveSettings("configure", false);
  EXPECT_TRUE(st.appliedModeLabel.empty()) << "the mode is applied afresh";
  EXPECT_EQ(modeCalls, 1);
}

}  // namespace
}  // namespace vornex::config
