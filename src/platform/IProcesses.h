#pragma once
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vornex::platform {

class IProcesses {
 public:
  virtual ~IProcesses() = default;
  virtual ProcessId currentProcessId() const = 0;
  // Starts a command line; 0 when it could not be started.
  virtual ProcessId startProcess(const std::string& commandLine) = 0;
  // Starts a program with its arguments, each passed as it is (nothing in them is read as
  // command-line syntax); 0 when it could not be started.
  virtual ProcessId startProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Opens a file or address with its associated program, shown normally.
  virtual bool openWithAssociated(const std::string& target) = 0;
  // The program that opens web pages; empty when none is known. On a Linux desktop it is the
  // handler of web addresses that the desktop's settings name (posix::defaultWebBrowserPath).
  virtual std::string defaultBrowserPath() const = 0;
  // Ends this process with an exit code. In the simulated desktop the process is marked ended
  // (its windows and timers go) and control returns to the caller, who must simply unwind.
  virtual void exitProcess(int code) = 0;
};

}  // namespace vornex::platform
