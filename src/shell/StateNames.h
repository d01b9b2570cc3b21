#pragma once
// The shell owns the program-wide state; its code names the state's types and tables unqualified.
#include "state/AppState.h"

namespace vornex::shell {
using state::Annoyance;
using state::AppState;
using state::fillAnnoyanceTable;
using state::kAppTitle;
using state::kMainCaption;
using state::kOffendingWordsKey;
using state::kProtectedCommandKeys;
using enum state::AnnoyanceIndex;
using enum state::ProtectedCommand;
}  // namespace vornex::shell
