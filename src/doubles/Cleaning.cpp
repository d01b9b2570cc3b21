/*
 * Each cleaning call writes one call-log entry and one transcript line under the source
 * "cleaning", then runs the test's hook for that call. The runs that can pause ask the pause hook
 * with the text a resumed run would show.
 */
#include "doubles/Cleaning.h"

namespace vornex::doubles {
namespace {

std::string which(const xmlDoc* settings) { return settings ? "the page's settings" : "options"; }

}  // namespace

void Cleaning::CleanCookies(bool quiet) {
  report.call("CleanCookies " + yes(quiet));
  report.show("cleaning", "CleanCookies(" + yes(quiet) + ")");
  if (onCleanCookies) onCleanCookies();
  // Here pause is asked after onCleanCookies has run and its answer is ignored, so this run always
  // goes through.
  if (pause) pause("Cleaning cookies...");
}

void Cleaning::deletehist() {
  report.call("deletehist");
  report.show("cleaning", "deletehist()");
  if (onDeletehist) onDeletehist();
}

void Cleaning::CleanCheckedOptions(const xmlDoc* settings) {
  report.call(std::string("CleanCheckedOptions ") + (settings ? "doc" : "options"));
  report.show("cleaning", "CleanCheckedOptions(" + which(settings) + ")");
  if (onCleanCheckedOptions) onCleanCheckedOptions();
  if (pause) pause("Cleaning Internet activity from system...");
}

void Cleaning::CleanTempFolder(const xmlDoc* settings, bool noActivityPause) {
  report.call(std::string("CleanTempFolder ") + (settings ? "doc " : "options ") + yes(noActivityPause));
  report.show("cleaning", "CleanTempFolder(" + which(settings) + ", " + yes(noActivityPause) + ")");
  // A true answer returns before onTempFolder, so that hook hears only runs that did not pause;
  // with no pause hook the run goes on.
  if (pause && pause("Cleaning Temp Folder, please wait...")) return;
  if (onTempFolder) onTempFolder();
}

void Cleaning::DeleteTempFile(const std::string& name) {
  report.call("DeleteTempFile " + name);
  report.show("cleaning", "DeleteTempFile(" + quoted(name) + ")");
}

}  // namespace vornex::doubles
