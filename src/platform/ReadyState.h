#pragma once
// How far a page (or the browser showing it) has loaded: one type for the page tree and the
// browser, with the names the object model gives them.
#include <string_view>

namespace vornex::platform {

// The numbers are the object model's (READYSTATE_COMPLETE is 4).
enum ReadyState : int { kUninitialized = 0, kLoading = 1, kLoaded = 2, kInteractive = 3, kComplete = 4 };

// "uninitialized", "loading", "loaded", "interactive" or "complete".
constexpr std::string_view readyStateName(ReadyState s) {
  switch (s) {
    case kLoading: return "loading";
    case kLoaded: return "loaded";
    case kInteractive: return "interactive";
    case kComplete: return "complete";
    default: return "uninitialized";
  }
}

// The state a name stands for; kUninitialized for anything else.
constexpr ReadyState readyStateFromName(std::string_view name) {
  for (ReadyState s : {kLoading, kLoaded, kInteractive, kComplete})
    if (readyStateName(s) == name) return s;
  return kUninitialized;
}

}  // namespace vornex::platform
