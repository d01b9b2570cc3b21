// Opening, loading, bringing older files up to date, settings access, snapshots and saving.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/DocumentTexts.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

using testing::StoreTest;

// The order cXML() is expected to list the documents after OpenAll. passwordcontrol comes first,
// so the order is not alphabetical.
const char* const kOrder[] = {"passwordcontrol", "stats",         "options",        "configure",
                              "adcontrol",       "cookiecontrol", "offendingsites", "offendingwords"};

// Returns -1 when selectNodes yields nothing at all, which keeps a failed query apart from a real
// count of 0.
int countElements(const xmlDoc* doc, const std::string& name) {
  auto found = selectNodes(const_cast<xmlDoc*>(doc), "//" + name);
  return found ? static_cast<int>(found->size()) : -1;
}

// With an empty data folder, OpenAll(false) writes each default exactly as the resource holds it.
// That is one write per document and eight in all.
TEST_F(StoreTest, FirstStartCreatesTheEightFilesFromTheDefaults) {
  col.OpenAll(false);
  auto all = col.cXML();
  ASSERT_EQ(all.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(all[i].first, kOrder[i]);
    ASSERT_TRUE(exists(pathOf(kOrder[i]))) << kOrder[i];
    EXPECT_EQ(readRaw(pathOf(kOrder[i])), resource(kOrder[i])) << kOrder[i];
  }
  EXPECT_EQ(writes(), 8u);
}

// Record counts per resource. The settings documents hold one section each under these tags, and
// the rule lists hold one record per default entry.
TEST_F(StoreTest, EveryDefaultHasItsRootAndTheRecordCountsOfItsTable) {
  struct Expect {
    const char* name;
    const char* record;
    int count;
  };
  for (const Expect& e :
       {Expect{"adcontrol", "links", 5}, Expect{"cookiecontrol", "links", 1}, Expect{"offendingsites", "links", 6},
        Expect{"offendingwords", "words", 9}, Expect{"options", "startup", 1}, Expect{"passwordcontrol", "options", 1},
        Expect{"stats", "counts", 1}, Expect{"configure", "enabled_features", 1}}) {
    XmlDocPtr d = parseXml(resource(e.name));
    ASSERT_TRUE(d) << e.name;
    EXPECT_EQ(nodeName(xmlDocGetRootElement(d.get())), e.name);
    EXPECT_EQ(countElements(d.get(), std::string("/") + e.name + "/" + e.record), e.count) << e.name;
  }
}

// Settings are looked up by tag alone. This works because each tag appears once in its document,
// even across sections, such as max_crunched_sites under cookies.
TEST_F(StoreTest, DefaultSettingsReadAsTheirTablesGiveThem) {
  col.OpenAll(false);
  struct Setting {
    const char* doc;
    const char* tag;
    std::string value;
  };
  for (const Setting& s :
       {Setting{"options", "start_on_boot", "-1"}, Setting{"options", "home_page", ""},
        Setting{"options", "max_crunched_sites", "100"}, Setting{"options", "tempfiles_older", "168"},
        Setting{"options", "tempfolder_interval", "24"},
        Setting{"options", "tempfolder_files", "*.tmp\n*.log\n*.mst\nis*\nvb*\n"},
        Setting{"passwordcontrol", "dwn_ext", "EXE ZIP ARJ RAR LZH VBS JS BAT"},
        Setting{"passwordcontrol", "exp_when", "1"}, Setting{"passwordcontrol", "mnu_configure", "-1"},
        Setting{"stats", "block_offending_content", "0"}, Setting{"configure", "enabled", "-1"},
        Setting{"configure", "stop_popup_ads", "-1"}, Setting{"configure", "stop_flash_ads", "0"}}) {
    EXPECT_EQ(col.GetXMLDoc(s.doc)->value(s.tag), s.value) << s.doc << "/" << s.tag;
  }
}

// Every non-empty link, site or url in the three rule lists must contain ".example". Empty ones,
// which templates and unset fields have, are skipped.
TEST_F(StoreTest, DefaultHostsAreReservedExampleNames) {
  for (const char* name : {"adcontrol", "cookiecontrol", "offendingsites"}) {
    XmlDocPtr d = parseXml(resource(name));
    auto sites = selectNodes(d.get(), "//link | //site | //url");
    ASSERT_TRUE(sites);
    for (xmlNode* n : *sites) {
      std::string v = nodeText(n);
      if (v.empty()) continue;
      EXPECT_NE(v.find(".example"), std::string::npos) << name << ": " << v;
    }
  }
}

