// The settings store on disk: the file format, keeping files in step, unreadable files kept
// aside, crash safety and roots the running user may not write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "platform/posix/PosixRegistry.h"
#include "support/TempFolder.h"

namespace vornex {
namespace {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;
using posix::PosixRegistry;
using testing::TempFolder;

// Short names for the two roots; CurrentUser is stored in files.user and LocalMachine in
// files.machine, as the tests below show by reading those files and checking their modes.
constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKLM = RegRoot::LocalMachine;

// A String value carries only its text, with number 0, and a Dword carries only its number, with
// empty text; sameValue below compares just the field that matches the type, so the unused field
// never decides a result.
RegValue str(std::string s) { return {RegType::String, std::move(s), 0}; }
RegValue dword(std::uint32_t n) { return {RegType::Dword, {}, n}; }

// Each test gets its own temporary folder, so the files, asides and leftovers of one test never
// reach another.
class PosixRegistryTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  // Declared after tmp, so the folder exists when this initializer runs; the user file goes under
  // tmp/config and the machine file under tmp/machine, each in a subfolder that the tests name
  // directly.
  PosixRegistry::Files files = PosixRegistry::filesUnder(tmp / "config", tmp / "machine");
  std::vector<std::string> notices;

  // Makes a new store over the same files on each call; once the first store is dropped, this is
  // how a test checks what a fresh read of the file gives.
  std::unique_ptr<PosixRegistry> open() {
    auto r = std::make_unique<PosixRegistry>(files);
    r->setNoticeSink([this](const std::string& n) { notices.push_back(n); });
    return r;
  }
  // createKey must come first, because writeValue on a missing key fails with ENOENT; the && skips
  // the write when the key can't be made.
  static bool put(PosixRegistry& r, RegRoot root, const std::string& key, const std::string& name, const RegValue& v) {
    return r.createKey(root, key) && r.writeValue(root, key, name, v);
  }
};

// An empty optional never matches; a String compares its text only, and any other type compares
// its number only.
bool sameValue(const std::optional<RegValue>& a, const RegValue& b) {
  return a && a->type == b.type && (b.type == RegType::String ? a->text == b.text : a->number == b.number);
}

// One store writes every case and another reads it back, so each name and value must survive
// escaping in the file and parsing back: quotes, backslashes, a trailing backslash, control
// characters, two- and three-byte UTF-8, the empty name and both ends of the dword range.
TEST_F(PosixRegistryTest, ValuesSurviveAFreshReadOfTheFile) {
  struct Case {
    std::string name;
    RegValue value;
  };
  const std::vector<Case> cases = {
      {"Plain", str("True")},
      {"Empty", str("")},
      {"Quote \"inside\"", str("say \"hi\"")},
      {"Back\\slash", str("C:\\Program Files\\Ad Vornex\\")},
      {"Ends with backslash", str("\\")},
      {"Control", str("line one\nline two\ttab\r")},
      {"Escape look-alike", str("\\x41 is not A")},
      {"Latin", str("caf\xC3\xA9 \xE2\x82\xAC")},
      {"", str("the unnamed value")},
      {"Zero", dword(0)},
      {"Five", dword(5)},
      {"Largest", dword(0xFFFFFFFFu)},
  };
  {
    // Kept in its own block, so this store is gone before the file is read again.
    auto r = open();
    for (const auto& c : cases)
      ASSERT_TRUE(put(*r, HKCU, "SOFTWARE\\VornexSoft\\Ad Vornex\\Settings", c.name, c.value)) << c.name;
  }
  auto again = open();
  for (const auto& c : cases)
    EXPECT_TRUE(sameValue(again->readValue(HKCU, "SOFTWARE\\VornexSoft\\Ad Vornex\\Settings", c.name), c.value))
        << c.name;
  // No notice means the file parsed cleanly: nothing was set aside and no leftover was found.
  EXPECT_TRUE(notices.empty());
  std::string text = TempFolder::read(files.user);
  // The key header names the root in full; a dword is written as eight hex digits, so 5 becomes
  // dword:00000005; quotes are escaped with a backslash in names and in text alike; and the empty
  // name is written as @.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\VornexSoft\\Ad Vornex\\Settings]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Five\"=dword:00000005"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Quote \\\"inside\\\"\"=\"say \\\"hi\\\"\""), std::string::npos) << text;
  EXPECT_NE(text.find("@=\"the unnamed value\""), std::string::npos) << text;
}

TEST_F(PosixRegistryTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  auto r = open();
  ASSERT_TRUE(put(*r, HKCU, "Software\\Vendor\\App", "RunInstall", str("1")));
  EXPECT_TRUE(r->keyExists(HKCU, "SOFTWARE\\VENDOR\\app"));
  EXPECT_TRUE(sameValue(r->readValue(HKCU, "software\\vendor\\APP", "runinstall"), str("1")));
  // Writing through a path and name in other letter cases replaces the existing value rather than
  // adding a second one, and valueNames still gives the spelling of the first write.
  ASSERT_TRUE(r->writeValue(HKCU, "SOFTWARE\\vendor\\App", "RUNINSTALL", str("2")));
  EXPECT_EQ(r->valueNames(HKCU, "Software\\Vendor\\App"), std::vector<std::string>{"RunInstall"});
  // subKeys also keeps the first spelling of each step, Vendor, whatever case the query used.
  EXPECT_EQ(r->subKeys(HKCU, "software"), std::vector<std::string>{"Vendor"});
  EXPECT_TRUE(sameValue(open()->readValue(HKCU, "Software\\Vendor\\App", "RunInstall"), str("2")));
}

TEST_F(PosixRegistryTest, KeysAndRootsAreKeptApart) {
  auto r = open();
  bool existed = true;
  // existed is set to false when the key is new and to true when createKey finds it already there;
  // both calls succeed.
  ASSERT_TRUE(r->createKey(HKCU, "Software\\Microsoft\\Internet Explorer\\TypedURLs", &existed));
  EXPECT_FALSE(existed);
  ASSERT_TRUE(r->createKey(HKCU, "Software\\Microsoft\\Internet Explorer\\TypedURLs", &existed));
  EXPECT_TRUE(existed);
  // Empty keys are written too, so a recreated key is there after a restart.
  auto again = open();
  EXPECT_TRUE(again->keyExists(HKCU, "Software\\Microsoft\\Internet Explorer\\TypedURLs"));
  // A parent step exists once a key below it does, and the machine root has none of the user
  // root's keys.
  EXPECT_TRUE(again->keyExists(HKCU, "Software\\Microsoft"));
  EXPECT_FALSE(again->keyExists(HKLM, "Software\\Microsoft"));
  // writeValue does not create its key; it fails and leaves ENOENT in lastError.
  EXPECT_FALSE(again->writeValue(HKCU, "Software\\Missing", "x", str("y")));
  EXPECT_EQ(again->lastError(), ENOENT);
  // A key path with an empty step is no key at all.
  EXPECT_FALSE(again->createKey(HKCU, "Software\\\\Twice"));
}

TEST_F(PosixRegistryTest, DeletingAKeyTakesEverythingBelowItAndNothingElse) {
  auto r = open();
  // A\B2 begins with the same letters as A\B, so deleting A\B must match whole steps and spare its
  // sibling.
  ASSERT_TRUE(put(*r, HKCU, "A\\B\\C", "v", str("1")));
  ASSERT_TRUE(put(*r, HKCU, "A\\B2", "v", str("2")));
  ASSERT_TRUE(put(*r, HKCU, "A\\B", "v", str("3")));
  // The path is matched without regard to case, and the key's own values and its child A\B\C go
  // with it.
  ASSERT_TRUE(r->deleteKey(HKCU, "a\\b"));
  auto again = open();
  EXPECT_FALSE(again->keyExists(HKCU, "A\\B"));
  EXPECT_FALSE(again->keyExists(HKCU, "A\\B\\C"));
  EXPECT_TRUE(sameValue(again->readValue(HKCU, "A\\B2", "v"), str("2")));
  EXPECT_FALSE(again->deleteKey(HKCU, "A\\B"));
  EXPECT_EQ(again->lastError(), ENOENT);
  // Value names are matched without regard to case as well, so V removes v.
  ASSERT_TRUE(again->deleteValue(HKCU, "A\\B2", "V"));
  EXPECT_FALSE(open()->readValue(HKCU, "A\\B2", "v"));
}

TEST_F(PosixRegistryTest, TheUserRootIsPrivateAndTheMachineRootReadableByAll) {
  auto r = open();
  ASSERT_TRUE(put(*r, HKCU, "K", "v", str("1")));
  ASSERT_TRUE(put(*r, HKLM, "K", "v", str("1")));
  // The user file is 0600 and both folders the store made for it are 0700; the machine file is
  // 0644 and its folder 0755.
  EXPECT_EQ(TempFolder::mode(files.user), 0600u);
  EXPECT_EQ(TempFolder::mode(tmp / "config/Ad Vornex"), 0700u);
  EXPECT_EQ(TempFolder::mode(tmp / "config/Ad Vornex/registry"), 0700u);
  EXPECT_EQ(TempFolder::mode(files.machine), 0644u);
  EXPECT_EQ(TempFolder::mode(tmp / "machine/Ad Vornex/registry"), 0755u);
}

TEST_F(PosixRegistryTest, TheUserRootIsMadePrivateAgainAtEveryChange) {
  auto r = open();
  ASSERT_TRUE(put(*r, HKCU, "K", "v", str("1")));
  // Loosened since, by hand or by a copy that kept other modes.
  ::chmod(files.user.c_str(), 0644);
  ::chmod((tmp / "config/Ad Vornex/registry").c_str(), 0755);
  ::chmod((tmp / "config/Ad Vornex").c_str(), 0775);
  ::chmod((tmp / "config").c_str(), 0755);
  // A single write to the user root brings the file back to 0600 and the two folders the store
  // made back to 0700.
  ASSERT_TRUE(r->writeValue(HKCU, "K", "v", str("2")));
  EXPECT_EQ(TempFolder::mode(files.user), 0600u);
  EXPECT_EQ(TempFolder::mode(tmp / "config/Ad Vornex/registry"), 0700u);
  EXPECT_EQ(TempFolder::mode(tmp / "config/Ad Vornex"), 0700u);
  // The settings folder itself holds other programs' settings too: it is the user's to set.
  EXPECT_EQ(TempFolder::mode(tmp / "config"), 0755u);
  // The machine root stays readable by everyone.
  ASSERT_TRUE(put(*r, HKLM, "K", "v", str("1")));
  ASSERT_TRUE(r->writeValue(HKLM, "K", "v", str("2")));
  EXPECT_EQ(TempFolder::mode(files.machine), 0644u);
}

TEST_F(PosixRegistryTest, WithoutASettingsFolderARootHasNoFileAndTakesNoChange) {
  // An empty settings folder gives an empty user path, and the store must not take that as the
  // filesystem root.
  files = PosixRegistry::filesUnder("", tmp / "machine");
  EXPECT_EQ(files.user, "");
  auto r = open();
  EXPECT_FALSE(r->createKey(HKCU, "K"));
  // Changes to a root that has no file fail with ENOENT, and lookups in it find nothing.
  EXPECT_EQ(r->lastError(), ENOENT);
  EXPECT_FALSE(r->keyExists(HKCU, "K"));
  EXPECT_FALSE(std::filesystem::exists("/Ad Vornex"));
  // The other root is not affected.
  EXPECT_TRUE(put(*r, HKLM, "K", "v", str("1")));
  // An empty machine folder likewise gives an empty machine path.
  EXPECT_EQ(PosixRegistry::filesUnder(tmp / "config", "").machine, "");
}

TEST_F(PosixRegistryTest, AChangeMadeOnDiskIsSeenAtTheNextRead) {
  auto r = open();
  ASSERT_TRUE(put(*r, HKCU, "K", "v", str("old")));
  // The outside file uses CRLF line endings, which the parser accepts as well as LF.
  TempFolder::write(files.user,
                    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"v\"=\"new\"\r\n");
  // The same store reads the new value, so it keeps no copy of the file between calls.
  EXPECT_TRUE(sameValue(r->readValue(HKCU, "K", "v"), str("new")));
  // A write starts from what is on disk, so the outside change is kept.
  ASSERT_TRUE(put(*r, HKCU, "K", "w", str("mine")));
  auto again = open();
  EXPECT_TRUE(sameValue(again->readValue(HKCU, "K", "v"), str("new")));
  EXPECT_TRUE(sameValue(again->readValue(HKCU, "K", "w"), str("mine")));
}

TEST_F(PosixRegistryTest, AFileThatCantBeParsedIsKeptAsideAndTheRootStartsEmpty) {
  // Each content breaks one rule of the format; each must be set aside whole and leave the root
  // empty.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"not a registry file", "hello\n"},
      {"value before any key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n"},
      {"a type the store does not keep",
       "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,02\n"},
      {"dword too long", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:123456789\n"},
      {"unterminated text", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\n"},
      {"key of the other root", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n"},
      {"text after the value", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\" x\n"},
  };
  int n = 0;
  for (const auto& [why, content] : bad) {
    SCOPED_TRACE(why);
    ++n;
    TempFolder::write(files.user, content);
    notices.clear();
    auto r = open();
    EXPECT_FALSE(r->keyExists(HKCU, "K"));
    // Asides from earlier rounds stay in place, so each new one takes the next free name: the
    // first round uses files.user plus .unreadable, and the third uses files.user plus
    // .unreadable.3.
    std::string aside = files.user + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
    EXPECT_EQ(TempFolder::read(aside), content);
    // Exactly one notice, and it names the place where the content was kept.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("kept as " + aside), std::string::npos) << notices[0];
    // The root works again from empty.
    ASSERT_TRUE(put(*r, HKCU, "K", "a", str("fresh")));
    EXPECT_TRUE(sameValue(open()->readValue(HKCU, "K", "a"), str("fresh")));
    // Only the user file is removed, so the earlier asides stay in the way of the next round.
    std::filesystem::remove(files.user);
  }
}

TEST_F(PosixRegistryTest, AWriteCutShortLeavesTheOldFileWhole) {
  {
    auto r = open();
    ASSERT_TRUE(put(*r, HKCU, "K", "v", str("old")));
  }
  std::string before = TempFolder::read(files.user);
  // What a crash in the middle of a write leaves: a partly written temporary file beside it.
  const std::string leftover = tmp / "config/Ad Vornex/registry/.user.reg.vornex-tmp-Xq3ZkA";
  TempFolder::write(leftover, "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"ne");
  // Files beside it whose names only look alike are no one's leftovers.
  TempFolder::write(files.user + ".unreadable", "kept");
  TempFolder::write(leftover + "7", "kept");
  // Names a person gives a copy are never taken for leftovers.
  for (const char* mine : {".backup", ".250101", ".old123", ".Xq3ZkA"}) TempFolder::write(files.user + mine, "kept");
  auto r = open();
  EXPECT_TRUE(sameValue(r->readValue(HKCU, "K", "v"), str("old")));
  // The leftover goes when the root is first looked at.
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // Exactly one notice, for the one real leftover; the files with similar names are not mentioned.
  EXPECT_EQ(notices, std::vector<std::string>{"removed " + leftover + ", left by a write that did not finish"});
  EXPECT_EQ(TempFolder::read(files.user + ".unreadable"), "kept");
  EXPECT_EQ(TempFolder::read(leftover + "7"), "kept");
  for (const char* mine : {".backup", ".250101", ".old123", ".Xq3ZkA"})
    EXPECT_EQ(TempFolder::read(files.user + mine), "kept") << mine;

  // A write that fails on the way (the file-size limit stands in for a full disk) changes neither
  // the file nor what the store answers.
  pid_t child = ::fork();
  // The failing write runs in a child process, so the file-size limit and the ignored signal never
  // touch the test process.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // A 64-byte limit is far below what the 4096-character value needs, so the write can't finish.
    rlimit lim{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    bool wrote = r->writeValue(HKCU, "K", "v", str(std::string(4096, 'n')));
    // The child exits with 0 only if the write failed, an error was recorded and the store still
    // answers old.
    auto still = r->readValue(HKCU, "K", "v");
    ::_exit(!wrote && r->lastError() != 0 && still && still->text == "old" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TempFolder::read(files.user), before);
  // The store in the parent, which never had the child's limit, still writes normally afterwards.
  ASSERT_TRUE(r->writeValue(HKCU, "K", "v", str("new")));
  EXPECT_TRUE(sameValue(open()->readValue(HKCU, "K", "v"), str("new")));
}

// Runs f as an ordinary user: as the administrator the test drops to "nobody" in a child
// process, since file modes do not stop the administrator.
template <class F>
int asOrdinaryUser(const std::string& root, F f) {
  // Only a process running as the administrator drops to another user; otherwise f runs in a child
  // with the current rights.
  bool admin = ::geteuid() == 0;
  // Opens the test's root folder to others, so the user the child drops to can reach the files
  // beneath it.
  if (admin) ::chmod(root.c_str(), 0755);
  pid_t child = ::fork();
  if (child == 0) {
    // The group is set before the user, because once the user changes the process may no longer
    // change its group; exit code 99 marks a failed drop.
    if (admin && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(f());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Gives 98 when the child did not exit normally; otherwise it gives the child's exit code, which
  // is f's result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(PosixRegistryTest, AFileThatCantBeReadIsNeverWrittenOver) {
  const std::string content = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"mine\"\n";
  {
    auto r = open();
    ASSERT_TRUE(put(*r, HKCU, "K", "v", str("mine")));
  }
  // The exact file: the header, a blank line, the key header, then one line for each value.
  ASSERT_EQ(TempFolder::read(files.user), content);
  // Readable by no one but the administrator, and the folder the user's own.
  bool admin = ::geteuid() == 0;
  // As the administrator, the folders, the file and the .lock file beside it are given to nobody,
  // so the dropped user owns them and only the file's mode stands in the way.
  for (std::string f :
       {tmp / "config", tmp / "config/Ad Vornex", tmp / "config/Ad Vornex/registry", files.user, files.user + ".lock"})
    if (admin) {
      ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    }
  ::chmod(files.user.c_str(), 0200);
  // With the file at 0200 its owner can write it but not read it; the checks below run as that
  // owner.
  int rc = asOrdinaryUser(tmp.path(), [&] {
    PosixRegistry r(files);
    std::vector<std::string> said;
    r.setNoticeSink([&](const std::string& n) { said.push_back(n); });
    if (r.keyExists(HKCU, "K")) return 1;
    // The store refuses to replace a file it could not read and fails with EIO.
    if (r.createKey(HKCU, "Other") || r.lastError() != EIO) return 2;
    // Each failed check returns its own code, so the parent's expectation shows which one failed.
    if (said.size() != 1 || said[0].find("can't be read") == std::string::npos) return 3;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  ::chmod(files.user.c_str(), 0600);
  // The file is read after read access is restored, and its bytes are the ones written before.
  EXPECT_EQ(TempFolder::read(files.user), content);
}

TEST_F(PosixRegistryTest, SomethingElseInTheFilesPlaceIsNeverWrittenOver) {
  // A folder, with something inside it, stands where the user file should be.
  std::filesystem::create_directories(files.user + "/inside");
  auto r = open();
  EXPECT_FALSE(r->keyExists(HKCU, "K"));
  EXPECT_FALSE(r->createKey(HKCU, "K"));
  // The root reports EIO and stays empty rather than removing what is in the way.
  EXPECT_EQ(r->lastError(), EIO);
  EXPECT_TRUE(std::filesystem::is_directory(files.user + "/inside"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("can't be read (not a file)"), std::string::npos) << notices[0];
  // Once it is moved out of the way the root works again.
  std::filesystem::remove_all(files.user);
  // The same store works again once the path is free, so no failure state stays behind in it.
  EXPECT_TRUE(put(*r, HKCU, "K", "v", str("1")));
}

TEST_F(PosixRegistryTest, ProcessesChangingOneRootAtOnceLoseNothing) {
  {
    auto r = open();
    // The key is made first, because writeValue does not create it.
    ASSERT_TRUE(r->createKey(HKCU, "K"));
  }
  // Three processes each write 25 distinct value names, so 75 names must be in the file at the
  // end; a write that started from an old copy of the file would drop names written by another
  // process.
  constexpr int kWriters = 3, kValues = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixRegistry r(files);
      // Notices are thrown away, because the fixture's list lives in the parent's memory, not in
      // the child's.
      r.setNoticeSink([](const std::string&) {});
      for (int i = 0; i < kValues; ++i)
        if (!r.writeValue(HKCU, "K", "w" + std::to_string(w) + "v" + std::to_string(i),
                          dword(static_cast<std::uint32_t>(i))))
          ::_exit(1);
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    ::waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(open()->valueNames(HKCU, "K").size(), static_cast<std::size_t>(kWriters * kValues));
}

TEST_F(PosixRegistryTest, AMachineRootTheUserMayNotWriteRefusesKeysButStillReads) {
  {
    auto r = open();
    ASSERT_TRUE(put(*r, HKLM, "SOFTWARE\\VornexSoft\\Ad Vornex", "Last Installed Version", str("1.0")));
  }
  std::string machineFolder = tmp / "machine/Ad Vornex/registry";
  // Without the administrator, a read-only folder keeps the user from writing; with the
  // administrator, the drop to nobody does this, since the administrator made the folder.
  if (::geteuid() != 0) ::chmod(machineFolder.c_str(), 0555);
  std::string parent = tmp.path();
  int rc = asOrdinaryUser(parent, [&] {
    PosixRegistry r(files);
    r.setNoticeSink([](const std::string&) {});
    auto v = r.readValue(HKLM, "SOFTWARE\\VornexSoft\\Ad Vornex", "Last Installed Version");
    if (!v || v->text != "1.0") return 1;
    // Even a key that is there can't be opened for writing.
    if (r.createKey(HKLM, "SOFTWARE\\VornexSoft\\Ad Vornex")) return 2;
    if (r.lastError() != EACCES) return 3;
    if (r.createKey(HKLM, "SOFTWARE\\VornexSoft\\Ad Vornex\\Settings")) return 4;
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace vornex

namespace vornex {
namespace {

// Builds depth names, each made of nameLength copies of one letter, with the i-th name using 'a' +
// i % 26, joined by backslashes; for example path(3, 2) is aa\bb\cc.
std::string path(std::size_t depth, std::size_t nameLength) {
  std::string p;
  for (std::size_t i = 0; i < depth; ++i)
    p += (i ? "\\" : "") + std::string(nameLength, static_cast<char>('a' + i % 26));
  return p;
}

TEST_F(PosixRegistryTest, KeyPathsKeepTheRegistrysLimits) {
  auto r = open();
  struct Case {
    const char* what;
    std::string key;
    bool ok;
  };
  // 512 levels and names of 255 characters are the largest accepted; one more of either must fail
  // with EINVAL and leave no key behind.
  for (const Case& c :
       {Case{"512 levels", path(512, 1), true}, Case{"513 levels", path(513, 1), false},
        Case{"a name of 255 characters", path(2, 255), true}, Case{"a name of 256 characters", path(2, 256), false},
        Case{"255 characters of two bytes each",
             [] {
               std::string s;
               // 255 two-byte characters make 510 bytes and still pass, so the name limit counts
               // characters, not bytes.
               for (int i = 0; i < 255; ++i) s += "\xC3\xA9";
               return s;
             }(),
             true}}) {
    EXPECT_EQ(r->createKey(HKCU, c.key), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(r->lastError(), EINVAL) << c.what;
    }
    EXPECT_EQ(r->keyExists(HKCU, c.key), c.ok) << c.what;
  }
  // The deepest key survives a fresh read of the file, and its parents come with it.
  EXPECT_TRUE(open()->keyExists(HKCU, path(512, 1)));
  EXPECT_TRUE(open()->keyExists(HKCU, path(300, 1)));
  // The key at depth 511 has a single child, named by the letter 'a' + 511 % 26, which is 'r'.
  EXPECT_EQ(open()->subKeys(HKCU, path(511, 1)), std::vector<std::string>{std::string(1, 'a' + 511 % 26)});
}

TEST_F(PosixRegistryTest, AFileBeyondTheLimitsIsKeptAsideWithItsReason) {
  struct Case {
    const char* what;
    std::string content;
    const char* suffix;
    const char* reason;
  };
  const std::string head = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\";
  for (const Case& c :
       {Case{"a key path of 40,000 names", head + path(40000, 1) + "]\n", ".unreadable", "deeper than 512"},
        Case{"a key name of 300 characters", head + std::string(300, 'k') + "]\n", ".unreadable", "longer than 255"},
        // Each line within the limits, but together a thousand times more keys than lines.
        Case{"lines of key paths 512 levels deep",
             [&] {
               std::string s = "Windows Registry Editor Version 5.00\n";
               // 40 short lines, each standing for 512 keys, which makes 20,480 keys in all.
               for (int i = 0; i < 40; ++i)
                 s += "[HKEY_CURRENT_USER\\L" + std::to_string(i) + "\\" + path(511, 1) + "]\n";
               return s;
             }(),
             ".unreadable", "more keys than a file of its size holds"}}) {
    TempFolder::write(files.user, c.content);
    notices.clear();
    auto r = open();
    EXPECT_FALSE(r->keyExists(HKCU, "a")) << c.what;
    // The content is kept aside byte for byte under the plain .unreadable name, and removing that
    // aside below lets the next case use the same name.
    EXPECT_EQ(TempFolder::read(files.user + c.suffix), c.content) << c.what;
    ASSERT_EQ(notices.size(), 1u) << c.what;
    EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
    // The root works again from empty.
    EXPECT_TRUE(put(*r, HKCU, "K", "v", str("fresh"))) << c.what;
    std::filesystem::remove(files.user + c.suffix);
  }

  // Larger than any settings file: set aside unread (sparse, so the test needs no disk space).
  TempFolder::write(files.user, "Windows Registry Editor Version 5.00\n");
  // One byte over kMaxRegFileBytes; resize_file makes the file larger without writing any data.
  std::filesystem::resize_file(files.user, posix::kMaxRegFileBytes + 1);
  notices.clear();
  auto r = open();
  EXPECT_FALSE(r->keyExists(HKCU, "K"));
  // The file is moved aside under .toolarge with its size unchanged.
  EXPECT_EQ(std::filesystem::file_size(files.user + ".toolarge"), posix::kMaxRegFileBytes + 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("is too large"), std::string::npos) << notices[0];
}

TEST_F(PosixRegistryTest, AUserFileLeftReadableByOthersIsMadePrivateWhenFirstRead) {
  {
    auto r = open();
    ASSERT_TRUE(put(*r, HKCU, "K", "v", str("1")));
  }
  ::chmod(files.user.c_str(), 0644);
  auto r = open();
  // The first read sets the user file back to 0600 without any write.
  EXPECT_TRUE(sameValue(r->readValue(HKCU, "K", "v"), str("1")));
  EXPECT_EQ(TempFolder::mode(files.user), 0600u);
}

TEST_F(PosixRegistryTest, KeysThatOnlyLeadToOthersAreImpliedNotWritten) {
  auto r = open();
  ASSERT_TRUE(put(*r, HKCU, "A\\B\\C", "v", str("1")));
  ASSERT_TRUE(r->createKey(HKCU, "A\\Empty"));
  // Only A\B\C and A\Empty get lines of their own; A and A\B are not written, yet a fresh store
  // still lists B and Empty under A and finds A\B.
  EXPECT_EQ(TempFolder::read(files.user),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A\\B\\C]\n\"v\"=\"1\"\n\n"
            "[HKEY_CURRENT_USER\\A\\Empty]\n");
  auto again = open();
  EXPECT_EQ(again->subKeys(HKCU, "A"), (std::vector<std::string>{"B", "Empty"}));
  EXPECT_TRUE(again->keyExists(HKCU, "A\\B"));
}

}  // namespace
}  // namespace vornex
