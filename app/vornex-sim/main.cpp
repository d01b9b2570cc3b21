// vornex-sim: runs Ad Vornex on the simulated desktop from a scenario script and prints the
// transcript of everything a person would have seen.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "common/Text.h"
#include "scenario/Runner.h"

namespace vornex::docs {
// Maps a document's file name to its text; printLineFormats looks up only the entry
// "scenarios.md".
const std::map<std::string, std::string_view>& table();
}

namespace {

// Every table row under a heading that names transcript lines, from docs/scenarios.md.
void printLineFormats() {
  auto it = vornex::docs::table().find("scenarios.md");
  // Without that document the help still prints, just with no list of line kinds.
  if (it == vornex::docs::table().end()) return;
  std::istringstream in{std::string(it->second)};
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (vornex::text::startsWith(line, "#")) {
      // Each heading opens or closes the section, so rows are printed only under headings that
      // contain "transcript lines" in any letter case.
      inSection = vornex::text::icontains(line, "transcript lines");
      // The heading is printed without its leading '#' marks and spaces, e.g. "## Transcript
      // lines" prints as "Transcript lines".
      if (inSection) std::cout << "\n" << line.substr(line.find_first_not_of("# ")) << "\n";
    } else if (inSection && vornex::text::startsWith(line, "|") && !vornex::text::startsWith(line, "|---")) {
      // Table rows are indented; separator rows beginning "|---" were skipped by the test above.
      std::cout << "  " << line << "\n";
    }
  }
}

void printHelp(const vornex::scenario::Registry& reg) {
  std::cout << "usage: vornex-sim [--keep-sandbox] [--sandbox DIR] SCRIPT|-\n"
               "       vornex-sim --help | --list-commands\n\n"
               "Runs SCRIPT (or standard input for -) on the simulated desktop in a fresh sandbox folder and\n"
               "prints the transcript. Exit status: 0 all passed, 1 an expectation failed, 2 a command could\n"
               "not run or the script could not be read. docs/scenarios.md describes the language in full.\n\n"
               "Commands:\n";
  for (const auto& c : reg.all()) {
    std::string usage = c.usage();
    // A command with an empty usage gets no space after its name.
    std::cout << "  " << c.name << (usage.empty() ? "" : " ") << usage << "\n      " << c.help << "\n";
  }
  std::cout << "\nTranscript lines are \"HH:MM:SS.mmm SOURCE: TEXT\" (virtual time); the kinds of line:\n";
  printLineFormats();
}

}  // namespace

int main(int argc, char** argv) {
  vornex::scenario::Registry reg;
  vornex::scenario::registerAllCommands(reg);
  std::string script, sandbox;
  bool keep = false;
  // Options are taken in order, and --help or --list-commands ends the program at once, even after
  // other arguments.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      printHelp(reg);
      return 0;
    } else if (a == "--list-commands") {
      for (const auto& c : reg.all()) std::cout << c.name << "\n";
      return 0;
    } else if (a == "--keep-sandbox") {
      keep = true;
    } else if (a == "--sandbox") {
      if (i + 1 >= argc) {
        std::cerr << "vornex-sim: --sandbox needs a folder\n";
        return 2;
      }
      sandbox = argv[++i];
      // A folder named by the user is always kept after the run.
      keep = true;
      std::error_code ec;
      // With an error code, a failing check returns false instead of throwing, so an unreadable
      // path passes this test.
      if (std::filesystem::exists(sandbox, ec) && !std::filesystem::is_empty(sandbox, ec)) {
        std::cerr << "vornex-sim: the sandbox folder " << sandbox << " must be new or empty\n";
        return 2;
      }
    } else if (script.empty()) {
      // The first non-option argument is the script; any further one is rejected below.
      script = a;
    } else {
      std::cerr << "vornex-sim: unexpected argument " << a << " (see --help)\n";
      return 2;
    }
  }
  if (script.empty()) {
    std::cerr << "vornex-sim: no script given (see --help)\n";
    return 2;
  }
  std::string textOfScript;
  // "-" reads the whole script from standard input.
  if (script == "-") {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    textOfScript = ss.str();
  } else {
    std::ifstream in(script);
    if (!in) {
      std::cerr << "vornex-sim: cannot read " << script << "\n";
      return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    textOfScript = ss.str();
  }
  // Any std::exception from parsing, building the desktop or running ends with status 2.
  try {
    auto statements = vornex::scenario::parseScript(textOfScript);
    vornex::sim::SimDesktop desk(sandbox, keep);
    // The transcript goes to standard output while messages go to standard error, so the two can
    // be separated.
    desk.transcript().setSink(&std::cout);
    if (keep) std::cerr << "vornex-sim: sandbox kept at " << desk.sandbox().root() << "\n";
    int status;
    {
      vornex::scenario::Runner runner(desk, reg, script);
      status = runner.run(statements, std::cerr);
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << script << ": ERROR: " << e.what() << "\n";
    return 2;
  }
}
