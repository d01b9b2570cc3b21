#pragma once
// The browser side of a process that runs without a desktop: no browser windows can be watched,
// so there is no shell-windows object, no window takes a settings notice, and no browser keeps
// cookies, a cache or a history.
//
// The browser adapter of a desktop session replaces this.
#include "platform/IBrowser.h"

namespace vornex::posix {

class HeadlessBrowsers : public platform::IBrowsers {
 public:
  std::shared_ptr<platform::IShellWindows> shellWindows() override { return nullptr; }
  bool notifySettingsChanged(platform::WindowHandle, int) override { return false; }
  platform::IInternet& internet() override { return none_; }

 private:
  class NoStores : public platform::IInternet {
   public:
    std::vector<platform::CacheEntry> cacheEntries(const std::string&) override { return {}; }
    bool deleteCacheEntry(const std::string&) override { return false; }
    bool clearCache() override { return false; }
    std::optional<std::string> getCookie(const std::string&, const std::string&) override { return std::nullopt; }
    bool setCookie(const std::string&, const std::string&, const std::string&) override { return false; }
    bool clearHistory() override { return false; }
  };
  NoStores none_;
};

}  // namespace vornex::posix
