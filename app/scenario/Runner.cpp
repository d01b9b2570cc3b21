/*
 * Runs a parsed script one statement at a time on the simulated desktop. The statement's first
 * word picks a command from the registry, Registry::match picks the form, and that form's handler
 * runs. The first failure stops the run and goes to the error stream with the script name and
 * line: a failed expectation gives status 1, any other exception 2. Afterwards, unused queued
 * dialog answers count as an error. The actions registered with atFinish then run last to first,
 * even after a failure.
 */
#include "scenario/Runner.h"

#include <algorithm>

namespace vornex::scenario {

Runner::Runner(sim::SimDesktop& desk, const Registry& registry, std::string scriptName)
    : desk_(desk), registry_(registry), scriptName_(std::move(scriptName)) {}

// Pops from the back so the extension made last is destroyed first, as ext() promises.
Runner::~Runner() {
  while (!exts_.empty()) exts_.pop_back();
}

std::string Runner::outputSinceMark() const { return desk_.transcript().text().substr(mark_); }
std::size_t Runner::findSinceMark(const std::string& text) const { return desk_.transcript().text().find(text, mark_); }

int Runner::run(const std::vector<Statement>& script, std::ostream& errors) {
  int status = 0;
  for (const Statement& st : script) {
    const CommandInfo* cmd = registry_.find(st.words[0]);
    try {
      // Thrown inside the try so that an unknown command is reported like any other error, with
      // its line and status 2.
      if (!cmd) throw ScenarioError("unknown command \"" + st.words[0] + "\" (see --help)");
      const FormInfo& form = Registry::match(*cmd, st);
      try {
        form.run(*this, st);
      } catch (const UsageError& e) {
        // A handler's UsageError becomes a ScenarioError that carries the matched form's usage: a
        // reason "no window" gives "no window; usage: NAME FORM", and an empty reason gives just
        // the usage.
        std::string reason = e.what();
        throw ScenarioError((reason.empty() ? "" : reason + "; ") + "usage: " + cmd->name + " " + form.usage);
      }
      // An error that a dialog recorded while the handler ran fails this statement; it is cleared
      // before the throw so it is reported once.
      if (!desk_.dialogs().error().empty()) {
        std::string e = desk_.dialogs().error();
        desk_.dialogs().clearError();
        throw ScenarioError(e);
      }
    } catch (const ExpectationFailed& e) {
      errors << scriptName_ << ":" << st.line << ": FAILED: " << e.what() << "\n";
      status = 1;
      break;
    } catch (const std::exception& e) {
      errors << scriptName_ << ":" << st.line << ": ERROR: " << e.what() << "\n";
      status = 2;
      break;
    }
  }
  if (status == 0 && desk_.dialogs().queued() > 0) {
    errors << scriptName_ << ": ERROR: " << desk_.dialogs().queued()
           << " queued dialog answer(s) were never taken: the dialog they were meant for did not open\n";
    status = 2;
  }
  // Programs still running are stopped the way the script would stop them.
  while (!finish_.empty()) {
    // Taken off the list before it runs, so a finish action that calls atFinish does not disturb
    // the one running; the newly added action runs next.
    auto f = std::move(finish_.back());
    finish_.pop_back();
    try {
      f();
    } catch (const std::exception& e) {
      // A failing finish action is reported but the rest still run; it sets status 2 only when
      // nothing failed before.
      errors << scriptName_ << ": ERROR while finishing: " << e.what() << "\n";
      if (status == 0) status = 2;
    }
  }
  return status;
}

// Joins the words from index from on with single blanks; a from at or past the end gives an empty
// string.
std::string joinFrom(const Statement& s, std::size_t from) {
  std::string r;
  for (std::size_t i = from; i < s.words.size(); ++i) {
    if (i > from) r += ' ';
    r += s.words[i];
  }
  return r;
}

// Base 10, and the whole word must be used: "12x" is rejected, and so is a value outside long
// long, because stoll throws. Every failure, including the empty inner error, is replaced by one
// message naming what.
long long toNumber(const std::string& word, const std::string& what) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(word, &used, 10);
    if (used != word.size()) throw ScenarioError("");
    return v;
  } catch (const std::exception&) {
    throw ScenarioError(what + " must be a whole number, not \"" + word + "\"");
  }
}

}  // namespace vornex::scenario
