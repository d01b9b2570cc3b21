#pragma once
// The scenario language's commands: each subsystem adds its own.
//
// A command is a table of forms. A form is its words after the command name, written once as the
// help shows them ("open CLASS CAPTION [hidden]"), and the handler that runs a statement of that
// form. The registry reads the usage text to check every statement before a handler sees it:
//
//   lower-case word       a literal: the statement must say exactly that word there
//   a|b|c (lower case)    one of the literals
//   UPPER, Mixed|upper    any one word (a placeholder)
//   [ ... ]               optional words (nested brackets allowed)
//   WORD... or [WORD...]  one or more (none or more) further words
//   <<END ... END         the statement takes a body; nothing after it counts as words
//
// A statement runs the most specific form (the one with the most matching literals before its
// first optional or repeated word) whose every word fits: the literals said exactly, optional
// words taken or left out, nothing more. When none fits, it fails with "usage: COMMAND FORM" for
// the forms it came closest to; a handler never sees words its form does not take.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scenario/Script.h"

namespace vornex::scenario {

class Runner;
using Handler = std::function<void(Runner&, const Statement&)>;

// One form of a command, as a command file writes it.
struct Form {
  std::string usage;  // the words after the command name
  Handler run;
};

// A form as the registry checks it.
struct FormInfo {
  std::string usage;
  Handler run;
  std::size_t minWords = 0;  // after the command name
  std::size_t maxWords = 0;  // kUnbounded for a repeated word
  // Literal alternatives at fixed places (index 0 = the first word after the command name).
  std::vector<std::pair<std::size_t, std::vector<std::string>>> literals;
  bool body = false;  // the usage shows a <<END body
};

struct CommandInfo {
  std::string name;
  std::string help;  // one or two sentences
  std::vector<FormInfo> forms;
  // The forms' usages joined by " | ", as --help and usage errors show them.
  std::string usage() const;
};

class Registry {
 public:
  static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

  // A command of several forms, each with its own handler.
  void add(std::string name, std::string help, std::vector<Form> forms);
  // A command with one handler: its usage may still list several forms separated by " | ";
  // the handler sees only statements that fit one of them.
  void add(std::string name, std::string usage, std::string help, Handler run);

  const CommandInfo* find(const std::string& name) const;
  const std::vector<CommandInfo>& all() const { return commands_; }

  // The form a statement of this command fits, or a ScenarioError with the usage.
  static const FormInfo& match(const CommandInfo& command, const Statement& s);
  // Reads a usage text into its checks (exposed for the tests).
  static FormInfo parseForm(const std::string& usage);
  // Splits a usage text at its top-level " | " into forms.
  static std::vector<std::string> splitForms(const std::string& usage);

 private:
  std::vector<CommandInfo> commands_;
};

// A handler's way to say that the words do not fit: the runner reports the usage of the form
// that was matched ("usage: COMMAND FORM"), optionally after a reason.
struct UsageError : ScenarioError {
  explicit UsageError(const std::string& reason = "") : ScenarioError(reason) {}
};

// Every command of the vocabulary (the core and each subsystem's).
void registerAllCommands(Registry& registry);
void registerCoreCommands(Registry& registry);
void registerBrowserCommands(Registry& registry);
void registerStoreCommands(Registry& registry);
void registerAdControlCommands(Registry& registry);
void registerSettingsCommands(Registry& registry);
void registerSystemCommands(Registry& registry);
void registerShellCommands(Registry& registry);
void registerTrackerCommands(Registry& registry);
void registerNotifierCommands(Registry& registry);
void registerPopupCommands(Registry& registry);

}  // namespace vornex::scenario
