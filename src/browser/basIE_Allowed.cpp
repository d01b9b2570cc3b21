#include "browser/basIE_Allowed.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "browser/basAddress.h"
#include "common/Text.h"
#include "store/XPathQuote.h"

namespace vornex::browser {
namespace {

// A user rule is any record not marked as learned. A record without the marker at all (a
// hand-edited or older file) is a user rule too, which "auto_added != 'Yes'" would miss.
constexpr std::string_view kUserRulesOnly = "not(auto_added = 'Yes')";

std::string is(std::string_view field, const std::string& value) {
  std::string out;
  out.reserve(field.size() + value.size() + 3);
  out.append(field).append("=");
  store::appendXPathLiteral(out, value);
  return out;
}

// The terms joined by " and ", made in one piece in `out` (a decision issues a dozen such filters,
// one buffer serves them all).
const std::string& allOf(std::string& out, std::initializer_list<std::string_view> terms) {
  std::size_t n = 0;
  for (std::string_view t : terms) n += t.size() + 5;
  out.clear();
  out.reserve(n);
  bool first = true;
  for (std::string_view t : terms) {
    if (!first) out.append(" and ");
    out.append(t);
    first = false;
  }
  return out;
}

std::string crlfToSpaces(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string quotesAndStarsToTilde(std::string s) {
  for (char& c : s)
    if (c == '\'' || c == '*') c = '~';
  return s;
}

std::int32_t countOf(const store::clsXMLrecordset& rs) { return text::toInt32Or0(rs.GetField("count")); }

// The deciding rule (the current record) has decided once more.
void stamp(store::clsXMLrecordset& rs, const std::string& now) {
  rs.SetField("count", std::to_string(static_cast<std::int64_t>(countOf(rs)) + 1));
  rs.SetField("add_time", now);
}

}  // namespace

std::int32_t MatchPattern(store::clsXMLrecordset& rs, const std::string& fieldName, const std::string& value) {
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    std::string pattern = rs.GetField(fieldName);
    std::string core = text::replaceAll(pattern, "*", "");
    if (core.empty() || !text::contains(value, core)) continue;
    bool match;
    if (!text::contains(pattern, "*")) {
      match = value == core;
    } else if (pattern.front() == '*' && pattern.back() == '*') {
      match = true;
    } else if (pattern.back() == '*') {
      match = text::startsWith(value, core);
    } else {
      match = text::endsWith(value, core);
    }
    if (match) return kMatchedWithoutAction;
  }
  return kNoRule;
}

std::int32_t MatchRule(store::clsXMLrecordset& rs, const std::string& site, const std::string& link,
                       const std::string& type, const std::string& annoyance) {
  const std::string s = is("site", site), l = is("link", link), t = is("type", type), a = is("annoyance", annoyance);
  std::string filter;
  rs.Filter(allOf(filter, {s, l, t, a, kUserRulesOnly}));
  if (rs.RecordCount() > 0) return kAllowedByRule;

  std::int32_t m = kNoRule;
  rs.Filter(allOf(filter, {s, l, t, kUserRulesOnly}));
  if (rs.RecordCount() > 0) {
    m = MatchPattern(rs, "annoyance", annoyance);
  } else {
    rs.Filter(allOf(filter, {s, t, a, kUserRulesOnly}));
    if (rs.RecordCount() > 0 && text::contains(link, ".")) m = MatchPattern(rs, "link", link);
  }
  if (m == kMatchedWithoutAction) return m;

  rs.Filter(allOf(filter, {s, "all_links='-1'", t, kUserRulesOnly}));
  if (rs.RecordCount() > 0) return kMatchedWithoutAction;
  return kNoRule;
}

std::int32_t Allowed(AdControl& ad, std::string link, std::string site, std::string& action, std::string type) {
  if (ad.recordset == nullptr) return kNoRule;
  store::clsXMLrecordset& rs = *ad.recordset;
  const auto& annoyances = ad.state.annoyances;

  link = crlfToSpaces(link);
  if (site.empty()) site = HostOf(link, true);
  if (site.empty()) return kNoRule;
  if (type.empty()) type = annoyances[state::kPopUp].key;
  if (link == "idontknow" || link.empty()) link = site;
  if (link.empty()) link = "unknown";

  // The annoyance index form n^detail names a kind by its index and carries its detail.
  type = quotesAndStarsToTilde(type);
  std::string T, A;
  if (auto caret = type.find('^'); caret != std::string::npos) {
    A = crlfToSpaces(text::toLower(type.substr(caret + 1)));
    // The numeric value of the prefix (0 when it has none); an index outside the table names no kind.
    long index = std::lround(text::leadingNumber(type.substr(0, caret)));
    if (index >= 0 && index < state::kAnnoyanceCount) T = annoyances[static_cast<std::size_t>(index)].key;
  } else {
    T = type;
  }

  link = quotesAndStarsToTilde(StripScheme(link));
  if (ad.state.platformClass != 2) {
    link = text::utf8Prefix(link, 100);
    A = text::utf8Prefix(A, 100);
  }
  if (!text::startsWith(site, "htt")) site = "http://" + site;
  std::string S = SiteOf(site);
  const std::string D = ParentDomain(S);
  const std::string L = text::toLower(link);
  S = quotesAndStarsToTilde(text::toLower(S));

  if (text::startsWith(L, "abo") && text::startsWith(S, "abo")) return kNoRule;  // about: pages

  const std::string now = ad.clock.now().toGeneralText();
  std::string filter;
  bool decided = false;
  std::string decidingAction;
  std::int32_t r = MatchRule(rs, S, L, T, A);
  if (r == kAllowedByRule) {
    // An exact rule of the full host: it decides, and nothing is learned.
    decided = true;
    decidingAction = rs.GetField("action");
    stamp(rs, now);
  } else {
    if (r == kNoRule) r = MatchRule(rs, D, L, T, A);
    decided = r != kNoRule;
    if (!decided) {
      rs.Filter(allOf(filter, {is("site", S), "type='All'", kUserRulesOnly}));
      if (rs.RecordCount() == 0) rs.Filter(allOf(filter, {is("site", D), "type='All'", kUserRulesOnly}));
      if (rs.RecordCount() > 0) {
        decided = true;
        r = rs.GetField("action") == "Allow" ? kAllowedByRule : kBlockedByRule;
      }
    }
    if (decided) {
      decidingAction = rs.GetField("action");
      action = decidingAction;
      stamp(rs, now);
    }

    if (!action.empty()) {
      rs.Filter(allOf(filter, {is("link", L), is("site", S), is("type", T), is("annoyance", A)}));
      std::int32_t carried = 0;
      if (rs.RecordCount() > 0) {
        carried = countOf(rs);
        rs.Delete();
      }
      // The learned rule goes in whole, its fields filled before the document takes it.
      static const std::string kYes = "Yes", kEmpty;
      const std::string count = std::to_string(static_cast<std::int64_t>(carried) + 1);
      rs.AddNew({{"link", L},
                 {"type", T},
                 {"annoyance", A},
                 {"site", S},
                 {"add_time", now},
                 {"auto_added", kYes},
                 {"action", action},
                 {"count", count},
                 {"temp", kEmpty}});

      rs.Filter("auto_added='Yes'");
      for (std::int32_t n = rs.RecordCount(); n > kMaxLearnedRules;) {
        rs.MoveLast();
        rs.Delete();
        std::int32_t left = rs.RecordCount();
        if (left >= n) break;  // nothing went: stop rather than loop
        n = left;
      }
      if (T == annoyances[state::kPopUp].key && ad.notifier) ad.notifier->RefreshNotifier();
    }
  }

  if (!decided) return kNoRule;
  if (T == annoyances[state::kPopUp].key && ad.notifier) ad.notifier->RefreshNotifier();
  if (decidingAction == "Block") return kBlockedByRule;
  if (decidingAction == "Allow") return kAllowedByRule;
  return r;
}

}  // namespace vornex::browser
