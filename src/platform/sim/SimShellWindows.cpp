/*
 * Presents the browsers' registered windows as a shell-window collection, asking the owner for a
 * fresh list on every call. Registered and revoked notices are forwarded to the subscribers.
 */
#include "platform/sim/SimShellWindows.h"

#include "platform/sim/SimBrowsers.h"

namespace vornex::sim {

long SimShellWindows::count() const { return static_cast<long>(owner_.registeredWindows().size()); }

std::shared_ptr<platform::IWebBrowser> SimShellWindows::item(long index) const {
  auto w = owner_.registeredWindows();
  // An index out of range, including a negative one, gives null.
  if (index < 0 || static_cast<std::size_t>(index) >= w.size()) return nullptr;
  return w[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<platform::IWebBrowser>> SimShellWindows::items() const {
  auto w = owner_.registeredWindows();
  return {w.begin(), w.end()};
}

void SimShellWindows::fire(bool registered, long cookie) {
  events_.fire([&](platform::IShellWindowsEvents& s) {
    if (registered) s.WindowRegistered(cookie);
    else s.WindowRevoked(cookie);
  });
}

}  // namespace vornex::sim
