#pragma once
// The double of the browser-side password dialog and its factory: a dialog is shown, focused and
// unloaded as its handler asks, telling each step (source "login"), and answered when the test or
// the script calls answer. onAnswer runs before the handler hears the answer (a scenario counts an
// OK as a login at that moment).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doubles/Report.h"
#include "password/ILoginDialog.h"

namespace vornex::doubles {

class LoginDialogs;

class LoginDialog : public password::ILoginDialog {
 public:
  LoginDialog(LoginDialogs& owner, std::function<void(bool)> closedDown);
  ~LoginDialog() override;
  void Show() override;
  void Focus() override;
  void Unload() override;
  // The user answers: OK after a right password, or Cancel.
  void answer(bool ok);
  bool shown = false;

 private:
  LoginDialogs& owner_;
  std::function<void(bool)> closedDown_;
};

class LoginDialogs : public password::ILoginDialogFactory {
 public:
  explicit LoginDialogs(Report r = {}) : report(std::move(r)) {}
  std::unique_ptr<password::ILoginDialog> Create(std::function<void(bool)> closedDown) override;

  Report report;
  std::function<void(bool ok)> onAnswer;
  // Every dialog made, in order (a dialog's entry outlives it: read only those still held).
  std::vector<LoginDialog*> made;
  // The dialog shown now; null when none is.
  LoginDialog* current = nullptr;
};

}  // namespace vornex::doubles
