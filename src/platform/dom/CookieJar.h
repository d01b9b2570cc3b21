#pragma once
// Cookies as a browser keeps them: the cookie text of a Set-Cookie header read into a cookie of
// a page's address, the cookies a request to an address carries, and a store of them that lists
// itself as the cache's cookie entries (one per host and path). The simulated browser keeps its
// cookies here; the real browser's adapter reads and writes cookie texts with the same rules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/IInternet.h"

namespace vornex::dom {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, without a leading "."
  std::string path = "/";
  bool hostOnly = true;  // no domain attribute: only the host itself gets it
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;  // seconds since 1970 UTC; 0: ends with the session
  friend bool operator==(const Cookie&, const Cookie&) = default;
};

// Reads a cookie text for url: "a=1; expires=...; path=/; domain=.x.com" (name empty), or the
// value with its attributes for the cookie name. nullopt when there is no cookie in it, or when
// url has no host or names a domain the host does not belong to. nowUtc resolves max-age.
std::optional<Cookie> parseSetCookie(const std::string& url, const std::string& name, const std::string& data,
                                     std::int64_t nowUtc);
// An expiry date as cookies write it ("Sat, 01-Jan-2000 00:00:00 GMT", also with blanks between
// day, month and year), in seconds since 1970 UTC; nullopt when it is not one.
std::optional<std::int64_t> parseCookieDate(const std::string& text);
// Whether a request to url carries the cookie.
bool cookieMatches(const Cookie& c, const std::string& url);
// The cache entry name of a host and path for a user: "Cookie:user@host/path".
std::string cookieEntryName(const std::string& user, const std::string& domain, const std::string& path);

class CookieJar {
 public:
  // Stores the cookie in place of one with the same name, domain and path; an expired one
  // deletes that cookie instead.
  void set(const Cookie& c, std::int64_t nowUtc);
  // The cookies of url as a request carries them ("a=1; b=2"), or the value of the one named;
  // nullopt when none.
  std::optional<std::string> cookieText(const std::string& url, const std::string& name, std::int64_t nowUtc) const;
  // One cookie entry per host and path, in the order of their first cookie.
  std::vector<platform::CacheEntry> entries(const std::string& user, std::int64_t nowUtc) const;
  // Deletes every cookie of the entry's host and path; false when it held none.
  bool eraseEntry(const std::string& user, const std::string& sourceUrlName);
  void clear() { cookies_.clear(); }
  const std::vector<Cookie>& cookies() const { return cookies_; }

 private:
  void dropExpired(std::int64_t nowUtc) const;
  mutable std::vector<Cookie> cookies_;
};

}  // namespace vornex::dom
