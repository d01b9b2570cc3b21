/*
 * The notifier double keeps loaded, shown and counterRefresh as the calls set them, and tells each
 * call. Transcript lines for showing, closing and counter refresh appear only when that state
 * actually changes, so repeated calls stay quiet there.
 */
#include "doubles/Notifier.h"

namespace vornex::doubles {

void Notifier::RefreshNotifier() {
  ++refreshes;
  report.call("RefreshNotifier");
  report.show("notifier", refreshText);
}

void Notifier::IsVisisble(bool show) {
  report.call("IsVisisble " + yes(show));
  // Hiding goes through close, which also stops the counter refresh.
  if (!show) {
    close();
    return;
  }
  if (!shown) report.show("notifier", "shown");
  loaded = shown = true;
}

void Notifier::CloseNotifier() {
  report.call("CloseNotifier");
  close();
}

void Notifier::close() {
  // Closing a notifier that is not shown tells nothing and leaves counterRefresh as it is.
  if (!shown) return;
  report.show("notifier", "closed");
  loaded = shown = counterRefresh = false;
}

void Notifier::BeginProgress(const std::string& message) {
  report.call("BeginProgress " + message);
  // An empty message falls back to the cleaning text, so StatusText is never empty after
  // BeginProgress.
  status = message.empty() ? "Cleaning Internet activity from system..." : message;
  report.show("notifier", "progress " + quoted(status));
  loaded = shown = counterRefresh = true;
}

void Notifier::EndProgress(bool paused) {
  report.call("EndProgress " + yes(paused));
  // Ending progress leaves the notifier shown and loaded; only the counter refresh stops.
  counterRefresh = false;
  report.show("notifier", std::string("progress ended") + (paused ? ", paused" : ""));
}

void Notifier::SetPauseState(bool paused) {
  report.call("SetPauseState " + yes(paused));
  report.show("notifier", paused ? "paused" : "running");
}

void Notifier::ShowStatus(const std::string& text) {
  report.call("ShowStatus " + text);
  status = text;
  report.show("notifier", "status " + quoted(text));
}

void Notifier::SetCounterRefresh(bool running) {
  report.call(std::string("counter refresh ") + (running ? "on" : "off"));
  if (running != counterRefresh) report.show("notifier", std::string("counter refresh ") + (running ? "on" : "off"));
  counterRefresh = running;
}

}  // namespace vornex::doubles