// Open with true resets the same object that openWith returned, so d sees "0". The file on disk is
// rewritten with the default bytes too.
TEST_F(StoreTest, UseDefaultsReplacesAnExistingFile) {
  clsXMLdom& d = openWith(
      "stats", "<?xml version=\"1.0\"?>\n<stats><counts><stop_popup_ads>7</stop_popup_ads></counts></stats>\n");
  EXPECT_EQ(d.value("stop_popup_ads"), "7");
  col.Open("stats", true);
  EXPECT_EQ(d.value("stop_popup_ads"), "0");
  EXPECT_EQ(readRaw(pathOf("stats")), resource("stats"));
}

// A second Open of a name returns the first object and adds no entry. GetXMLDoc on a name that was
// never opened returns nullptr.
TEST_F(StoreTest, ReopeningKeepsTheSameObject) {
  clsXMLdom& first = col.Open("stats", false);
  clsXMLdom& again = col.Open("stats", false);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(col.cXML().size(), 1u);
  EXPECT_EQ(col.GetXMLDoc("nothing"), nullptr);
}

// A file that can't be used is kept beside the new default under a name that says why.
struct UnusableCase {
  // Label printed on failure.
  const char* what;
  // Raw bytes written as the file before opening.
  std::string content;
  // Appended to the file's path to name the copy kept aside.
  const char* suffix;
};

class UnusableFiles : public StoreTest, public ::testing::WithParamInterface<UnusableCase> {};

// The file becomes the default, its old bytes move to path + suffix, and KeptAside reports that
// path. The document then reads the first default rule's link.
TEST_P(UnusableFiles, AreKeptAsideAndReplacedByTheDefault) {
  const UnusableCase& c = GetParam();
  clsXMLdom& d = openWith("adcontrol", c.content);
  EXPECT_EQ(readRaw(pathOf("adcontrol")), resource("adcontrol")) << c.what;
  EXPECT_EQ(d.KeptAside(), pathOf("adcontrol") + c.suffix);
  ASSERT_TRUE(exists(pathOf("adcontrol") + c.suffix)) << c.what;
  EXPECT_EQ(readRaw(pathOf("adcontrol") + c.suffix), c.content);
  EXPECT_EQ(d.value("link"), "www.advornex.example");
}

// Empty, blank and text-free files go to ".empty". Anything that fails to parse goes to
// ".unreadable". The binary case gives its length, 5, so the leading NUL byte stays in the string.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFiles,
    ::testing::Values(UnusableCase{"zero length", "", ".empty"}, UnusableCase{"blank", " \r\n\t\n", ".empty"},
                      UnusableCase{"no text", std::string(kEmptyAdControlXml), ".empty"},
                      UnusableCase{"cut off",
                                   "<?xml version=\"1.0\"?>\n<adcontrol>\n\t<links>\n\t\t<link>mine.example</li",
                                   ".unreadable"},
                      UnusableCase{"not xml", "this is not a rule list", ".unreadable"},
                      UnusableCase{"binary", std::string("\0\x01\xff\xfe<", 5), ".unreadable"}));

// Files whose moves can be made to fail, as in a folder where nothing may be renamed.
class StuckFiles : public platform::IFiles {
 public:
  // Forwards every call to the real file system except moveFile, which can be made to fail.
  explicit StuckFiles(platform::IFiles& real) : real_(real) {}
  // Starts true. Tests set it false to let the next move go through.
  bool movesFail = true;
  bool exists(const std::string& p) const override { return real_.exists(p); }
  bool isFolder(const std::string& p) const override { return real_.isFolder(p); }
  std::optional<std::uint64_t> fileSize(const std::string& p) const override { return real_.fileSize(p); }
  std::optional<std::string> readFile(const std::string& p, std::size_t maxBytes = kNoLimit) const override {
    return real_.readFile(p, maxBytes);
  }
  bool ownedByUser(const std::string& p) const override { return real_.ownedByUser(p); }
  std::vector<std::string> sweepTemporaries(const std::string& p) override { return real_.sweepTemporaries(p); }
  bool writeFileAtomically(const std::string& p, const std::string& c, bool ownerOnly) override {
    return real_.writeFileAtomically(p, c, ownerOnly);
  }
  bool createNewFile(const std::string& p) override { return real_.createNewFile(p); }
  bool removeFile(const std::string& p) override { return real_.removeFile(p); }
  bool moveFile(const std::string& from, const std::string& to) override {
    // While movesFail is set, the move is refused before the real file system is touched.
    return !movesFail && real_.moveFile(from, to);
  }
  bool createFolder(const std::string& p, bool ownerOnly) override { return real_.createFolder(p, ownerOnly); }

