// The command channel: message format, who may send, each command, the answer, and the "save"
// command's steps.
#include "ShellDoubles.h"
#include "common/ErrorLog.h"

namespace vornex::shell::testing {
namespace {

// Fixture with a started, enabled program whose commands come from a text box in a "ConfigForm"
// window of the same process; `sender` is that box, and `answers` keeps every text the program
// writes into it, so tests can count how many answers one run produced.
class CommandChannelTest : public ProgramTest {
 protected:
  // This member initializer runs before SetUp, so the program is already started and enabled, with
  // the log cleared, when SetUp builds the sender windows.
  Program& p = startEnabled();
  platform::WindowHandle sender = 0;
  std::vector<std::string> answers;

  void SetUp() override {
    p.state().firstRun = false;
    auto& w = p.process.platform().windows;
    platform::WindowSpec form;
    form.className = "ConfigForm";
    auto window = w.createWindow(form);
    platform::WindowSpec box;
    box.className = frmMM::kTextBoxClass;
    box.parent = window;
    // Each answer reaches the sender as a set-text on this box, so one entry here is one answer.
    box.onSetText = [this](const std::string& t) { answers.push_back(t); };
    sender = w.createWindow(box);
  }
  // Sends commands as the configuration window does and lets them run.
  void send(const std::string& commands, platform::WindowHandle from = 0) {
    answers.clear();
    // Message format: the sender's window handle as decimal text, the separator character, then
    // the comma-separated commands; with `from` 0 the fixture's own box is the sender. For
    // example, handle 17 and "about,help" give "17", the separator, then "about,help".
    std::string message = std::to_string(from ? from : sender) + frmMM::kChannelSeparator + commands;
    desk.windows().sendText(p.frm().txtUserName(), message);
    // The text change only queues the work, so pumping here lets the commands run and answer
    // before send returns.
    desk.loop().pumpPending();
  }
  // Builds the expected answer: the program's own channel handle as text, then each part after a
  // separator. For example {"True", "about"} gives handle, separator, "True", separator, "about".
  // The first part is the result flag and the rest name the commands that were handled, in order.
  std::string answer(const std::vector<std::string>& parts) {
    std::string a = std::to_string(p.frm().txtUserName());
    for (const auto& part : parts) a += std::string(1, frmMM::kChannelSeparator) + part;
    return a;
  }
};

// Both commands of one message run, and a single answer lists them after "True"; the configuration
// targets the sender, and the display-form request is empty again afterwards.
TEST_F(CommandChannelTest, AboutAndHelpAnswerWithTheCommandsHandled) {
  send("about,help");
  EXPECT_TRUE(logged("ShowAbout"));
  EXPECT_TRUE(said("process: open \"$PROGRAM/Vornex.chm\""));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], answer({"True", "about", "help"}));
  EXPECT_EQ(p.configs.last->target, sender);
  EXPECT_TRUE(p.frm().m_sDisplayForm.empty());
}

// Both texts are sent before anything is pumped, yet one run serves them: a single answer names
// both commands.
TEST_F(CommandChannelTest, MessagesThatArriveTogetherAreAllServed) {
  answers.clear();
  for (const char* commands : {"about", "help"})
    desk.windows().sendText(p.frm().txtUserName(), std::to_string(sender) + frmMM::kChannelSeparator + commands);
  desk.loop().pumpPending();
  EXPECT_TRUE(logged("ShowAbout"));
  EXPECT_TRUE(said("process: open \"$PROGRAM/Vornex.chm\""));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], answer({"True", "about", "help"}));
  EXPECT_TRUE(p.frm().m_sQdxCmd.empty());
}

