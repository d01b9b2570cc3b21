#pragma once
// The double of the password dialog: open and shown as a test sets them, the modal question answered
// by the ask hook or else by modalAnswer, telling every call.
#include <functional>
#include <string>

#include "doubles/Report.h"
#include "password/IPasswordDialog.h"

namespace vornex::doubles {

class PasswordDialog : public password::IPasswordDialog {
 public:
  explicit PasswordDialog(Report r) : report(std::move(r)) {}
  bool ShowModal(const std::string& menu) override {
    report.call("password ask " + menu);
    bool given = ask ? ask(menu) : modalAnswer;
    report.show("password", "asked to " + menu + ", " + (given ? "given" : "refused"));
    return given;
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
  std::function<bool(const std::string& menu)> ask;
};

}  // namespace vornex::doubles
