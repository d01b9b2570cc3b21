#pragma once
// The double of the password dialog: open and shown as a test sets them, telling every call.
#include "doubles/Report.h"
#include "password/IPasswordDialog.h"

namespace vornex::doubles {

class PasswordDialog : public password::IPasswordDialog {
 public:
  explicit PasswordDialog(Report r) : report(std::move(r)) {}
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
};

}  // namespace vornex::doubles
