#pragma once
// The settings documents into the program-wide flags: the loading half of the settings
// application, which every key of the `options`, `configure` and `passwordcontrol` documents goes
// through at start-up and whenever a document is applied again. No guarded command runs here; what
// a key asks of the rest of the program (the tray icon, the protection mode) goes to the hooks, at
// the moment the key is applied.
#include <functional>
#include <string_view>

#include "state/AppState.h"
#include "store/XmlDoc.h"

namespace vornex::config {

struct SettingHooks {
  std::function<void()> addTrayIcon;  // the tray switch changed (or the program is starting)
  std::function<void()> vornMode;     // the protection was switched while the program is not busy
};

// "-1" and "True" (any case, blanks around) are on; anything else is off.
bool isSettingOn(std::string_view value);

// One key of one document.
void applySettingFlags(state::AppState& state, std::string_view document, std::string_view key, std::string_view value,
                       const SettingHooks& hooks);
// Every key under node, in document order: an element with child elements is walked, an element
// without is one key.
void applyDocumentFlags(state::AppState& state, std::string_view document, xmlNode* node, const SettingHooks& hooks);

}  // namespace vornex::config
