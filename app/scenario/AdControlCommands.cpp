// The ad-control decision's vocabulary: ask a decision about a link on a site and see its result,
// the action it hands back, the rule it learned and the notifier refreshes it asked for; list the
// ad-control rules.
#include <memory>
#include <string>

#include "browser/basIE_Allowed.h"
#include "doubles/Notifier.h"
#include "notifier/INotifierRefresh.h"
#include "scenario/Runner.h"
#include "scenario/ShellState.h"
#include "scenario/StoreState.h"
#include "state/AppState.h"

namespace vornex::scenario {
namespace {

using sim::Transcript;

struct AdControlState {
  explicit AdControlState(Runner& r)
      : runner(r), notifier({nullptr, [&r](const std::string& s, const std::string& t) { r.say(s, t); }}) {
    notifier.refreshText = "refresh requested";
  }
  Runner& runner;
  // The notifier a decision refreshes while no program runs (the program's own otherwise).
  doubles::Notifier notifier;
  store::clsXMLCol* openedOn = nullptr;
  std::unique_ptr<store::clsXMLrecordset> recordset;

  // The running program's ad-control recordset, or one over the documents "store open" opened,
  // made on first use.
  store::clsXMLrecordset& adRecordset() {
    if (store::clsXMLrecordset* running = runningAdRecordset(runner)) return *running;
    store::clsXMLCol& col = runner.ext<StoreState>().opened();
    if (!recordset || openedOn != &col) {
      recordset = std::make_unique<store::clsXMLrecordset>(col);
      recordset->Source("adcontrol");
      recordset->Filter("");
      openedOn = &col;
    }
    return *recordset;
  }
};

const char* meaning(std::int32_t r) {
  switch (r) {
    case browser::kAllowedByRule: return "allowed by a rule";
    case browser::kMatchedWithoutAction: return "matched by a rule without a plain action";
    case browser::kBlockedByRule: return "blocked by a rule";
    default: return "no rule";
  }
}

std::string describeRule(const store::clsXMLrecordset& rs) {
  std::string s;
  for (const char* f :
       {"link", "type", "site", "action", "all_links", "annoyance", "count", "add_time", "auto_added", "temp"}) {
    if (!s.empty()) s += ' ';
    s += std::string(f) + " " + Transcript::quote(rs.GetField(f));
  }
  return s;
}

// The first learned record's text: learning always puts its rule there.
std::string firstLearned(store::clsXMLCol& col) {
  store::clsXMLrecordset look(col);
  look.Source("adcontrol");
  look.Filter("auto_added='Yes'");
  return look.Eof() ? std::string() : describeRule(look);
}

void decideCommand(Runner& r, const Statement& s) {
  auto& ad = r.ext<AdControlState>();
  auto& rs = ad.adRecordset();
  store::clsXMLCol* programDocs = runningDocuments(r);
  auto& col = programDocs ? *programDocs : r.ext<StoreState>().opened();
  state::AppState& appState = programState(r);
  // Without a program the decision runs on the platform class the script set.
  if (!runningState(r)) appState.platformClass = r.desk().platformClass;
  std::string link = s.words[1], site = s.words[2];
  std::string action = s.words.size() > 3 ? s.words[3] : "";
  std::string type = s.words.size() > 4 ? s.words[4] : "";
  std::string before = firstLearned(col);
  notifier::INotifierRefresh* programNotifier = runningNotifier(r);
  browser::AdControl control{&rs, appState, r.desk().clock(), programNotifier ? programNotifier : &ad.notifier};
  std::int32_t result = browser::Allowed(control, link, site, action, type);
  r.say("adcontrol", "Allowed(" + Transcript::quote(link) + ", " + Transcript::quote(site) + ", " +
                         Transcript::quote(s.words.size() > 3 ? s.words[3] : "") + ", " + Transcript::quote(type) +
                         ") -> " + std::to_string(result) + " (" + meaning(result) + "), action " +
                         Transcript::quote(action));
  std::string after = firstLearned(col);
  if (after != before && !after.empty()) r.say("adcontrol", "learned " + after);
  else r.say("adcontrol", "nothing learned");
}

void rulesCommand(Runner& r, const Statement& s) {
  std::string which = s.words.size() > 1 ? s.words[1] : "all";
  std::string filter = which == "user" ? "not(auto_added='Yes')" : which == "learned" ? "auto_added='Yes'" : "";
  store::clsXMLCol* programDocs = runningDocuments(r);
  store::clsXMLrecordset look(programDocs ? *programDocs : r.ext<StoreState>().opened());
  look.Source("adcontrol");
  look.Filter(filter);
  r.say("adcontrol", std::to_string(look.RecordCount()) + " " + (which == "all" ? "" : which + " ") + "rule(s)");
  for (look.MoveFirst(); !look.Eof(); look.MoveNext()) r.say("|", describeRule(look));
}

}  // namespace

void registerAdControlCommands(Registry& reg) {
  reg.add("decide", "LINK SITE [ACTION] [TYPE]",
          "Asks the ad-control decision about LINK on SITE (ACTION: what to learn when no rule decides; TYPE: an "
          "annoyance key, n^detail, or empty for PopUp) over the documents \"store open\" opened, and shows the "
          "result, the action handed back and the rule learned.",
          decideCommand);
  reg.add("adrules", "[user|learned|all]", "Lists the ad-control rules in document order.", rulesCommand);
}

}  // namespace vornex::scenario
