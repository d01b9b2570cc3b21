#pragma once
// The ad-control decision: may this annoyance, from this link on this site, go ahead? The user's
// rules in `adcontrol` answer; every decision is recorded on the deciding rule and as a learned
// rule for the exact link (at most 300 of them, newest first).
#include <cstdint>
#include <string>

#include "notifier/INotifierRefresh.h"
#include "platform/IClock.h"
#include "state/AppState.h"
#include "store/clsXMLrecordset.h"

namespace vornex::browser {

// Decision results. Callers treat only kAllowedByRule as allowed.
enum AllowedResult : std::int32_t {
  kNoRule = 0,
  kAllowedByRule = 1,
  kMatchedWithoutAction = 2,  // a pattern or all-links rule whose action is neither "Allow" nor "Block"
  kBlockedByRule = 3,
};

// At most this many learned rules are kept; the oldest go first.
inline constexpr std::int32_t kMaxLearnedRules = 300;

struct AdControl {
  store::clsXMLrecordset* recordset = nullptr;  // the program's ad-control recordset; null: none open
  const state::AppState& state;                 // annoyance keys and the platform class
  const platform::IClock& clock;
  notifier::INotifierRefresh* notifier = nullptr;  // null: no notifier to refresh
};

// link, site and type as the caller has them; action in: what to learn when no rule decides (or
// empty), out: the deciding rule's action when a parent-domain, pattern, all-links or site rule
// decided. Leaves the recordset filtered as its last step set it.
std::int32_t Allowed(AdControl& ad, std::string link, std::string site, std::string& action, std::string type);

// Over user rules only: 1 an exact rule, 2 a pattern or all-links rule, 0 none. The rule found
// stays current.
std::int32_t MatchRule(store::clsXMLrecordset& rs, const std::string& site, const std::string& link,
                       const std::string& type, const std::string& annoyance);

// 2 when a record of the current selection matches value by the pattern in fieldName (that record
// stays current), else 0. Patterns: "x" equals, "*x*" contains, "x*" begins with, "*x" and "a*b"
// end with the text without its "*"s. Case-sensitive.
std::int32_t MatchPattern(store::clsXMLrecordset& rs, const std::string& fieldName, const std::string& value);

}  // namespace vornex::browser
