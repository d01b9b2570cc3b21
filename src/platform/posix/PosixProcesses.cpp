/*
 * Starts programs with posix_spawnp, passing each argument as given, and tracks their pids in a
 * mutex-guarded set. reap() clears finished children from that set on each start and on
 * destruction. Targets are opened through GIO's default handler for a URI. exitProcess either
 * hands the code to a handler that was set or ends the process.
 */
#include "platform/posix/PosixProcesses.h"

#include "common/Text.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/ErrorLog.h"
#include "platform/posix/PosixDefaultBrowser.h"

// Passed to posix_spawnp so children inherit this process's environment.
extern char** environ;

namespace vornex::posix {

PosixProcesses::~PosixProcesses() { reap(); }

platform::ProcessId PosixProcesses::currentProcessId() const { return ::getpid(); }

std::vector<std::string> PosixProcesses::splitCommandLine(const std::string& commandLine) {
  return text::splitCommandLine(commandLine);
}

// With WNOHANG, 0 means the child still runs. Any other result (collected, or an error such as no
// such child) drops the pid from the set.
void PosixProcesses::reap() {
  std::lock_guard<std::mutex> lock(m_);
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    pid_t r = ::waitpid(static_cast<pid_t>(*it), &status, WNOHANG);
    if (r == 0) ++it;
    else it = children_.erase(it);
  }
}

platform::ProcessId PosixProcesses::startProcess(const std::string& commandLine) {
  auto words = splitCommandLine(commandLine);
  // A blank command line gives 0, the same failure value as a spawn error.
  if (words.empty()) return 0;
  std::string program = words.front();
  words.erase(words.begin());
  return startProgram(program, words);
}

platform::ProcessId PosixProcesses::startProgram(const std::string& program,
                                                 const std::vector<std::string>& arguments) {
  // Each start first collects ended children, so the set holds only children that are still
  // running.
  reap();
  if (program.empty()) return 0;
  std::vector<char*> argv;
  // argv needs non-const char*; the strings stay alive until posix_spawnp returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for a program without '/'; it returns an error number rather than
  // setting errno.
  int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    reportError("startProgram", "PosixProcesses", "cannot start " + program);
    return 0;
  }
  std::lock_guard<std::mutex> lock(m_);
  children_.insert(pid);
  return pid;
}

bool PosixProcesses::openWithAssociated(const std::string& target) {
  if (target.empty()) return false;
  std::string uri;
  using GText = std::unique_ptr<gchar, decltype(&g_free)>;
  if (target.front() == '/') {
    GText u(g_filename_to_uri(target.c_str(), nullptr, nullptr), &g_free);
    if (!u) return false;
    uri = u.get();
  } else if (GText scheme(g_uri_parse_scheme(target.c_str()), &g_free); scheme) {
    uri = target;
  } else {
    // Neither a full path nor an address: there is nothing to look up an association for.
    return false;
  }
  GError* raw = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
  std::unique_ptr<GError, decltype(&g_error_free)> error(raw, &g_error_free);
  // The error is logged, but the answer comes from the launch result.
  if (error) reportError("openWithAssociated", "PosixProcesses", error->message);
  return ok != FALSE;
}

std::string PosixProcesses::defaultBrowserPath() const { return defaultWebBrowserPath(); }

void PosixProcesses::exitProcess(int code) {
  if (onExit_) {
    onExit_(code);
    return;
  }
  // Without a handler, open stdio streams are flushed and the process exits with the code here.
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace vornex::posix
