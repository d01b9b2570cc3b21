#pragma once
// The browser's stores that outlive its windows: its cookies, its cache of downloaded files and
// its history list, as the cookie engine and the cleaning read and change them.
//
// The cache is listed as entries named the way the browser of that era named them: a cookie
// entry per host and path ("Cookie:" + user + "@" + host + path, such as "Cookie:bob@example.com/"),
// and one entry per downloaded file under its address. Deleting a cookie entry deletes every
// cookie of that host and path.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornex::platform {

// Bits of a cache entry's type.
inline constexpr std::uint32_t kNormalCacheEntry = 0x00000001;
inline constexpr std::uint32_t kCookieCacheEntry = 0x00100000;
inline constexpr std::uint32_t kUrlHistoryCacheEntry = 0x00200000;

struct CacheEntry {
  std::string sourceUrlName;
  std::string localFileName;  // empty when the entry has no file
  std::uint32_t type = kNormalCacheEntry;
  // When the entry expires, in seconds since 1970-01-01 UTC; 0 when it never does (a cookie
  // entry expires with the last of its cookies; one that ends with the session reads 0).
  std::int64_t expireTime = 0;
  friend bool operator==(const CacheEntry&, const CacheEntry&) = default;
};

class IInternet {
 public:
  virtual ~IInternet() = default;

  // The cache entries whose source name begins with pattern (letter case ignored; every entry
  // when it is empty), a snapshot in a stable order.
  virtual std::vector<CacheEntry> cacheEntries(const std::string& pattern) = 0;
  // False when there is no such entry or it could not be deleted.
  virtual bool deleteCacheEntry(const std::string& sourceUrlName) = 0;
  // Every downloaded file of the cache; cookies and history stay. False when it failed.
  virtual bool clearCache() = 0;

  // The cookies a request to url would carry, as "name=value; name2=value2" (name given: that
  // cookie's value alone); nullopt when there is none.
  virtual std::optional<std::string> getCookie(const std::string& url, const std::string& name = {}) = 0;
  // Sets a cookie of url as a Set-Cookie header does. Without name, data is the whole header
  // text ("a=1; expires=Sat, 01-Jan-2000 00:00:00 GMT; path=/"); with name, data is the value and
  // its attributes ("1; path=/"). An expiry in the past deletes the cookie. False when the text
  // is not a cookie or the store refused it.
  virtual bool setCookie(const std::string& url, const std::string& name, const std::string& data) = 0;

  // Empties the browser's history list. False when the browser can't do it now.
  virtual bool clearHistory() = 0;
};

}  // namespace vornex::platform
