#pragma once
// What the main window's parts share (menu, configuration window, timers, channel).
#include <algorithm>
#include <string>

#include "platform/ITray.h"
#include "platform/Types.h"

namespace vornex::shell::frmMMHelpers {

inline constexpr const char* kModule = "frmMM";

inline platform::MenuItem item(const char* name, const char* caption, bool visible = true) {
  platform::MenuItem m;
  m.name = name;
  m.caption = caption;
  m.visible = visible;
  return m;
}

// A plain decimal window handle; 0 for anything else.
inline platform::WindowHandle handleOf(const std::string& s) {
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<platform::WindowHandle>(std::stoll(s));
}

// A bare file name: no folder part, nothing that leads out of the folder it is taken from.
inline bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Counts a call that lets window messages run for as long as it lasts.
struct PumpingCall {
  explicit PumpingCall(int& n) : count(n) { ++count; }
  ~PumpingCall() { --count; }
  PumpingCall(const PumpingCall&) = delete;
  PumpingCall& operator=(const PumpingCall&) = delete;
  int& count;
};

}  // namespace vornex::shell::frmMMHelpers
