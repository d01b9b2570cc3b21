// vornex-sim: runs Ad Vornex on the simulated desktop from a scenario script and prints the
// transcript of everything a person would have seen.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "scenario/Runner.h"

namespace {

void printHelp(const vornex::scenario::Registry& reg) {
  std::cout << "usage: vornex-sim [--keep-sandbox] [--sandbox DIR] SCRIPT|-\n"
               "       vornex-sim --help | --list-commands\n\n"
               "Runs SCRIPT (or standard input for -) on the simulated desktop in a fresh sandbox folder and\n"
               "prints the transcript. Exit status: 0 all passed, 1 an expectation failed, 2 a command could\n"
               "not run or the script could not be read. docs/scenarios.md describes the language in full.\n\n"
               "Commands:\n";
  for (const auto& c : reg.all()) {
    std::cout << "  " << c.name << (c.usage.empty() ? "" : " ") << c.usage << "\n      " << c.help << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  vornex::scenario::Registry reg;
  vornex::scenario::registerAllCommands(reg);
  std::string script, sandbox;
  bool keep = false;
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
    } else if (a == "--sandbox" && i + 1 < argc) {
      sandbox = argv[++i];
      keep = true;
    } else if (script.empty()) {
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
  try {
    auto statements = vornex::scenario::parseScript(textOfScript);
    vornex::sim::SimDesktop desk(sandbox, keep);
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
