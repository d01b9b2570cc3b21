// Folders and file names of the documents.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/AppData.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

// A desktop whose shell may have no application-data folders.
class FoldersWithout : public platform::IFolders {
 public:
  // Passes every call through to real, except that specialFolder returns an empty string when
  // hasSpecial is false.
  FoldersWithout(const platform::IFolders& real, bool hasSpecial) : real_(real), hasSpecial_(hasSpecial) {}
  std::string specialFolder(int id) const override { return hasSpecial_ ? real_.specialFolder(id) : std::string(); }
  std::string tempFolder() const override { return real_.tempFolder(); }
  std::string programFolder() const override { return real_.programFolder(); }
  std::string executableName() const override { return real_.executableName(); }
  std::string userConfigFolder() const override { return real_.userConfigFolder(); }
  std::string machineConfigFolder() const override { return real_.machineConfigFolder(); }

 private:
  // Only referenced, so the wrapped folders must outlive this object.
  const platform::IFolders& real_;
  bool hasSpecial_;
};

struct FolderCase {
  int platformClass;
  bool shellHasFolders;
  bool allUsers;
  const char* expected;  // relative to the sandbox
};

class AppDataFolders : public StoreTest, public ::testing::WithParamInterface<FolderCase> {};

// AppData_Get both picks the folder and creates it, which isFolder confirms.
TEST_P(AppDataFolders, PicksTheFolderOfThePlatformClass) {
  const FolderCase& c = GetParam();
  FoldersWithout folders(desk.folders(), c.shellHasFolders);
  std::string got = AppData_Get(folders, desk.files(), c.platformClass, c.allUsers);
  EXPECT_EQ(got, desk.sandbox().root() + "/" + c.expected);
  EXPECT_TRUE(desk.files().isFolder(got));
}

// Only class 2 with the shell's folders uses a per-user or machine-wide "Ad Vornex" folder, chosen
// by allUsers; older classes, or no special folders, fall back to the program folder, given with
// its trailing slash.
INSTANTIATE_TEST_SUITE_P(Classes, AppDataFolders,
                         ::testing::Values(FolderCase{2, true, false, "home/user/.local/share/Ad Vornex"},
                                           FolderCase{2, true, true, "machine/share/Ad Vornex"},
                                           FolderCase{1, true, false, "program/"},
                                           FolderCase{0, true, true, "program/"},
                                           FolderCase{2, false, false, "program/"}));

struct UserCase {
  std::string login;
  std::string expected;
};

class FileUserNames : public ::testing::TestWithParam<UserCase> {};

TEST_P(FileUserNames, FollowTheLoginName) { EXPECT_EQ(fileUserName(GetParam().login), GetParam().expected); }

// The name is cut at the first NUL, an empty result becomes "anyuser", and a 300-character name is
// cut to 260.
INSTANTIATE_TEST_SUITE_P(Logins, FileUserNames,
                         ::testing::Values(UserCase{"jo", "jo"}, UserCase{"", "anyuser"},
                                           UserCase{std::string("jo\0junk", 7), "jo"},
                                           UserCase{std::string("\0x", 2), "anyuser"},
                                           UserCase{std::string(300, 'u'), std::string(260, 'u')}));

TEST(joinPath, AddsASeparatorOnlyWhenMissing) {
  EXPECT_EQ(joinPath("/a/b", "c.xml"), "/a/b/c.xml");
  EXPECT_EQ(joinPath("/a/b/", "c.xml"), "/a/b/c.xml");
}

TEST_F(StoreTest, FileNamesAreUserUnderscoreNameDotXml) {
  EXPECT_EQ(col.Open("adcontrol", false).FilePath(), pathOf("adcontrol"));
}

TEST_F(StoreTest, OlderPlatformClassesKeepTheFilesInTheProgramFolder) {
  col.Context().platformClass = 1;
  EXPECT_EQ(col.Open("stats", false).FilePath(), desk.sandbox().program() + "/jo_stats.xml");
  EXPECT_TRUE(exists(desk.sandbox().program() + "/jo_stats.xml"));
}

// The name is made a safe single part, so the file stays inside the data folder and is still
// created there.
TEST_F(StoreTest, AUserNameNeverLeadsOutOfTheDataFolder) {
  col.SetUserName("../../evil");
  std::string path = col.Open("stats", false).FilePath();
  // The separators made "_", and the digest that keeps it apart from the name "_.._.._evil".
  EXPECT_EQ(path, dataFolder() + "/" + safeUserPart("../../evil") + "_stats.xml");
  // rfind with position 0 can only match at the start, so this checks that the part begins with
  // ".._.._evil~".
  EXPECT_EQ(safeUserPart("../../evil").rfind(".._.._evil~", 0), 0u);
  EXPECT_TRUE(exists(path));
}

// The first open used the old name; only the open after SetUserName gets "kim".
TEST_F(StoreTest, ANameChangeAppliesToDocumentsOpenedAfterIt) {
  col.Open("cookiecontrol", false);
  col.SetUserName("kim");
  EXPECT_EQ(col.Open("cookiecontrol", false).FilePath(), dataFolder() + "/kim_cookiecontrol.xml");
}

// A document in the machine's shared data folder is opened from there instead of a per-user file,
// and its content is read.
TEST_F(StoreTest, AnExtraDocumentUsesTheSharedFileWhenThatExists) {
  std::string shared = desk.sandbox().machineData() + "/Ad Vornex/extras.xml";
  writeRaw(shared, "<?xml version=\"1.0\"?>\n<extras><item>x</item></extras>\n");
  clsXMLdom& d = col.Open("extras", false);
  EXPECT_EQ(d.FilePath(), shared);
  EXPECT_EQ(d.value("item"), "x");
}

}  // namespace
}  // namespace vornex::store
