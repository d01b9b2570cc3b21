/*
 * The factory records each dialog it creates and which one is shown now. A dialog makes itself
 * current when shown and clears that when unloaded or destroyed. answer passes the user's choice
 * first to onAnswer and then to the closedDown callback the handler gave at creation.
 */
#include "doubles/LoginDialogs.h"

namespace vornex::doubles {

std::unique_ptr<password::ILoginDialog> LoginDialogs::Create(std::function<void(bool)> closedDown) {
  auto d = std::make_unique<LoginDialog>(*this, std::move(closedDown));
  made.push_back(d.get());
  report.call("login create");
  return d;
}

LoginDialog::LoginDialog(LoginDialogs& owner, std::function<void(bool)> closedDown)
    : owner_(owner), closedDown_(std::move(closedDown)) {}

LoginDialog::~LoginDialog() {
  // Current is cleared only when it is this dialog, so destroying an older dialog leaves a newer
  // shown one in place.
  if (owner_.current == this) owner_.current = nullptr;
}

void LoginDialog::Show() {
  shown = true;
  owner_.current = this;
  owner_.report.call("login show " + m_sMenu);
  owner_.report.show("login", "shown, reason " + quoted(m_sMenu) + ", address " + quoted(m_vURL));
}

void LoginDialog::Focus() {
  owner_.report.call("login focus");
  owner_.report.show("login", "focused");
}

void LoginDialog::Unload() {
  // Unloading a dialog that was never shown, or is already unloaded, tells nothing and leaves
  // current alone.
  if (!shown) return;
  shown = false;
  if (owner_.current == this) owner_.current = nullptr;
  owner_.report.call("login unload");
  owner_.report.show("login", "unloaded");
}

void LoginDialog::answer(bool ok) {
  owner_.report.call(std::string("login answer ") + (ok ? "ok" : "cancel"));
  owner_.report.show("login", ok ? "answered OK" : "cancelled");
  if (owner_.onAnswer) owner_.onAnswer(ok);
  // The handler may drop this dialog while it hears the answer.
  auto closedDown = closedDown_;
  // The local copy keeps the callback alive even if the dialog is destroyed inside it.
  if (closedDown) closedDown(ok);
}

}  // namespace vornex::doubles
