/*
 * Answers the shell-windows questions from the browsers service's window list, which is read again
 * on each call, and passes registered and revoked notices to every connected sink.
 */
#include "platform/cdp/CdpShellWindows.h"

#include "platform/cdp/CdpBrowsers.h"

namespace vornex::cdp {

long CdpShellWindows::count() const { return static_cast<long>(owner_.windows().size()); }

std::shared_ptr<platform::IWebBrowser> CdpShellWindows::item(long index) const {
  auto w = owner_.windows();
  // A negative or too large index answers null rather than failing.
  if (index < 0 || index >= static_cast<long>(w.size())) return nullptr;
  return w[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<platform::IWebBrowser>> CdpShellWindows::items() const {
  auto w = owner_.windows();
  return {w.begin(), w.end()};
}

void CdpShellWindows::fire(bool registered, long cookie) {
  events_.fire([&](platform::IShellWindowsEvents& s) {
    if (registered) s.WindowRegistered(cookie);
    else s.WindowRevoked(cookie);
  });
}

}  // namespace vornex::cdp