 private:
  platform::IFiles& real_;
};

class StuckFileTest : public StoreTest {
 protected:
  StuckFiles stuck{desk.files()};
  // A second collection over the same folders, but with moves routed through stuck.
  clsXMLCol stuckCol{StoreContext{stuck, desk.folders(), 2, "jo"}};
  // Cut off inside a closing tag, so it cannot be parsed and must be kept aside.
  const std::string broken = "<?xml version=\"1.0\"?>\n<adcontrol>\n\t<links>\n\t\t<link>mine.example</li";

  // Writes the broken file, then opens it through stuckCol. The move aside fails, so the file
  // stays in place and awaits keeping aside.
  clsXMLdom& openBroken() {
    writeRaw(pathOf("adcontrol"), broken);
    return stuckCol.Open("adcontrol", false);
  }
};

// While the file awaits keeping aside, no save path may write it: Save(), Save to its own path,
// SaveAll, and a recordset Update all leave writes() unchanged.
TEST_F(StuckFileTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  clsXMLdom& d = openBroken();
  EXPECT_EQ(d.value("link"), "www.advornex.example");  // the defaults, in memory
  EXPECT_TRUE(d.KeptAside().empty());
  EXPECT_TRUE(d.FileAwaitsKeepingAside());
  std::size_t before = writes();

  EXPECT_FALSE(d.Save());
  EXPECT_FALSE(d.Save(pathOf("adcontrol")));
  EXPECT_FALSE(stuckCol.SaveAll());
  // Edits a record through the recordset so that Update tries to save the stuck document.
  clsXMLrecordset rs(stuckCol);
  rs.Source("adcontrol");
  rs.Filter("");
  rs.SetField("temp", "Yes");
  rs.Update();
  EXPECT_EQ(writes(), before);
  EXPECT_EQ(readRaw(pathOf("adcontrol")), broken);

  // Elsewhere the document may still be written.
  std::string copy = desk.sandbox().temp() + "/adcontrol-copy.xml";
  // Only the document's own file is protected; a different path can still be saved to.
  EXPECT_TRUE(d.Save(copy));
  EXPECT_EQ(readRaw(pathOf("adcontrol")), broken);
}

// Once moves work, the next Save moves the broken file to ".unreadable" and then writes the edited
// document. A later Save does not move again.
TEST_F(StuckFileTest, TheFileIsMovedAsideByTheFirstSaveThatCan) {
  clsXMLdom& d = openBroken();
  d.value("temp", "Yes");
  EXPECT_FALSE(d.Save());
  stuck.movesFail = false;
  EXPECT_TRUE(d.Save());
  EXPECT_FALSE(d.FileAwaitsKeepingAside());
  EXPECT_EQ(d.KeptAside(), pathOf("adcontrol") + ".unreadable");
  EXPECT_EQ(readRaw(pathOf("adcontrol") + ".unreadable"), broken);
  EXPECT_NE(readRaw(pathOf("adcontrol")).find("<temp>Yes</temp>"), std::string::npos);
  // Only once.
  EXPECT_TRUE(d.Save());
  EXPECT_FALSE(exists(pathOf("adcontrol") + ".unreadable.2"));
}

TEST_F(StuckFileTest, AFileThatIsGoneMeanwhileNeedsNoMoving) {
  clsXMLdom& d = openBroken();
  // Removed behind the store's back, so Save has nothing to keep aside and just writes the
  // in-memory defaults.
  std::filesystem::remove(pathOf("adcontrol"));
  EXPECT_TRUE(d.Save());
  EXPECT_FALSE(d.FileAwaitsKeepingAside());
  EXPECT_EQ(readRaw(pathOf("adcontrol")), resource("adcontrol"));
}

