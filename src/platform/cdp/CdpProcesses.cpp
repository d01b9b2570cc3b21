/*
 * Sends anything that would start the desktop's browser to the watched Chromium instead. A command
 * line or program whose first word is the browser's path, or an http or https address, becomes a
 * window opened through the browsers service. Everything else passes unchanged to the processes
 * service underneath.
 */
#include "platform/cdp/CdpProcesses.h"

#include "common/Text.h"

namespace vornex::cdp {

platform::ProcessId CdpProcesses::openWindow(const std::string& url) {
  // When open answers zero, no window was opened and zero is answered as the process id too.
  if (browsers_.open(url) == 0) return 0;
  // The browser's process stands for the window, as a browser started for it would.
  return browsers_.connection().pid();
}

platform::ProcessId CdpProcesses::startProcess(const std::string& commandLine) {
  auto words = text::splitCommandLine(commandLine);
  // Only the first word is compared, and exactly; with no second word an empty address is opened.
  if (!words.empty() && words[0] == program_) return openWindow(words.size() > 1 ? words[1] : std::string());
  return base_.startProcess(commandLine);
}

platform::ProcessId CdpProcesses::startProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program == program_) return openWindow(arguments.empty() ? std::string() : arguments[0]);
  return base_.startProgram(program, arguments);
}

bool CdpProcesses::openWithAssociated(const std::string& target) {
  if (text::istartsWith(target, "http://") || text::istartsWith(target, "https://")) return openWindow(target) != 0;
  return base_.openWithAssociated(target);
}

}  // namespace vornex::cdp
