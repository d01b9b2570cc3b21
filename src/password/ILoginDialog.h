#pragma once
// The password dialog as a browser window's handler uses it: not modal, given the reason and the
// held address, shown, and answered later through its closed-down callback (true after a
// successful login). The handler unloads it when the answer has come or when the handler ends.
#include <functional>
#include <memory>
#include <string>

namespace vornex::password {

class ILoginDialog {
 public:
  virtual ~ILoginDialog() = default;
  // The reason shown ("continue exploring...", "access filtered content.", ...) and the address
  // of the held page.
  std::string m_sMenu;
  std::string m_vURL;
  virtual void Show() = 0;
  virtual void Focus() = 0;
  virtual void Unload() = 0;
};

class ILoginDialogFactory {
 public:
  virtual ~ILoginDialogFactory() = default;
  // closedDown runs once when the dialog closes; null where no dialog can be made.
  virtual std::unique_ptr<ILoginDialog> Create(std::function<void(bool ok)> closedDown) = 0;
};

class NoLoginDialogFactory : public ILoginDialogFactory {
 public:
  std::unique_ptr<ILoginDialog> Create(std::function<void(bool)>) override { return nullptr; }
};

}  // namespace vornex::password