// A message that arrives while commands run joins them; the run in progress keeps its "qdx" mark.
TEST_F(CommandChannelTest, AMessageDuringACommandJoinsTheRunInProgress) {
  // Guards the hook so that only the first apply-now call sends the extra message; without it the
  // nested pump could re-enter the hook.
  bool nested = false;
  p.settings.onApply = [&](bool applyNow) {
    if (!applyNow || nested) return;
    nested = true;
    desk.windows().sendText(p.frm().txtUserName(), std::to_string(sender) + frmMM::kChannelSeparator + "about");
    desk.loop().pumpPending();
    EXPECT_EQ(p.frm().m_sDisplayForm, "qdx");
    // The pump inside the hook leaves "about" queued behind "save", so it runs only after save
    // finishes and shows up in the same final answer.
    EXPECT_FALSE(logged("ShowAbout")) << "it waits for the command in progress";
  };
  send("save");
  EXPECT_TRUE(logged("ShowAbout"));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], answer({"True"})) << "the save command's intermediate answer";
  EXPECT_EQ(answers[1], answer({"True", "save", "about"}));
  EXPECT_TRUE(p.frm().m_sDisplayForm.empty());
}

// Showing the configuration window lets messages run; one of them releasing the window must not
// pull it from under its own Show.
TEST_F(CommandChannelTest, ReleasingTheConfigurationWhileItIsShownWaitsForTheShow) {
  // Each case releases the configuration window by a different route while its Show is still
  // running.
  struct Case {
    const char* name;
    std::function<void()> release;
  };
  const std::vector<Case> cases = {
      {"tray click", [&] { desk.tray().click("left"); }},
      {"channel unload",
       [&] {
         desk.windows().sendText(p.frm().txtUserName(), std::to_string(sender) + frmMM::kChannelSeparator + "unload");
       }},
  };
  for (const Case& c : cases) {
    log.clear();
    // Each case starts with no configuration window, so the next show creates a new one.
    p.frm().ReleaseConfigWindow();
    bool released = false;
    // Releases only on the first Show. Right after the release ConfigWindow() is already null, but
    // the "config released" entry must wait until Show returns.
    p.configs.onShow = [&] {
      if (released) return;
      released = true;
      c.release();
      desk.loop().pumpPending();
      EXPECT_EQ(p.frm().ConfigWindow(), nullptr) << c.name;
      EXPECT_FALSE(logged("config released")) << c.name << ": not while it shows";
    };
    // Asks the next event tick to show the configuration window, which calls the onShow hook.
    p.frm().m_sDisplayForm = "cmdadcontrol";
    p.frm().StartEvent();
    advance(100);
    EXPECT_TRUE(released) << c.name;
    EXPECT_TRUE(logged("config released")) << c.name;
    // The hook captures `c` by reference, and `c` goes out of scope after this pass, so it is
    // cleared before any later Show can call it.
    p.configs.onShow = nullptr;
  }
}

TEST_F(CommandChannelTest, MessagesWithoutTheSeparatorOrFromAnotherProgramAreIgnored) {
  std::vector<std::string> errors;
  // While this scope lives, each reported error is recorded as "module.procedure: what".
  ErrorSinkScope capture([&](std::string_view procedure, std::string_view module, std::string_view what) {
    errors.push_back(std::string(module) + "." + std::string(procedure) + ": " + std::string(what));
  });
  // Text with no separator is dropped without running a command and without reporting an error.
  desk.windows().sendText(p.frm().txtUserName(), "about");
  desk.loop().pumpPending();
  EXPECT_FALSE(logged("ShowAbout"));
  EXPECT_TRUE(errors.empty()) << "text without the separator is no message";

  auto& other = desk.createProcess("other");
  platform::WindowSpec spec;
  spec.className = "Other";
  // This window belongs to another simulated process, so its handle fits the message format but
  // fails the sender check.
  auto foreign = other.platform().windows.createWindow(spec);
  send("exit", foreign);
  EXPECT_FALSE(p.state().exitRequested);
  EXPECT_TRUE(answers.empty());
  send("exit", 424242);  // no such window
  EXPECT_FALSE(p.state().exitRequested);
  const std::string ignored = "frmMM.txtUserName_Change: a command from a window of another program was ignored";
  // The foreign window and the handle with no window give the same error, and neither gets an
  // answer or sets the exit flag.
  EXPECT_EQ(errors, (std::vector<std::string>{ignored, ignored}));
}

