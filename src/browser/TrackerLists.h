#pragma once
// The tracker's lists as text, shared with the handlers: a handler that quits queues its key in
// the pending-close list, and reads the active list to know whether it is the last window.
#include <memory>
#include <string>
#include <vector>

namespace vornex::browser {

class clsIEBrowser;

struct TrackerLists {
  // key + "," for every handler added, in order of adding ("1234,5678,").
  std::string keyList;
  // The tracked windows that are not file-manager windows: ";1234;5678;", or empty.
  std::string activeBrowsers;
  // key + "," of every window that announced OnQuit; taken up by the next WindowRevoked.
  std::string pendingClose;
  // The last active window went: the next WindowRevoked runs the end-of-browsing clean-up.
  bool allClosedMark = false;
  // Windows whose navigation is held for the password while another window's password dialog is
  // open; the first still waiting asks when that dialog closes.
  std::vector<std::weak_ptr<clsIEBrowser>> waitingForPassword;
};

}  // namespace vornex::browser
