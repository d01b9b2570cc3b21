#pragma once
// The simulated browser's stores: its cookies, a cache entry with a file for every page it
// downloaded, and a history entry for every page it showed. Times come from the desktop's clock.
#include <functional>
#include <string>
#include <vector>

#include "platform/IClock.h"
#include "platform/IInternet.h"
#include "platform/dom/CookieJar.h"

namespace vornex::sim {

class SimInternet : public platform::IInternet {
 public:
  // user: the login name the cookie entries carry, read when they are listed.
  SimInternet(const platform::IClock& clock, std::function<std::string()> user);

  std::vector<platform::CacheEntry> cacheEntries(const std::string& pattern) override;
  bool deleteCacheEntry(const std::string& sourceUrlName) override;
  bool clearCache() override;
  std::optional<std::string> getCookie(const std::string& url, const std::string& name) override;
  bool setCookie(const std::string& url, const std::string& name, const std::string& data) override;
  bool clearHistory() override;

  // A page was downloaded (its cache entry) and shown (its history entry).
  void pageLoaded(const std::string& url);
  const dom::CookieJar& cookies() const { return jar_; }
  std::int64_t nowUtc() const;

 private:
  std::string user() const;
  const platform::IClock& clock_;
  std::function<std::string()> user_;
  dom::CookieJar jar_;
  std::vector<platform::CacheEntry> files_;
  std::vector<platform::CacheEntry> history_;
  int nextFile_ = 0;
};

}  // namespace vornex::sim