TEST_F(CommandChannelTest, AnUnknownCommandIsReportedAndLeftOutOfTheAnswer) {
  std::vector<std::string> errors;
  ErrorSinkScope capture([&](std::string_view procedure, std::string_view, std::string_view what) {
    errors.push_back(std::string(procedure) + ": " + std::string(what));
  });
  // The unknown command comes first, so this also checks that the run goes on to "about" after it.
  send("frobnicate,about");
  EXPECT_EQ(errors, (std::vector<std::string>{"ProcessCommands: unknown command frobnicate"}));
  EXPECT_EQ(answers.back(), answer({"True", "about"}));
}

TEST_F(CommandChannelTest, EnableReportsTheFlagAfterwards) {
  send("enable");
  ASSERT_EQ(answers.size(), 1u);
  // The fixture starts with protection on. The first enable reports False and the second reports
  // True, so each enable answers with the flag's value after it ran.
  EXPECT_EQ(answers[0], answer({"True", "enable,False"}));
  // "unknown" is dropped from the answer, just as "frobnicate" is in the test above.
  send("show,enable,export,import,unknown");
  EXPECT_EQ(answers.back(), answer({"True", "show", "enable,True", "export", "import"}));
}

TEST_F(CommandChannelTest, UnloadReleasesTheWindowAndNoAnswerGoes) {
  send("unload");
  EXPECT_TRUE(logged("config released"));
  EXPECT_TRUE(answers.empty());
  // After unload the event timer is left enabled.
  EXPECT_TRUE(p.frm().tmrEvent().enabled());
}

TEST_F(CommandChannelTest, ExitAndUpdateGoThroughTheirGuards) {
  send("exit");
  // Each command first passes its CheckAccess guard; only then is its flag set.
  EXPECT_TRUE(logged("CheckAccess 4 Exit"));
  EXPECT_TRUE(p.state().exitRequested);
  send("update");
  EXPECT_TRUE(logged("CheckAccess 6 Update Now"));
  EXPECT_TRUE(p.frm().updateRequested);
}

TEST_F(CommandChannelTest, CleaningCommandsLoadThePagesSettingsAndDeleteTheFile) {
  std::string temp = desk.folders().tempFolder();
  // A minimal options document is written under the temp folder, whose name the command carries
  // after '*'.
  desk.files().writeFileAtomically(temp + "~qdx1.tmp", "<options><cleaning/></options>", false);
  p.state().askWhatToDo = true;
  bool askDuring = true;
  p.cleaning.onCleanCheckedOptions = [&] { askDuring = p.state().askWhatToDo; };
  send("clean*~qdx1.tmp");
  EXPECT_TRUE(logged("CleanCheckedOptions doc"));
  // Asking is turned off during the cleaning, restored afterwards, and the file is deleted only
  // after the cleaning has used it.
  EXPECT_FALSE(askDuring);
  EXPECT_TRUE(p.state().askWhatToDo);
  EXPECT_LT(indexOf("CleanCheckedOptions doc"), indexOf("DeleteTempFile ~qdx1.tmp"));
  log.clear();
  send("cleantemp*~qdx1.tmp");
  EXPECT_TRUE(logged("CleanTempFolder doc false"));
  EXPECT_TRUE(logged("DeleteTempFile ~qdx1.tmp"));
  EXPECT_EQ(answers.back(), answer({"True", "cleantemp"}));
}

