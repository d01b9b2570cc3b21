/*
 * Tests the scenario script layer: how a line splits into words, how a script becomes numbered
 * statements with optional heredoc bodies, how durations are read, and how the Runner carries
 * statements out against a simulated desktop. A run ends with status 0 when every check passes, 1
 * when an expectation fails ("FAILED") and 2 when a statement is in error ("ERROR"), each message
 * prefixed by the script name and line. Registry tests cover how usage text becomes word-count
 * rules and how a statement is matched to the most specific form of its command.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/Text.h"
#include "scenario/Runner.h"

namespace vornex::scenario {
namespace {

// A '#' starts a comment only at the start of a word, so "a#b" stays one word, and an empty pair
// of quotes still gives one empty word.
TEST(Script, WordsQuotesEscapesAndComments) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"echo a  b", {"echo", "a", "b"}},
      {"expect \"two words\" x", {"expect", "two words", "x"}},
      {"send \"1001\\x01about,help\"",
       {"send",
        "1001\x01"
        "about,help"}},
      {"say \"a \\\"q\\\" \\\\ b\"", {"say", "a \"q\" \\ b"}},
      {"  # only a comment", {}},
      {"echo x # trailing", {"echo", "x"}},
      {"echo a#b", {"echo", "a#b"}},
      {"echo \"\"", {"echo", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitWords(c.line), c.words) << c.line;
  // Refused: a quote never closed, text joined straight onto a closing quote, and a \x escape with
  // a single hex digit.
  for (const char* bad : {"echo \"open", "echo \"a\"b", "echo \"\\x4\""})
    EXPECT_THROW(splitWords(bad), ScenarioError) << bad;
}

TEST(Script, HeredocBodyAndLineNumbers) {
  auto st = parseScript("echo one\n\nfile write $TEMP/x <<END\n<a>\n  b\nEND\necho two\n");
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[1].line, 3);
  EXPECT_TRUE(st[1].hasBody);
  EXPECT_EQ(st[1].body, "<a>\n  b\n");
  EXPECT_EQ(st[2].line, 7);
  // A heredoc whose terminator never comes is an error, not a body that runs to the end of the
  // script.
  EXPECT_THROW(parseScript("file write x <<END\nno end\n"), ScenarioError);
}

TEST(Script, Durations) {
  struct Case {
    const char* text;
    long long ms;
  } cases[] = {{"100ms", 100}, {"60s", 60000}, {"5m", 300000}, {"2h", 7200000}, {"8d", 691200000}, {"1h30m", 5400000}};
  for (const auto& c : cases) EXPECT_EQ(parseDuration(c.text), c.ms) << c.text;
  // Refused: no number, no unit, an unknown unit, a sign, and values too large to hold, such as
  // 999999999999999 days in milliseconds or a millisecond count beyond the range of long long.
  for (const char* bad : {"", "5", "m", "5x", "-5s", "999999999999999d", "9999999999999999999ms"})
    EXPECT_THROW(parseDuration(bad), ScenarioError) << bad;
}

struct RunResult {
  int status;
  std::string errors;
  std::string transcript;
};

// Each call builds a fresh registry and desktop, so no state carries from one script to the next;
// "t.scn" is the name that appears in the error prefixes.
RunResult runText(const std::string& script) {
  Registry reg;
  registerAllCommands(reg);
  sim::SimDesktop desk;
  std::ostringstream err;
  Runner r(desk, reg, "t.scn");
  int status = r.run(parseScript(script), err);
  return {status, err.str(), desk.transcript().text()};
}

// Each expect searches only after the point of its last match and moves that point past what it
// found.
TEST(Runner, ExpectWalksForwardThroughTheOutput) {
  EXPECT_EQ(runText("echo hello\nexpect hello\n").status, 0);
  EXPECT_EQ(runText("echo one\necho two\nexpect one\nexpect two\n").status, 0);
  // Order matters: after matching "two", "one" is behind the mark.
  auto r = runText("echo one\necho two\nexpect two\nexpect one\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("t.scn:4: FAILED"), std::string::npos) << r.errors;
  // A second "expect hello" fails because the single "hello" is already behind the mark.
  EXPECT_EQ(runText("echo hello\nexpect hello\nexpect hello\n").status, 1);
  EXPECT_EQ(runText("echo hello\nexpect-not goodbye\n").status, 0);
  EXPECT_EQ(runText("echo hello\nexpect-not hello\n").status, 1);
  // expect-not does not move the mark.
  EXPECT_EQ(runText("echo hello\nexpect-not bye\nexpect hello\n").status, 0);
}

// The text after "expect" is taken whole: quotes, runs of spaces and '#' are kept, and only
// trailing spaces are dropped.
TEST(Runner, ExpectTakesTheRestOfTheLineLiterally) {
  EXPECT_EQ(runText("echo \"a  b\"\nexpect script: a  b\n").status, 0);
  EXPECT_EQ(
      runText("window open Notepad \"Untitled - Notepad\"\nexpect caption \"Untitled - Notepad\" process\n").status, 0);
  EXPECT_EQ(runText("echo \"x\\x01y\"\nexpect x\\x01y   \n").status, 0);
  EXPECT_EQ(runText("echo a#b\nexpect a#b\n").status, 0);
  auto st = parseScript("expect caption \"open   # not a comment  \n");
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0].rest, "caption \"open   # not a comment");
}

// An unknown command stops the run at once with status 2, so the third line never produces output.
TEST(Runner, BadCommandStopsTheRunWithItsLineNumber) {
  auto r = runText("echo one\nfrobnicate\necho never\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("t.scn:2: ERROR: unknown command"), std::string::npos) << r.errors;
  EXPECT_EQ(r.transcript.find("never"), std::string::npos);
  // An unreadable duration and an answer that fits none of the answer forms are errors too.
  EXPECT_EQ(runText("advance soon\n").status, 2);
  EXPECT_EQ(runText("answer Maybe\n").status, 2);
}

// An answer queued for a dialog that never appears fails the run when the script ends.
TEST(Runner, AnswersNeverTakenFailTheRun) {
  auto r = runText("answer Yes\necho done\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("never taken"), std::string::npos) << r.errors;
}

// Each action is checked on the line that sets it: an unknown action, a sleep without a duration,
// a timer that does not exist and a sleep of 30 days are refused, while a 5 ms sleep is accepted.
TEST(Runner, TimerActionsAreCheckedWhenRead) {
  EXPECT_EQ(runText("timer add a 10\ntimer a does frob\n").status, 2);
  EXPECT_EQ(runText("timer add a 10\ntimer a does sleep\n").status, 2);
  EXPECT_EQ(runText("timer add a 10\ntimer a does disable b\n").status, 2);
  EXPECT_EQ(runText("timer add a 10\ntimer a does sleep 30d\n").status, 2);
  EXPECT_EQ(runText("timer add a 10\ntimer a does sleep 5ms\n").status, 0);
}

TEST(Runner, QueuedAnswerThatDoesNotFitFailsTheLine) {
  auto r = runText("answer text hello\ndialog msgbox T Q YesNo\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("t.scn:2:"), std::string::npos) << r.errors;
}

// min counts the required words and max adds the optional ones, taking the longest alternative.
// For example, "open NAME [URL] [until interactive] [hidden] [at X Y W H]" gives 2 + 1 + 2 + 1 + 5
// = 11. "..." makes the count unbounded, a heredoc adds no words, and only literals outside
// brackets are counted.
TEST(Registry, UsageTextGivesTheWordCountsAndLiterals) {
  constexpr std::size_t kAny = Registry::kUnbounded;
  struct Case {
    const char* usage;
    std::size_t min, max;
    std::size_t literals;
  } cases[] = {
      {"", 0, 0, 0},
      {"open CLASS CAPTION [hidden]", 3, 4, 1},
      {"M/D/YYYY [H:MM[:SS] [AM|PM]]", 1, 3, 0},
      {"TEXT...", 1, kAny, 0},
      {"NAME filter [TEXT...]", 2, kAny, 1},
      {"NAME where FIELD VALUE [FIELD VALUE...]", 4, kAny, 1},
      {"hold|release ctrl|shift", 2, 2, 2},
      {"press ctrl|return|tab|KEY", 2, 2, 1},
      {"URL <<END ... END", 1, 1, 0},
      {"NAME openxml [TEXT] [<<END ... END]", 2, 3, 1},
      {"popup WINDOW URL [click ID [at X Y] | on load|unload|beforeunload]", 3, 8, 1},
      {"open NAME [URL] [until interactive] [hidden] [at X Y W H]", 2, 11, 1},
  };
  for (const auto& c : cases) {
    FormInfo f = Registry::parseForm(c.usage);
    EXPECT_EQ(f.minWords, c.min) << c.usage;
    EXPECT_EQ(f.maxWords, c.max) << c.usage;
    EXPECT_EQ(f.literals.size(), c.literals) << c.usage;
  }
  EXPECT_TRUE(Registry::parseForm("URL <<END ... END").body);
  // Forms split only on a '|' at the top level; a '|' inside brackets belongs to its group.
  EXPECT_EQ(Registry::splitForms("BUTTON | text TEXT | cancel"),
            (std::vector<std::string>{"BUTTON", "text TEXT", "cancel"}));
  EXPECT_EQ(Registry::splitForms("popup W [click ID | on E]"), (std::vector<std::string>{"popup W [click ID | on E]"}));
}

TEST(Registry, AStatementRunsTheMostSpecificFormThatFits) {
  Registry reg;
  std::string ran;
  auto mark = [&ran](const char* name) { return [&ran, name](Runner&, const Statement&) { ran = name; }; };
  // Three forms of one command: a BUTTON placeholder, "text" followed by a word, and the literal
  // "cancel".
  reg.add("answer", "", {{"BUTTON", mark("button")}, {"text TEXT", mark("text")}, {"cancel", mark("cancel")}});
  const CommandInfo& c = *reg.find("answer");
  EXPECT_EQ(c.usage(), "BUTTON | text TEXT | cancel");
  auto words = [](std::vector<std::string> w) {
    Statement s;
    s.words = std::move(w);
    return s;
  };
  sim::SimDesktop desk;
  Runner r(desk, reg, "t.scn");
  Registry::match(c, words({"answer", "Yes"})).run(r, {});
  EXPECT_EQ(ran, "button");
  // The literal "cancel" wins over the BUTTON placeholder that would also accept it.
  Registry::match(c, words({"answer", "cancel"})).run(r, {});
  EXPECT_EQ(ran, "cancel");
  Registry::match(c, words({"answer", "text", "hi"})).run(r, {});
  EXPECT_EQ(ran, "text");
  // "text" alone is closest to the text form: its usage is the one shown.
  try {
    Registry::match(c, words({"answer", "text"}));
    ADD_FAILURE() << "answer text matched a form";
  } catch (const ScenarioError& e) {
    EXPECT_STREQ(e.what(), "usage: answer text TEXT");
  }
}

TEST(Registry, EveryWordOfAStatementMustFitItsForm) {
  Registry reg;
  auto none = [](Runner&, const Statement&) {};
  // A bracketed group with alternatives must be given whole, as one alternative, and may be
  // followed by one of the optional words quiet or loud.
  reg.add("popup", "", {{"W [click ID | on E] [quiet|loud]", none}, {"list [PAGE...]", none}});
  const CommandInfo& c = *reg.find("popup");
  struct Case {
    std::vector<std::string> words;
    bool fits;
  } cases[] = {
      {{"w"}, true},
      {{"w", "click", "x"}, true},
      {{"w", "on", "y", "loud"}, true},
      {{"w", "quiet"}, true},
      {{"w", "click"}, false},                     // the group's words are all or nothing
      {{"w", "click", "x", "on", "y"}, false},     // one alternative of a group
      {{"w", "noisy"}, false},                     // an optional literal says one of its words
      {{"w", "click", "x", "quiet", "x"}, false},  // nothing after the last word
      {{"list"}, true},
      {{"list", "a", "b", "c"}, true},
  };
  for (const auto& k : cases) {
    Statement s;
    s.words = {"popup"};
    s.words.insert(s.words.end(), k.words.begin(), k.words.end());
    bool matched = true;
    try {
      Registry::match(c, s);
    } catch (const ScenarioError&) {
      matched = false;
    }
    EXPECT_EQ(matched, k.fits) << text::join(k.words, " ");
  }
}

// An extra or wrong word gives status 2 with the usage of the closest form; "key" alone fits no
// form better than another, so the usage of every form is shown, joined by " | ".
TEST(Runner, WordsACommandDoesNotTakeFailWithItsUsage) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"ie default-browser none\n", "usage: ie default-browser"},
      {"mark now\n", "usage: mark"},
      {"pump twice\n", "usage: pump"},
      {"key hold alt\n", "usage: key hold|release ctrl|shift\n"},
      {"key\n", "usage: key hold|release ctrl|shift | press ctrl|return|tab|KEY"},
      {"trace timers maybe\n", "usage: trace timers on|off"},
      {"window open Notepad Untitled shown\n", "usage: window open CLASS CAPTION [hidden]"},
      {"file print\n", "usage: file print PATH"},
      {"store frob\n", "usage: store open [defaults] | reopen NAME"},
      {"store open defaults again\n", "usage: store open [defaults]"},
      {"recordset ad\n", "usage: recordset NAME source DOCUMENT"},
      {"browser list all\n", "usage: browser list"},
      {"system taskbar now\n", "usage: system taskbar"},
      {"system disable-keydown later\n", "usage: system disable-keydown [at-start]"},
      {"autostart delete 9\n", "usage: autostart delete 7|24|8"},
      {"program cleaning pause-now\n", "usage: program"},
      {"expect\n", "usage: expect TEXT"},
      // Optional words are checked as well as the fixed ones.
      {"store reopen adcontrol bogus\n", "usage: store reopen NAME [defaults]"},
      {"store appdata bogus\n", "usage: store appdata [allusers]"},
      {"notifier format-time 1/1/2026 bogus\n", "usage: notifier format-time DATE [suppress-old]"},
      {"system play-wav A B\n", "usage: system play-wav [PATH] [async]"},
      {"system prev-instance quit bogus\n", "usage: system prev-instance [COMMAND-LINE] [--refuse-exit]"},
  };
  for (const auto& c : cases) {
    auto r = runText(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.script << r.errors;
  }
}

// Paths inside the sandbox are written as $HOME, $PROGRAM or $TEMP, so the same script gives the
// same transcript on every run.
TEST(Runner, TranscriptsShowSandboxFoldersByTheirVariables) {
  const char* script =
      "explorer open docs $HOME\n"
      "file write $PROGRAM/x.txt hello\n"
      "dialog msgbox Where \"in $PROGRAM\"\n"
      "answer OK\n";
  auto first = runText(script), second = runText(script);
  EXPECT_EQ(first.transcript, second.transcript);
  EXPECT_EQ(first.transcript.find("/tmp/"), std::string::npos) << first.transcript;
  // A real path in any line is shown by its folder variable too.
  sim::SimDesktop desk;
  // The replacement is done by the transcript itself on every line, not only in lines written by
  // the commands.
  desk.transcript().line("msgbox", desk.sandbox().program() + "/Updater.exe missing");
  desk.transcript().line("process", "2 started \"" + desk.sandbox().home() + "/bin/x " + desk.sandbox().temp() + "\"");
  EXPECT_NE(desk.transcript().text().find("msgbox: $PROGRAM/Updater.exe missing"), std::string::npos);
  EXPECT_NE(desk.transcript().text().find("process: 2 started \"$HOME/bin/x $TEMP\""), std::string::npos);
}

// Each registered command must have a "### NAME" heading in docs/scenarios.md under the source
// folder and must have help text of its own.
TEST(Runner, EveryCommandIsDocumented) {
  Registry reg;
  registerAllCommands(reg);
  std::ifstream in(std::string(VORNEX_SOURCE_DIR) + "/docs/scenarios.md");
  ASSERT_TRUE(in) << "docs/scenarios.md is missing";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string doc = ss.str();
  for (const auto& c : reg.all()) {
    EXPECT_NE(doc.find("### " + c.name + "\n"), std::string::npos)
        << "docs/scenarios.md has no \"### " << c.name << "\" section";
    EXPECT_FALSE(c.help.empty()) << c.name;
  }
}

}  // namespace
}  // namespace vornex::scenario