TEST_F(StuckFileTest, ResettingToTheDefaultsWritesThemAsAsked) {
  clsXMLdom& d = openBroken();
  // Resetting to defaults clears the pending keep-aside and writes the default file.
  stuckCol.Open("adcontrol", true);
  EXPECT_FALSE(d.FileAwaitsKeepingAside());
  EXPECT_EQ(readRaw(pathOf("adcontrol")), resource("adcontrol"));
}

// Nothing to write: a document emptied by LoadDocument(nullptr) or one without a built-in default.
TEST_F(StoreTest, ADocumentWithoutARootIsNeverWritten) {
  // LoadDocument(nullptr) leaves a document without a root. Save then returns false and the file
  // keeps its default bytes.
  clsXMLdom& stats = col.Open("stats", false);
  stats.LoadDocument(nullptr);
  EXPECT_EQ(xmlDocGetRootElement(stats.Document()), nullptr);
  std::size_t before = writes();
  EXPECT_FALSE(stats.Save());
  EXPECT_EQ(readRaw(pathOf("stats")), resource("stats"));

  // A name with no built-in default opens with no root. Its failed save also makes SaveAll report
  // false, and no file is created.
  clsXMLdom& unknown = col.Open("nodefault", false);
  EXPECT_EQ(xmlDocGetRootElement(unknown.Document()), nullptr);
  EXPECT_FALSE(unknown.Save());
  EXPECT_FALSE(col.SaveAll());
  EXPECT_FALSE(exists(pathOf("nodefault")));
  EXPECT_EQ(writes(), before);
}

// The second broken file may not overwrite the first copy, so it takes ".unreadable.2". KeptAside
// then reports the newest copy.
TEST_F(StoreTest, ASecondUnusableFileGetsANumberedName) {
  openWith("adcontrol", "broken <");
  openWith("adcontrol", "broken again <");
  EXPECT_EQ(readRaw(pathOf("adcontrol") + ".unreadable"), "broken <");
  EXPECT_EQ(readRaw(pathOf("adcontrol") + ".unreadable.2"), "broken again <");
  EXPECT_EQ(col.GetXMLDoc("adcontrol")->KeptAside(), pathOf("adcontrol") + ".unreadable.2");
}

TEST_F(StoreTest, AGoodFileIsReadAsItIsAndNotWritten) {
  std::string text = resource("offendingwords");
  // 13 is the length of "adult content", so only that phrase is replaced.
  text = text.replace(text.find("adult content"), 13, "my own words");
  clsXMLdom& d = openWith("offendingwords", text);
  EXPECT_EQ(writes(), 0u);
  EXPECT_TRUE(d.KeptAside().empty());
  // A file that parses and needs no changes is neither written nor kept aside, and serialising it
  // gives back the exact input.
  EXPECT_EQ(xmlText(d.Document()), text);  // white space and layout survive the round trip
}

TEST_F(StoreTest, AnOldOptionsFileGainsTheMissingSectionWithItsDefaults) {
  std::string old = resource("options");
  // Cuts from the section's opening tab up to the closing root tag, removing the whole
  // cleaningtempfolder section.
  old.erase(old.find("\t<cleaningtempfolder>"), old.find("</options>") - old.find("\t<cleaningtempfolder>"));
  clsXMLdom& d = openWith("options", old);
  EXPECT_EQ(countElements(d.Document(), "cleaningtempfolder"), 1);
  // Where it belongs, indented as the default has it.
  std::string expected = resource("options");
  // 12 is the length of "dateaccessed". The restored section gets the read-time stamp, so the
  // expected text differs from the resource in this one word.
  expected.replace(expected.find("dateaccessed"), 12, "datecreated");
  EXPECT_EQ(xmlText(d.Document()), expected);
  EXPECT_EQ(d.value("tempfiles_older"), "168");
  EXPECT_EQ(d.value("send_recyclebin"), "-1");
  EXPECT_EQ(d.value("tempfiles_stamp"), "datecreated");
  // In memory only, until the next save.
  EXPECT_EQ(readRaw(pathOf("options")), old);
  // The merge has changed only memory, so this Save is what brings the section to disk.
  d.Save();
  EXPECT_NE(readRaw(pathOf("options")).find("<tempfiles_stamp>datecreated</tempfiles_stamp>"), std::string::npos);
}

