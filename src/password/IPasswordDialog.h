#pragma once
// What the shell asks of the password dialog: whether it is open or shown (a tray click then
// waits), bringing it to the front, and unloading it at shut-down.
namespace vornex::password {

class IPasswordDialog {
 public:
  virtual ~IPasswordDialog() = default;
  virtual bool IsLoaded() const = 0;
  virtual bool IsShown() const = 0;
  virtual void BringToFront() = 0;
  virtual void Unload() = 0;
};

// Where no password component is present: no dialog ever opens.
class NullPasswordDialog : public IPasswordDialog {
 public:
  bool IsLoaded() const override { return false; }
  bool IsShown() const override { return false; }
  void BringToFront() override {}
  void Unload() override {}
};

}  // namespace vornex::password
