/*
 * Runs single trace-cleaning steps against the shared AppState, the settings store, the cookie
 * engine and the trace cleaner. The Cleaning guard raises state_.cleaning for one step and lowers
 * it when the step returns. RecreateKey and RemoveSelected add their counts to cleanedItems.
 * CleanAllCookieRules replaces the recordset the caller holds, so any earlier pointer to it
 * becomes stale.
 */
#include "shell/basSystemClean.h"

#include "common/ErrorLog.h"

namespace vornex::shell {
using platform::RegRoot;

basSystemClean::basSystemClean(platform::Platform& platform, AppState& state, store::MRegistry& registry,
                               cookies::ICookieEngine& cookieEngine, cleaning::ITraceCleaning& traceCleaning)
    : p_(platform), state_(state), registry_(registry), engine_(cookieEngine), trace_(traceCleaning) {}

void basSystemClean::CleanTemporaryFiles() {
  Cleaning c(state_);
  engine_.ScanCache(false, "", "", "", false);
}

void basSystemClean::CleanHistory() {
  // A second history clean during a run returns without touching the cleaning flag.
  ReentryMark m(inHistory_);
  if (!m.taken) return;
  Cleaning c(state_);
  engine_.ScanCache(false, "", "", "", false);
  trace_.deletehist();
}

void basSystemClean::RecreateKey(const char* key, const char* procedure) {
  // What the key held is what the user sees cleaned.
  auto removed = static_cast<std::int32_t>(p_.registry.valueNames(RegRoot::CurrentUser, key).size());
  try {
    registry_.DeleteRegKey(RegRoot::CurrentUser, key);
    registry_.CreateRegKey(RegRoot::CurrentUser, key);
  } catch (const store::RegistryError& e) {
    // A store error is logged, and the count check below still runs.
    reportError(procedure, "basSystemClean", e.what());
  }
  // Counted only if the key ended up gone or empty. Example: 5 values recreated add 5; a failed
  // delete that left values adds 0.
  if (!p_.registry.keyExists(RegRoot::CurrentUser, key) || p_.registry.valueNames(RegRoot::CurrentUser, key).empty())
    state_.cleanedItems += removed;
}

void basSystemClean::CleanSearchHistory() { RecreateKey(kSearchHistoryKey, "CleanSearchHistory"); }

void basSystemClean::CleanTypedAddresses() { RecreateKey(kTypedUrlsKey, "CleanTypedAddresses"); }

std::int32_t basSystemClean::RemoveSelected(store::clsXMLrecordset& rs, const std::string& filter) {
  rs.Filter(filter);
  // Counted after filtering, so n is the number of matching records.
  std::int32_t n = rs.RecordCount();
  // The recordset's selection is taken afresh by whoever filters it next.
  store::XmlDocPtr rest = rs.CopyWithoutSelection();
  // The document is replaced only when a copy comes back.
  if (rest) rs.LoadDocument(rest.get());
  return n;
}

void basSystemClean::CleanAllCookieRules(store::clsXMLCol& documents,
                                         std::unique_ptr<store::clsXMLrecordset>& cookieRecordset) {
  Cleaning c(state_);
  // The old recordset is released before its document is reloaded.
  cookieRecordset.reset();
  if (store::clsXMLdom* doc = documents.GetXMLDoc("cookiecontrol")) {
    // The file this document was opened from, not the one its name would give now: the rules of
    // that file are the ones that would come back at the next start.
    std::string path = doc->FilePath();
    // The file is deleted only if it exists; a failed delete is logged and the reload still goes
    // ahead.
    if (!path.empty() && p_.files.exists(path) && !p_.files.removeFile(path))
      reportError("CleanAllCookieRules", "basSystemClean", "cannot delete " + path);
    doc->Load(true);
  } else {
    // No cookie document was open yet, so it is opened here instead.
    documents.Open("cookiecontrol", true);
  }
  cookieRecordset = std::make_unique<store::clsXMLrecordset>(documents);
  cookieRecordset->Source("cookiecontrol");
  cookieRecordset->Filter("");

  bool crunch = state_.crunchCookies;
  // Crunching is forced on for this one clean, then set back to the caller's value.
  state_.crunchCookies = true;
  trace_.CleanCookies(true);
  state_.crunchCookies = crunch;
}

void basSystemClean::CleanCrunchedCookieRules(bool removeRules, store::clsXMLrecordset* cookieRecordset) {
  Cleaning c(state_);
  if (state_.crunchCookies) trace_.CleanCookies(true);
  // Cookies are still cleaned above even when rule removal is skipped here.
  if (!removeRules || state_.pauseRequest || !cookieRecordset) return;
  state_.cleanedItems += RemoveSelected(*cookieRecordset, "action = 'Crunch'");
}

void basSystemClean::CleanAutomaticAdRules(store::clsXMLrecordset* adRecordset) {
  // A null recordset removes and counts nothing.
  if (!adRecordset) return;
  state_.cleanedItems += RemoveSelected(*adRecordset, "auto_added = 'Yes'");
}

}  // namespace vornex::shell
