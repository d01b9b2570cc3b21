#pragma once
// The double of the cleaning (and so of the trace cleaning): it tells every call; a run can be
// made to pause as if the user had become active, and hooks let a test or the scenario runner act
// while a call runs.
#include <functional>
#include <string>

#include "cleaning/ICleaning.h"
#include "doubles/Report.h"

namespace vornex::doubles {

class Cleaning : public cleaning::ICleaning {
 public:
  explicit Cleaning(Report r) : report(std::move(r)) {}
  void CleanCookies(bool quiet) override;
  void deletehist() override;
  void CleanCheckedOptions(const xmlDoc* settings) override;
  void CleanTempFolder(const xmlDoc* settings, bool noActivityPause) override;
  void DeleteTempFile(const std::string& name) override;

  Report report;
  // Asked at the start of every run with the text a resumed run shows; true: the run pauses there.
  std::function<bool(const std::string& resumeText)> pause;
  // A temp-folder run that did not pause.
  std::function<void()> onTempFolder;
  std::function<void()> onCleanCookies, onCleanCheckedOptions, onDeletehist;
};

}  // namespace vornex::doubles