TEST_F(CommandChannelTest, AFileNameThatLeavesTheTempFolderIsRefused) {
  // The bad names are a parent reference, an absolute path, a subfolder, a bare "..", and an empty
  // name. Each must give one error and neither clean nor delete anything.
  for (const char* bad : {"../secret.xml", "/etc/passwd", "sub/x.tmp", "..", ""}) {
    log.clear();
    std::vector<std::string> errors;
    ErrorSinkScope capture([&](std::string_view procedure, std::string_view, std::string_view what) {
      errors.push_back(std::string(procedure) + ": " + std::string(what));
    });
    send(std::string("cleantemp*") + bad);
    EXPECT_FALSE(logged(std::string("DeleteTempFile ") + bad)) << bad;
    EXPECT_FALSE(logged("CleanTempFolder doc false")) << bad;
    EXPECT_EQ(errors,
              (std::vector<std::string>{std::string("CleanCommand: not a file name of the temp folder: ") + bad}));
  }
}

TEST_F(CommandChannelTest, SaveAppliesSavesAndAnswersInOrder) {
  // Both flags are on so that save's cookie step shows up in the log.
  p.state().crunchCookies = true;
  p.state().cookieListChanged = true;
  send("save");
  // The order save must keep: apply now, save the settings, clean cookies, then apply again
  // without applying now.
  std::vector<std::string> expected = {"ApplyAll true '' false", "SaveSettings '' true", "CleanCookies false",
                                       "ApplyAll false '' false"};
  std::vector<std::string> got;
  // Only these four entries are kept from the log, so other calls do not disturb the order check.
  for (const auto& e : log)
    if (std::find(expected.begin(), expected.end(), e) != expected.end()) got.push_back(e);
  EXPECT_EQ(got, expected);
  ASSERT_EQ(answers.size(), 2u) << "the intermediate answer, then the final one";
  EXPECT_EQ(answers[0], answer({"True"}));
  EXPECT_EQ(answers[1], answer({"True", "save"}));
  EXPECT_FALSE(p.state().settingsSaving);
}

TEST_F(CommandChannelTest, ARefusedSaveDropsTheChangesAndAnswersFalse) {
  auto* configure = p.main.Documents().GetXMLDoc("configure");
  // The value is changed in memory; a refused save reopens the document from its file, which holds
  // "0".
  configure->value("stop_flash_ads", "-1");
  p.settings.applyNowAnswer = false;
  send("about,save");
  EXPECT_FALSE(logged("SaveSettings '' true"));
  EXPECT_EQ(configure->value("stop_flash_ads"), "0") << "reopened from its file";
  EXPECT_EQ(answers.back(), answer({"False", "about", "save"}));
  // The intermediate answer covers only the commands before the refused save, while the final one
  // says False.
  EXPECT_EQ(answers.front(), answer({"True", "about"}));
}

TEST_F(CommandChannelTest, SaveKeepsTheEnabledFlagAndCrunchesWhenCrunchingWasTurnedOn) {
  p.state().crunchCookies = false;
  // The apply turns protection off and crunching on. Save must restore the enabled flag and clean
  // cookies with true while settingsSaving is still set.
  p.settings.onApply = [&](bool) {
    p.state().enabled = false;
    p.state().crunchCookies = true;
  };
  bool savingDuring = false;
  p.cleaning.onCleanCookies = [&] { savingDuring = p.state().settingsSaving; };
  send("save");
  EXPECT_TRUE(p.state().enabled);
  EXPECT_TRUE(logged("CleanCookies true"));
  EXPECT_FALSE(logged("CleanCookies false"));
  EXPECT_TRUE(savingDuring);
}

TEST_F(CommandChannelTest, NotifierIsHiddenAfterCommandsWhenTheProtectionIsOff) {
  p.state().showNotifier = true;
  p.state().enabled = false;
  send("show");
  // The log entry is checked with its spelling exactly as the double writes it.
  EXPECT_TRUE(logged("IsVisisble false"));
}

TEST_F(CommandChannelTest, ChangeCommandGoesToTheLastSender) {
  send("show");
  answers.clear();
  // No message comes in here: the answer goes to the sender of the earlier "show".
  p.frm().Change_command("cc,True");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], answer({"True", "cc,True"}));
}

}  // namespace
}  // namespace vornex::shell::testing
