// Parsing a settings file of any content and writing it back. A file that parses must write back
// to a text that parses to the same tree and writes back to the same text again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/RegText.h"

using namespace vornex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const platform::RegRoot root = (data[0] & 1) ? platform::RegRoot::LocalMachine : platform::RegRoot::CurrentUser;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  posix::RegKey tree;
  std::string reason;
  if (!posix::parseReg(root, text, tree, reason)) {
    if (reason.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const std::string written = posix::serialiseReg(root, tree);
  posix::RegKey again;
  if (!posix::parseReg(root, written, again, reason)) __builtin_trap();
  if (posix::serialiseReg(root, again) != written) __builtin_trap();
  // The copy that a change keeps to roll back to is the same tree.
  posix::RegKey copy = again;
  if (posix::serialiseReg(root, copy) != written) __builtin_trap();
  return 0;
}
