#pragma once
// What the shell and the settings application ask of the password dialog: asking for the password
// before a protected command, whether it is open or shown (a tray click then waits), bringing it to
// the front, and unloading it at shut-down.
#include <string>

namespace vornex::password {

class IPasswordDialog {
 public:
  virtual ~IPasswordDialog() = default;
  // Shows the dialog modally with menu as the reason ("access Exit", ...) and unloads it after; true
  // only after the user's password was verified.
  virtual bool ShowModal(const std::string& menu) = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool IsShown() const = 0;
  virtual void BringToFront() = 0;
  virtual void Unload() = 0;
};

// Where no password component is present: no dialog ever opens, and with nothing that could
// verify a password none is ever taken as given.
class NullPasswordDialog : public IPasswordDialog {
 public:
  bool ShowModal(const std::string&) override { return false; }
  bool IsLoaded() const override { return false; }
  bool IsShown() const override { return false; }
  void BringToFront() override {}
  void Unload() override {}
};

}  // namespace vornex::password
