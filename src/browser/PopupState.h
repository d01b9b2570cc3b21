#pragma once
// The pop-up state every window's handler shares with the others and with the tracker: what the
// last new-window request was and where it came from, when the user last did something, when a
// frame last finished loading, and the document of the window whose request is still being
// followed. One copy for the whole program, owned by the tracker and handed to every handler.
#include <string>

#include "common/DateTime.h"
#include "platform/IHtml.h"

namespace vornex::browser {

struct PopupState {
  // The last activity time is program-wide (the password lapse rules measure from it and the
  // shell sets it too), so this is the program state's own field, not a copy.
  explicit PopupState(DateTime& lastClickTime) : LastClickTime(lastClickTime) {}
  PopupState(const PopupState&) = delete;
  PopupState& operator=(const PopupState&) = delete;

  // Address of the window that made the last new-window request, or of the last window CAllow
  // examined.
  std::string LastOpenerURL;
  // The pop-up link of the last request, kept until that request's window has been examined;
  // cleared after a block.
  std::string LastPopupLink;
  // The last user activity: a click seen by a request or a navigation, a navigation that needed
  // no password, a login.
  DateTime& LastClickTime;
  // When a frame navigation last completed in a window that is not new; 10 s in the past after a
  // window quits or the tracker starts, so that those moments never count as recent.
  DateTime LastNavigateTime;
  // The last request went through because the quick-disable key was held, or was clicked and allowed.
  bool QuickDisabled = false;
  // The document of the window that made the last unclicked or automatic request.
  platform::DocumentPtr PopupOpenerDocument;
};

}  // namespace vornex::browser
