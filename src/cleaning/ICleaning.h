#pragma once
// What the main window asks of the cleaning: a run over the checked trace-cleaning options, the
// cookie cleaning by the cookie rules, the temp-folder cleaning, and the removal of one file the
// configuration page left in the temp folder.
#include <string>

#include "store/XmlDoc.h"

namespace vornex::cleaning {

class ICleaning {
 public:
  virtual ~ICleaning() = default;
  // quiet: no progress display.
  virtual void CleanCookies(bool quiet) = 0;
  // settings: a document holding the cleaning choices; null for the live `options` document.
  virtual void CleanCheckedOptions(const xmlDoc* settings) = 0;
  // settings as above; noActivityPause: the run does not give way to the user's activity.
  virtual void CleanTempFolder(const xmlDoc* settings, bool noActivityPause) = 0;
  // name: a file name inside the temp folder.
  virtual void DeleteTempFile(const std::string& name) = 0;
  // The history step: the cache walk over history entries, then the browser's history list (at
  // most one run at a time). Runs when a browser window goes with `history_links` on. A cleaning
  // part without a history step leaves the history alone.
  virtual void CleanHistory() {}
};

// Where no cleaning component is present: nothing is cleaned.
class NullCleaning : public ICleaning {
 public:
  void CleanCookies(bool) override {}
  void CleanCheckedOptions(const xmlDoc*) override {}
  void CleanTempFolder(const xmlDoc*, bool) override {}
  void DeleteTempFile(const std::string&) override {}
};

}  // namespace vornex::cleaning
