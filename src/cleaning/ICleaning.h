#pragma once
// Everything the program asks of the cleaning: besides the trace cleaning's own steps (cookies by
// the cookie rules, the history list), a run over the checked trace-cleaning options, the
// temp-folder cleaning, and the removal of one file the configuration page left in the temp folder.
#include <string>

#include "cleaning/ITraceCleaning.h"
#include "store/XmlDoc.h"

namespace vornex::cleaning {

class ICleaning : public ITraceCleaning {
 public:
  // settings: a document holding the cleaning choices; null for the live `options` document.
  virtual void CleanCheckedOptions(const xmlDoc* settings) = 0;
  // settings as above; noActivityPause: the run does not give way to the user's activity.
  virtual void CleanTempFolder(const xmlDoc* settings, bool noActivityPause) = 0;
  // name: a file name inside the temp folder.
  virtual void DeleteTempFile(const std::string& name) = 0;
};

// Where no cleaning component is present: nothing is cleaned.
class NullCleaning : public ICleaning {
 public:
  void CleanCookies(bool) override {}
  void deletehist() override {}
  void CleanCheckedOptions(const xmlDoc*) override {}
  void CleanTempFolder(const xmlDoc*, bool) override {}
  void DeleteTempFile(const std::string&) override {}
};

}  // namespace vornex::cleaning