TEST_F(StoreTest, AMissingSettingIsAddedToItsSectionWithItsDefault) {
  std::string old = resource("options");
  // Removes the whole play_sound line, including its tabs and newline, so the layout around it
  // stays intact.
  old.erase(old.find("\t\t<play_sound>"), std::string("\t\t<play_sound>-1</play_sound>\n").size());
  clsXMLdom& d = openWith("options", old);
  EXPECT_EQ(d.value("play_sound"), "-1");
  auto inStartup = selectNodes(d.Document(), "/options/startup/play_sound");
  ASSERT_TRUE(inStartup);
  EXPECT_EQ(inStartup->size(), 1u);
  // Appended at the end of its section, on a line of its own.
  EXPECT_NE(xmlText(d.Document())
                .find("<DoNotReuseWindows>0</DoNotReuseWindows>\n\t\t<play_sound>-1</play_sound>\n\t</startup>"),
            std::string::npos);
}

struct StampCase {
  // Value written into the file.
  const char* stored;
  // Value expected to be read back.
  const char* read;
};

class TempFileStamp : public StoreTest, public ::testing::WithParamInterface<StampCase> {};

// Only "dateaccessed" is read as "datecreated"; the other stamps are left as written.
TEST_P(TempFileStamp, DateAccessedBecomesDateCreatedOnOpening) {
  std::string text = resource("options");
  text.replace(text.find("dateaccessed"), 12, GetParam().stored);
  EXPECT_EQ(openWith("options", text).value("tempfiles_stamp"), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Stamps, TempFileStamp,
                         ::testing::Values(StampCase{"dateaccessed", "datecreated"},
                                           StampCase{"datecreated", "datecreated"},
                                           StampCase{"datemodified", "datemodified"}));

// A fresh file gets the default bytes with "dateaccessed", but reading it gives "datecreated".
TEST_F(StoreTest, AFreshOptionsFileIsWrittenWithTheDefaultStampAndReadWithTheNewOne) {
  clsXMLdom& d = col.Open("options", false);
  EXPECT_EQ(d.value("tempfiles_stamp"), "datecreated");
  EXPECT_NE(readRaw(pathOf("options")).find("dateaccessed"), std::string::npos);
}

TEST_F(StoreTest, ARuleListWithoutRecordsRegainsOnlyTheFirstDefaultRule) {
  // A rule list with no records regains the first default rule, not all five.
  clsXMLdom& d = openWith("adcontrol", "<?xml version=\"1.0\"?>\n<adcontrol>\n</adcontrol>\n");
  EXPECT_EQ(countElements(d.Document(), "links"), 1);
  EXPECT_EQ(d.value("link"), "www.advornex.example");
}

// Settings merged into a file written without whitespace are added without whitespace too. For
// example, stop_flash_ads follows stop_popup_ads directly.
TEST_F(StoreTest, ACompactFileStaysCompactWhenSettingsAreAdded) {
  clsXMLdom& d = openWith(
      "stats", "<?xml version=\"1.0\"?>\n<stats><counts><stop_popup_ads>4</stop_popup_ads></counts></stats>\n");
  EXPECT_NE(xmlText(d.Document()).find("<stop_popup_ads>4</stop_popup_ads><stop_flash_ads>0</stop_flash_ads>"),
            std::string::npos);
}

// A field that records lack is added only to the first record, with the first default record's
// value. The count of filter elements is therefore 1, not 2.
TEST_F(StoreTest, ANewerFieldReachesTheFirstRecordOnly) {
  clsXMLdom& d = openWith("offendingsites",
                          "<?xml version=\"1.0\"?>\n<offendingsites>\n"
                          "\t<links><site>a.example</site><enabled>-1</enabled><action>0</action></links>\n"
                          "\t<links><site>b.example</site><enabled>-1</enabled><action>0</action></links>\n"
                          "</offendingsites>\n");
  EXPECT_EQ(countElements(d.Document(), "filter"), 1);
  auto first = selectNodes(d.Document(), "/offendingsites/links[1]/filter");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(nodeText((*first)[0]), "0");  // the value of the first default record
}

struct TimeFieldCase {
  // Label printed on failure.
  const char* what;
  // Two links records, inserted between the root tags.
  std::string records;
};

class OldTimeFields : public StoreTest, public ::testing::WithParamInterface<TimeFieldCase> {};

// Both older spellings, alone or mixed, are renamed to add_time. The texts stay in record order
// and none of the old tags remain.
TEST_P(OldTimeFields, AreReadAsAddTime) {
  clsXMLdom& d =
      openWith("adcontrol", "<?xml version=\"1.0\"?>\n<adcontrol>\n" + GetParam().records + "</adcontrol>\n");
  EXPECT_EQ(countElements(d.Document(), "add_Time"), 0) << GetParam().what;
  EXPECT_EQ(countElements(d.Document(), "Add_Time"), 0) << GetParam().what;
  auto times = selectNodes(d.Document(), "/adcontrol/links/add_time");
  ASSERT_TRUE(times);
  ASSERT_EQ(times->size(), 2u);
  EXPECT_EQ(nodeText((*times)[0]), "1/2/2026 3:04:05 PM");
  EXPECT_EQ(nodeText((*times)[1]), "12/31/2025 11:00:00 AM");
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, OldTimeFields,
    ::testing::Values(TimeFieldCase{"add_Time",
                                    "\t<links><link>a</link><add_Time>1/2/2026 3:04:05 PM</add_Time></links>\n"
                                    "\t<links><link>b</link><add_Time>12/31/2025 11:00:00 AM</add_Time></links>\n"},
                      TimeFieldCase{"Add_Time",
                                    "\t<links><link>a</link><Add_Time>1/2/2026 3:04:05 PM</Add_Time></links>\n"
                                    "\t<links><link>b</link><Add_Time>12/31/2025 11:00:00 AM</Add_Time></links>\n"},
                      TimeFieldCase{"mixed",
                                    "\t<links><link>a</link><add_Time>1/2/2026 3:04:05 PM</add_Time></links>\n"
                                    "\t<links><link>b</link><Add_Time>12/31/2025 11:00:00 AM</Add_Time></links>\n"}));

// Values set by tag are escaped when saved, so "&" and "<" become entities on disk, and they read
// back unescaped after reopening.
TEST_F(StoreTest, SettingsAreReadAndSetByTag) {
  clsXMLdom& d = col.Open("options", false);
  EXPECT_EQ(d.value("play_sound"), "-1");
  d.value("play_sound", "0");
  EXPECT_EQ(d.value("play_sound"), "0");
  d.value("home_page", "http://a.example/?x=1&y=<2>");
  EXPECT_EQ(d.value("home_page"), "http://a.example/?x=1&y=<2>");
  d.Save();
  EXPECT_NE(readRaw(pathOf("options")).find("<home_page>http://a.example/?x=1&amp;y=&lt;2&gt;</home_page>"),
            std::string::npos);
  EXPECT_EQ(col.Open("options", false).value("home_page"), "http://a.example/?x=1&y=<2>");
}

// An unknown tag reads as empty, and setting it changes nothing, so the serialised text stays
// identical.
TEST_F(StoreTest, AMissingSettingReadsEmptyAndIsNeverCreated) {
  clsXMLdom& d = col.Open("options", false);
  std::string before = xmlText(d.Document());
  EXPECT_EQ(d.value("no_such_setting"), "");
  d.value("no_such_setting", "1");
  EXPECT_EQ(xmlText(d.Document()), before);
}

// A second Snapshot keeps the first one, so Rollback undoes both edits and clears the snapshot.
// Save also drops the snapshot, so a later Rollback has nothing to restore.
TEST_F(StoreTest, SnapshotRollbackAndSave) {
  clsXMLdom& d = col.Open("options", false);
  d.Snapshot();
  d.value("play_sound", "0");
  d.Snapshot();  // a second snapshot keeps the first
  d.value("power_block", "-1");
  d.Rollback();
  EXPECT_EQ(d.value("play_sound"), "-1");
  EXPECT_EQ(d.value("power_block"), "0");
  EXPECT_FALSE(d.HasSnapshot());

  d.Snapshot();
  d.value("play_sound", "0");
  d.Save();  // drops the snapshot
  d.Rollback();
  EXPECT_EQ(d.value("play_sound"), "0");
}

// Saving to another path writes the current content there and leaves the document's own file at
// its default bytes.
TEST_F(StoreTest, SaveToAnotherPathLeavesTheFileAlone) {
  clsXMLdom& d = col.Open("stats", false);
  d.value("stop_popup_ads", "3");
  std::string other = desk.sandbox().temp() + "/stats-copy.xml";
  EXPECT_TRUE(d.Save(other));
  EXPECT_NE(readRaw(other).find("<stop_popup_ads>3</stop_popup_ads>"), std::string::npos);
  EXPECT_EQ(readRaw(pathOf("stats")), resource("stats"));
}

TEST_F(StoreTest, AFailedSaveKeepsTheDocumentAndTheOldFile) {
  clsXMLdom& d = col.Open("stats", false);
  d.value("stop_popup_ads", "3");
  // The folder does not exist, so the save fails, and neither memory nor the real file changes.
  EXPECT_FALSE(d.Save(desk.sandbox().root() + "/no/such/folder/stats.xml"));
  EXPECT_EQ(d.value("stop_popup_ads"), "3");
  EXPECT_EQ(readRaw(pathOf("stats")), resource("stats"));
}

TEST_F(StoreTest, SaveLeavesNoTemporaryFilesBehind) {
  col.OpenAll(false);
  col.SaveAll();
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dataFolder())) {
    (void)e;
    ++files;
  }
  // Exactly the eight documents remain, so saving leaves no temporary or extra file in the data
  // folder.
  EXPECT_EQ(files, 8u);
}

