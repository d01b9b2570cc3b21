// Files that are hostile or broken: entity bombs, files too large to read, litter from saves that
// were cut short beside files the user named, modes and owners of the documents and their folder,
// user names too long for a file name, and link texts holding characters XML can't carry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "StoreFixture.h"
#include "store/AppData.h"
#include "store/XPathQuote.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

using testing::StoreTest;
namespace fs = std::filesystem;

unsigned modeOf(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A settings document whose few kilobytes of declarations stand for gigabytes of text.
std::string entityBomb() {
  std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE options [\n<!ENTITY a \"" + std::string(1000, 'x') + "\">\n";
  std::string uses;
  for (int i = 0; i < 2000; ++i) uses += "&a;";
  s += "]>\n<options><startup><home_page>" + uses + "</home_page></startup>";
  for (int i = 0; i < 20; ++i) s += "<x>" + uses + "</x>";
  return s + "</options>\n";
}

struct RefusedCase {
  const char* what;
  std::string content;
  const char* why;
};

class RefusedDocuments : public StoreTest, public ::testing::WithParamInterface<RefusedCase> {};

// Refused before anything of them is expanded or built (what that costs is measured in
// bench/bench_hostile.cpp).
TEST_P(RefusedDocuments, AreKeptAsideAndTheDefaultsTakeTheirPlace) {
  const RefusedCase& c = GetParam();
  clsXMLdom& d = openWith("options", c.content);
  EXPECT_EQ(d.value("tempfiles_older"), "168") << c.what;
  EXPECT_EQ(d.KeptAside(), pathOf("options") + ".unreadable") << c.what;
  EXPECT_EQ(readRaw(pathOf("options") + ".unreadable"), c.content) << c.what;
  EXPECT_EQ(d.WhyNotUsed(), c.why) << c.what;
  EXPECT_EQ(readRaw(pathOf("options")), resource("options")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Entities, RefusedDocuments,
    ::testing::Values(
        RefusedCase{"an entity used many times", entityBomb(), "declares entities"},
        RefusedCase{"an entity that is never used",
                    "<?xml version=\"1.0\"?><!DOCTYPE options [<!ENTITY a \"x\">]><options><startup/></options>",
                    "declares entities"},
        RefusedCase{"a parameter entity",
                    "<?xml version=\"1.0\"?><!DOCTYPE options [<!ENTITY % p \"\">]><options><startup/></options>",
                    "declares entities"},
        RefusedCase{
            "a reference to an entity of an outside subset",
            "<?xml version=\"1.0\"?><!DOCTYPE options SYSTEM \"/etc/passwd\"><options><startup>&x;</startup></options>",
            "refers to an entity"}));

std::string repeat(const std::string& s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    OutOfProportion, RefusedDocuments,
    ::testing::Values(RefusedCase{"nothing but empty elements",
                                  "<?xml version=\"1.0\"?><options>" + repeat("<a/>", 100000) + "</options>",
                                  "holds more elements than a document of its size"},
                      RefusedCase{"elements each on a line of its own",
                                  "<?xml version=\"1.0\"?><options>" + repeat("<a/>\n", 100000) + "</options>",
                                  "holds more elements than a document of its size"},
                      RefusedCase{"one element with many attributes",
                                  "<?xml version=\"1.0\"?><options><startup" + repeat(" a=''", 100000) + "/></options>",
                                  "holds more elements than a document of its size"}));

// The densest documents this program writes: records whose fields are mostly empty, thousands
// of them, as large as a document may be.
TEST_F(StoreTest, ALargeDocumentOfSparseRecordsIsStillRead) {
  const std::string record =
      "\n\t<links>\n\t\t<link>a.example</link>\n\t\t<type>PopUp</type>\n\t\t<site/>\n\t\t<count/>"
      "\n\t\t<add_time/>\n\t\t<auto_added/>\n\t\t<action/>\n\t\t<all_links>0</all_links>"
      "\n\t\t<annoyance/>\n\t\t<temp/>\n\t</links>";
  std::string doc = "<?xml version=\"1.0\"?>\n<adcontrol>";
  while (doc.size() + record.size() + 20 < kMaxDocumentBytes) doc += record;
  doc += "\n</adcontrol>\n";
  clsXMLdom& d = openWith("adcontrol", doc);
  EXPECT_TRUE(d.KeptAside().empty()) << d.WhyNotUsed();
  EXPECT_EQ(d.value("link"), "a.example");
}

TEST_F(StoreTest, TheFiveCharacterEntitiesAndCharacterReferencesAreStillText) {
  clsXMLdom& d =
      openWith("options",
               "<?xml version=\"1.0\"?><options><startup><home_page>a&amp;b&lt;&#233;</home_page></startup></options>");
  EXPECT_EQ(d.value("home_page"), "a&b<\xC3\xA9");
  EXPECT_TRUE(d.KeptAside().empty());
}

TEST_F(StoreTest, AFileLargerThanAnyDocumentIsKeptAsideUnread) {
  writeRaw(pathOf("adcontrol"), "");
  // Sparse: as large as it says, without the disk space.
  fs::resize_file(pathOf("adcontrol"), kMaxDocumentBytes + 1);
  clsXMLdom& d = col.Open("adcontrol", false);
  EXPECT_EQ(d.KeptAside(), pathOf("adcontrol") + ".toolarge");
  EXPECT_EQ(fs::file_size(pathOf("adcontrol") + ".toolarge"), kMaxDocumentBytes + 1);
  EXPECT_EQ(d.value("link"), "www.advornex.example");
  EXPECT_EQ(readRaw(pathOf("adcontrol")), resource("adcontrol"));
}

TEST_F(StoreTest, ADocumentAtTheSizeLimitIsStillRead) {
  std::string doc = resource("stats");
  std::string padded = doc + std::string(kMaxDocumentBytes - doc.size(), '\n');
  clsXMLdom& d = openWith("stats", padded);
  EXPECT_TRUE(d.KeptAside().empty());
  EXPECT_EQ(d.value("crunch_cookies"), "0");
}

TEST_F(StoreTest, OnlyTheLitterOfInterruptedSavesIsSweptNeverTheUsersOwnFiles) {
  col.OpenAll(false);
  const std::string litter = dataFolder() + "/.jo_options.xml.vornex-tmp-a1B2c3";
  writeRaw(litter, "<?xml version=\"1.0\"?><opt");
  const char* mine[] = {".backup", ".250101", ".old123", ".XXXXXX", ".a1B2c3"};
  for (const char* m : mine) writeRaw(pathOf("options") + m, "mine");
  writeRaw(dataFolder() + "/.jo_options.xml.vornex-tmp-a1B2c3.keep", "mine");
  col.Open("options", false);
  EXPECT_FALSE(exists(litter));
  EXPECT_NE(desk.transcript().text().find("left by a write that did not finish"), std::string::npos);
  for (const char* m : mine) EXPECT_EQ(readRaw(pathOf("options") + m), "mine") << m;
  EXPECT_EQ(readRaw(dataFolder() + "/.jo_options.xml.vornex-tmp-a1B2c3.keep"), "mine");
}

TEST_F(StoreTest, DocumentsAndTheirFolderAreTheUsersAlone) {
  col.OpenAll(false);
  EXPECT_EQ(modeOf(dataFolder()), 0700u);
  EXPECT_EQ(modeOf(pathOf("passwordcontrol")), 0600u);
  // Loosened since (by hand, by a copy): private again at the next start and save.
  ::chmod(pathOf("options").c_str(), 0644);
  ::chmod(dataFolder().c_str(), 0755);
  clsXMLdom& d = col.Open("options", false);
  EXPECT_EQ(modeOf(dataFolder()), 0700u);
  ASSERT_TRUE(d.Save());
  EXPECT_EQ(modeOf(pathOf("options")), 0600u);
}

TEST_F(StoreTest, SavingOverALinkNeverTakesTheTargetsMode) {
  col.OpenAll(false);
  const std::string elsewhere = desk.sandbox().root() + "/elsewhere.xml";
  writeRaw(elsewhere, resource("options"));
  ::chmod(elsewhere.c_str(), 0644);
  fs::remove(pathOf("options"));
  fs::create_symlink(elsewhere, pathOf("options"));
  clsXMLdom& d = col.Open("options", false);
  ASSERT_TRUE(d.Save());
  // The link is replaced by the user's own file; what it pointed to is untouched.
  EXPECT_FALSE(fs::is_symlink(pathOf("options")));
  EXPECT_EQ(modeOf(pathOf("options")), 0600u);
  EXPECT_EQ(modeOf(elsewhere), 0644u);
}

TEST_F(StoreTest, ADataFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to make a folder of another user";
  fs::create_directories(dataFolder());
  ASSERT_EQ(::chown(dataFolder().c_str(), 65534, 65534), 0);
  ::chmod(dataFolder().c_str(), 0777);
  // A planted password guard that is switched off.
  writeRaw(pathOf("passwordcontrol"),
           "<?xml version=\"1.0\"?><passwordcontrol><options><pcenable>0</pcenable></options></passwordcontrol>");
  std::string problem;
  EXPECT_EQ(AppData_Get(desk.folders(), desk.files(), 2, false, &problem), "");
  EXPECT_NE(problem.find("belongs to another user"), std::string::npos) << problem;
  clsXMLdom& d = col.Open("passwordcontrol", false);
  EXPECT_EQ(d.FilePath(), "");
  // The defaults, in memory; the planted file is neither read nor written.
  EXPECT_EQ(d.value("mnu_exit"), "-1");
  EXPECT_FALSE(d.Save());
  EXPECT_EQ(modeOf(dataFolder()), 0777u);
}

TEST_F(StoreTest, ADocumentOfAnotherUserIsKeptAsideUnread) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to make a file of another user";
  col.OpenAll(false);
  // Planted while the folder was open to others: a password guard that is switched off.
  const std::string planted =
      "<?xml version=\"1.0\"?><passwordcontrol><options><pcenable>0</pcenable></options></passwordcontrol>";
  writeRaw(pathOf("passwordcontrol"), planted);
  ASSERT_EQ(::chown(pathOf("passwordcontrol").c_str(), 65534, 65534), 0);
  clsXMLdom& d = col.Open("passwordcontrol", false);
  EXPECT_EQ(d.WhyNotUsed(), "belongs to another user");
  EXPECT_EQ(d.KeptAside(), pathOf("passwordcontrol") + ".unreadable");
  EXPECT_EQ(readRaw(pathOf("passwordcontrol") + ".unreadable"), planted);
  EXPECT_EQ(d.value("mnu_exit"), "-1");
  // The user's own file takes its place.
  struct stat st {};
  ASSERT_EQ(::stat(pathOf("passwordcontrol").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(StoreTest, EveryUserNameHasAFileOfItsOwn) {
  // Ordinary names are the file names they always were.
  for (const char* plain : {"jo", "jo_smith", "Jo.Smith-2", "caf\xC3\xA9"}) EXPECT_EQ(safeUserPart(plain), plain);
  // Names that had to change never meet each other, nor an ordinary name.
  const std::vector<std::string> names = {"a_b", "a/b", "a\\b", "a~b", "a/b~", "a_b~0000000000000000"};
  std::set<std::string> parts;
  for (const std::string& n : names) {
    const std::string part = safeUserPart(n);
    EXPECT_EQ(part.find_first_of("/\\"), std::string::npos) << n;
    EXPECT_EQ(part, safeUserPart(n)) << "the same every time";
    parts.insert(part);
  }
  EXPECT_EQ(parts.size(), names.size());
}

TEST_F(StoreTest, ALongUserNameStillNamesAFileOfItsOwn) {
  const std::string a = std::string(240, 'a') + "1", b = std::string(240, 'a') + "2";
  // Two-byte characters are never cut in half.
  const std::string c = std::string(1, 'x') + [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "\xC3\xA9";
    return s;
  }();
  for (const std::string& user : {a, b, c}) {
    const std::string part = safeUserPart(user);
    EXPECT_LE(part.size() + std::string("_passwordcontrol.xml").size() + 19, 255u);
    EXPECT_EQ(part, safeUserPart(user)) << "the same every time";
    EXPECT_NE((static_cast<unsigned char>(part[part.find('~') - 1]) & 0xC0), 0xC0u);
  }
  EXPECT_NE(safeUserPart(a), safeUserPart(b));
  EXPECT_EQ(safeUserPart("jo"), "jo");

  col.SetUserName(a);
  clsXMLdom& d = col.Open("passwordcontrol", false);
  ASSERT_TRUE(exists(d.FilePath())) << d.FilePath();
  d.value("pcenable", "-1");
  EXPECT_TRUE(d.Save());
  EXPECT_EQ(col.Open("passwordcontrol", false).value("pcenable"), "-1");
}

TEST_F(StoreTest, ALinkHoldingANulFindsTheRuleItWasStoredAs) {
  col.OpenAll(false);
  const std::string link = std::string("ads.example/p\0x.html", 20);
  clsXMLrecordset rs(col);
  rs.Source("adcontrol");
  rs.AddNew("link", link);
  rs.SetField("auto_added", "Yes");
  rs.Filter("link = " + xpathLiteral(link) + " and auto_added = 'Yes'");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetField("link"), "ads.example/p x.html");
  // A filter built by hand around a NUL is refused whole, never cut at the NUL.
  rs.Filter(std::string("link = 'ads.example/p\0' or 1=1", 29));
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(xpathLiteral(std::string("a\0b", 3)), "'a b'");
}

}  // namespace
}  // namespace vornex::store
