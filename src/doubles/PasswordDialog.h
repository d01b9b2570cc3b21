#pragma once
// The double of the password dialog: open and shown as a test sets them, the modal question answered
// by modalAnswer, telling every call.
#include <string>

#include "doubles/Report.h"
#include "password/IPasswordDialog.h"

namespace vornex::doubles {

class PasswordDialog : public password::IPasswordDialog {
 public:
  explicit PasswordDialog(Report r) : report(std::move(r)) {}
  bool ShowModal(const std::string& menu) override {
    report.call("password ask " + menu);
    report.show("password", "asked to " + menu + ": " + (modalAnswer ? "given" : "refused"));
    return modalAnswer;
  }
  bool IsLoaded() const override { return loaded; }
  bool IsShown() const override { return shown; }
  void BringToFront() override {
    report.call("password to front");
    report.show("password", "brought to the front");
  }
  void Unload() override {
    report.call("password unload");
    if (loaded) report.show("password", "unloaded");
    loaded = shown = false;
  }
  Report report;
  bool loaded = false, shown = false;
  bool modalAnswer = false;
};

}  // namespace vornex::doubles