TEST_F(StoreTest, LoadDocumentReplacesTheContentWithACopy) {
  clsXMLdom& d = col.Open("stats", false);
  XmlDocPtr other =
      parseXml("<?xml version=\"1.0\"?>\n<stats><counts><stop_popup_ads>9</stop_popup_ads></counts></stats>");
  // The content is copied, so freeing the source document afterwards does not affect what d reads.
  d.LoadDocument(other.get());
  other.reset();
  EXPECT_EQ(d.value("stop_popup_ads"), "9");
}

TEST_F(StoreTest, ALatin1FileKeepsItsEncoding) {
  std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<offendingwords>\n\t<words><value>caf\xe9</value>"
      "<enabled>-1</enabled><block_page>-1</block_page></words>\n</offendingwords>\n";
  clsXMLdom& d = openWith("offendingwords", latin1);
  // Text is read as UTF-8, so the Latin-1 byte E9 comes back as C3 A9.
  EXPECT_EQ(d.value("value"), "caf\xc3\xa9");
  d.Save();
  // Saving keeps the declared encoding, so the file is written back byte for byte.
  EXPECT_EQ(readRaw(pathOf("offendingwords")), latin1);
}

TEST_F(StoreTest, AUtf8FileReadsItsText) {
  clsXMLdom& d = openWith("offendingwords",
                          "<?xml version=\"1.0\"?>\n<offendingwords><words><value>caf\xc3\xa9</value>"
                          "<enabled>-1</enabled><block_page>-1</block_page></words></offendingwords>\n");
  EXPECT_EQ(d.value("value"), "caf\xc3\xa9");
  d.Save();
  // Reopening returns the same object, so this reads the saved document's value, the same UTF-8
  // bytes.
  EXPECT_EQ(col.Open("offendingwords", false).value("value"), "caf\xc3\xa9");
}

