#pragma once
// The cleaning steps that clear browsing traces kept in the settings store and in the rule files,
// and the steps that hand the URL cache to the cookie engine's walker. The trace-cleaning run
// calls them one by one; each step adds what it removed to the cleaned-item counter the notifier
// shows, and the cache, history and cookie-rule steps hold the cleaning flag while they run.
#include <memory>

#include "cleaning/ITraceCleaning.h"
#include "cookies/ICookieEngine.h"
#include "platform/Platform.h"
#include "shell/ReentryMark.h"
#include "shell/StateNames.h"
#include "store/MRegistry.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::shell {

class basSystemClean {
 public:
  static constexpr const char* kTypedUrlsKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
  static constexpr const char* kSearchHistoryKey = "Software\\Microsoft\\Search Assistant\\ACMru\\5001";

  basSystemClean(platform::Platform& platform, AppState& state, store::MRegistry& registry,
                 cookies::ICookieEngine& cookieEngine, cleaning::ITraceCleaning& traceCleaning);

  // Temporary internet files: the cache walk without cookie and visit modes.
  void CleanTemporaryFiles();
  // History: the same walk, then the history list; one run at a time.
  void CleanHistory();
  // Search history and typed addresses: the user's key is deleted and made again, empty.
  void CleanSearchHistory();
  void CleanTypedAddresses();
  // All cookie rules: the cookie rule file goes back to its defaults (the very file that was
  // opened, whoever the documents now name), the recordset over it is made afresh, and every
  // cookie is cleaned with crunching on for the while.
  void CleanAllCookieRules(store::clsXMLCol& documents, std::unique_ptr<store::clsXMLrecordset>& cookieRecordset);
  // Crunched cookie rules: cookies are cleaned when crunching is on; then, when asked and no pause
  // was requested, every rule with the action "Crunch" is removed.
  void CleanCrunchedCookieRules(bool removeRules, store::clsXMLrecordset* cookieRecordset);
  // Automatic ad rules: every learned ad rule is removed.
  void CleanAutomaticAdRules(store::clsXMLrecordset* adRecordset);

 private:
  // Holds the cleaning flag for the length of one step.
  struct Cleaning {
    explicit Cleaning(AppState& s) : state(s) { state.cleaning = true; }
    ~Cleaning() { state.cleaning = false; }
    AppState& state;
  };
  void RecreateKey(const char* key, const char* procedure);
  // Removes the records of a filter; the number removed.
  static std::int32_t RemoveSelected(store::clsXMLrecordset& rs, const std::string& filter);

  platform::Platform& p_;
  AppState& state_;
  store::MRegistry& registry_;
  cookies::ICookieEngine& engine_;
  cleaning::ITraceCleaning& trace_;
  bool inHistory_ = false;
};

}  // namespace vornex::shell