TEST_F(StoreTest, AFileWithoutDeclarationOrWithLeadingCommentsLoads) {
  clsXMLdom& d = openWith(
      "stats",
      "<!-- kept by hand -->\n<?editor x?>\n<stats><counts><stop_popup_ads>4</stop_popup_ads></counts></stats>");
  // A leading comment and processing instruction, with no declaration, do not make the file
  // unusable.
  EXPECT_TRUE(d.KeptAside().empty());
  EXPECT_EQ(d.value("stop_popup_ads"), "4");
  // Missing counters are filled in from the defaults.
  EXPECT_EQ(d.value("crunch_cookies"), "0");  // merged in
}

// The internal subset declares an entity that points at a local file. Its contents must not reach
// the setting's text.
TEST_F(StoreTest, ExternalEntitiesAreNeverRead) {
  writeRaw(desk.sandbox().temp() + "/secret.txt", "SECRET");
  clsXMLdom& d = openWith(
      "stats", "<?xml version=\"1.0\"?>\n<!DOCTYPE stats [<!ENTITY x SYSTEM \"file://" + desk.sandbox().temp() +
                   "/secret.txt\">]>\n<stats><counts><stop_popup_ads>&x;1</stop_popup_ads></counts></stats>\n");
  EXPECT_EQ(d.value("stop_popup_ads").find("SECRET"), std::string::npos);
}

}  // namespace
}  // namespace vornex::store
