/*
 * Reads Set-Cookie text into Cookie values, decides which stored cookies a request to an address
 * carries, and keeps them in a CookieJar that also lists itself as cache entries. parseSetCookie
 * starts from the address's host and folder, lets the attributes override them, and resolves
 * expiry with parseCookieDate and nowUtc. cookieMatches combines the host, secure and path checks,
 * and cookieText applies it to each stored cookie. cookieText and entries first drop expired
 * cookies, which is why cookies_ is mutable and these const methods change it. An expiry of 0 is
 * never dropped.
 */
#include "platform/dom/CookieJar.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "common/Text.h"
#include "platform/dom/Url.h"

namespace vornex::dom {
namespace {

bool isIpAddress(const std::string& host) {
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// The path of an address ("/" when none), without query or fragment.
std::string pathOf(const std::string& url) {
  auto s = url.find("//");
  if (s == std::string::npos) return "/";
  auto p = url.find('/', s + 2);
  if (p == std::string::npos) return "/";
  auto e = url.find_first_of("?#", p);
  return url.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// The folder a cookie without a path attribute belongs to: the address's path up to its last "/".
std::string defaultPath(const std::string& url) {
  std::string p = pathOf(url);
  auto slash = p.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return p.substr(0, slash);
}

bool domainMatches(const std::string& host, const std::string& domain, bool hostOnly) {
  if (host == domain) return true;
  if (hostOnly || isIpAddress(host)) return false;
  return host.size() > domain.size() && text::endsWith(host, domain) && host[host.size() - domain.size() - 1] == '.';
}

// The request path must equal the cookie path or extend it at a "/" boundary. Cookie "/a" matches
// "/a/b" but not "/ab", and cookie "/a/" matches "/a/b" through its trailing slash. Indexing at
// cookiePath.size() stays in range because the request path starts with the cookie path and
// differs from it, so it is longer.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (!text::startsWith(requestPath, cookiePath)) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// Only the first three letters count, ignoring case, so "January" and "JAN" both give 1. Anything
// else gives 0, which callers read as no month.
int monthOf(std::string_view word) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string w = text::toLower(word.substr(0, 3));
  for (int i = 0; i < 12; ++i)
    if (w == kMonths[i]) return i + 1;
  return 0;
}

}  // namespace

// Splits at blanks, tabs, "-", "," and "/", and take() sorts each token. "Sat, 01-Jan-2000
// 00:00:00 GMT" yields day 1 from "01", month 1 from "Jan", year 2000 and the time; "Sat" and
// "GMT" set nothing. The hour starts at -1, so a text without a time is rejected.
std::optional<std::int64_t> parseCookieDate(const std::string& text) {
  // Tokens of letters or digits; the time is the one with colons.
  int day = -1, month = 0, year = -1, h = -1, m = 0, s = 0;
  std::string tok;
  auto take = [&]() {
    if (tok.empty()) return;
    if (tok.find(':') != std::string::npos) {
      auto parts = text::split(tok, ":");
      if (parts.size() >= 2) {
        h = std::atoi(parts[0].c_str());
        m = std::atoi(parts[1].c_str());
        s = parts.size() > 2 ? std::atoi(parts[2].c_str()) : 0;
      }
    } else if (std::isdigit(static_cast<unsigned char>(tok[0]))) {
      int v = std::atoi(tok.c_str());
      // The first number of at most two digits is the day, and the next number is the year. A
      // two-digit year maps 70–99 to 1970–1999 and 0–69 to 2000–2069, so "99" gives 1999 and "05"
      // gives 2005. Later numbers are ignored.
      if (day < 0 && tok.size() <= 2) day = v;
      else if (year < 0) year = tok.size() <= 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
    } else if (!month) {
      // A month is looked for only while none has been found, so a weekday that matches no month
      // still leaves room for the month token after it.
      month = monthOf(tok);
    }
    tok.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '-' || c == ',' || c == '\t' || c == '/') take();
    else tok += c;
  }
  // The last token has no separator after it, so it is taken here.
  take();
  // Seconds up to 60 allow a leap second; years before 1601 are refused.
  if (day < 1 || day > 31 || !month || year < 1601 || h < 0 || h > 23 || m > 59 || s > 60) return std::nullopt;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // timegm reads the fields as UTC, where mktime would apply the local zone.
  return static_cast<std::int64_t>(timegm(&t));
}

std::optional<Cookie> parseSetCookie(const std::string& url, const std::string& name, const std::string& data,
                                     std::int64_t nowUtc) {
  // The host and folder of url are the defaults that the domain and path attributes may replace.
  // An address without a host gives no cookie.
  std::string host = hostOfUrl(url);
  if (host.empty()) return std::nullopt;
  auto parts = text::split(data, ";");
  Cookie c;
  c.domain = host;
  c.path = defaultPath(url);
  std::size_t first = 0;
  // With an empty name, the first part must be "name=value"; a part without "=" or with a blank
  // name gives no cookie. With a name given, the whole first part is that cookie's value.
  if (name.empty()) {
    std::string pair = text::trim(parts[0]);
    auto eq = pair.find('=');
    if (eq == std::string::npos || text::trim(pair.substr(0, eq)).empty()) return std::nullopt;
    c.name = text::trim(pair.substr(0, eq));
    c.value = text::trim(pair.substr(eq + 1));
  } else {
    c.name = text::trim(name);
    c.value = text::trim(parts[0]);
  }
  first = 1;
  std::optional<std::int64_t> maxAge;
  for (std::size_t i = first; i < parts.size(); ++i) {
    std::string a = text::trim(parts[i]);
    auto eq = a.find('=');
    // With no "=", eq is npos, so the whole attribute becomes its key with an empty value, as for
    // "secure". Keys compare ignoring case, and unknown ones are skipped.
    std::string key = text::toLower(text::trim(a.substr(0, eq)));
    std::string val = eq == std::string::npos ? std::string() : text::trim(a.substr(eq + 1));
    if (key == "expires") {
      // A date that does not parse leaves the expiry as it was.
      if (auto t = parseCookieDate(val)) c.expires = *t;
    } else if (key == "max-age") {
      // Max-Age is applied only after the loop, so it wins over Expires whatever their order.
      if (auto v = text::toInt32(val)) maxAge = *v;
    } else if (key == "path") {
      // A path not starting with "/" keeps the default folder.
      if (!val.empty() && val[0] == '/') c.path = val;
    } else if (key == "domain") {
      // "Domain=.X.com" becomes "x.com", and an empty domain is ignored. A domain the host is not
      // inside rejects the whole cookie, not just the attribute.
      std::string d = text::toLower(val);
      while (!d.empty() && d[0] == '.') d.erase(0, 1);
      if (d.empty()) continue;
      if (!domainMatches(host, d, false)) return std::nullopt;
      c.domain = d;
      c.hostOnly = false;
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.httpOnly = true;
    }
  }
  // An expiry of 0 would read as "ends with the session": a cookie meant to be gone already
  // gets the earliest moment instead.
  if (maxAge) c.expires = *maxAge <= 0 ? 1 : nowUtc + *maxAge;
  // Dates before 1970 come out negative; they are set to 1, the same earliest moment max-age gives
  // an already expired cookie.
  if (c.expires < 0) c.expires = 1;
  return c;
}

// Checks the host first, then allows Secure cookies only for addresses starting with "https:" in
// any case, then matches the address's path without its query.
bool cookieMatches(const Cookie& c, const std::string& url) {
  std::string host = hostOfUrl(url);
  if (host.empty() || !domainMatches(host, c.domain, c.hostOnly)) return false;
  if (c.secure && !text::istartsWith(url, "https:")) return false;
  return pathMatches(pathOf(url), c.path);
}

std::string cookieEntryName(const std::string& user, const std::string& domain, const std::string& path) {
  return "Cookie:" + user + "@" + domain + path;
}

void CookieJar::dropExpired(std::int64_t nowUtc) const {
  std::erase_if(cookies_, [&](const Cookie& c) { return c.expires != 0 && c.expires <= nowUtc; });
}

void CookieJar::set(const Cookie& c, std::int64_t nowUtc) {
  // A cookie's identity is its name, domain and path; hostOnly, the flags and the expiry are
  // replaced along with the value.
  auto same = [&](const Cookie& o) { return o.name == c.name && o.domain == c.domain && o.path == c.path; };
  auto it = std::find_if(cookies_.begin(), cookies_.end(), same);
  // An expired cookie with no stored match stores nothing.
  bool expired = c.expires != 0 && c.expires <= nowUtc;
  if (it != cookies_.end()) {
    if (expired) cookies_.erase(it);
    else *it = c;
  } else if (!expired) {
    cookies_.push_back(c);
  }
}

std::optional<std::string> CookieJar::cookieText(const std::string& url, const std::string& name,
                                                 std::int64_t nowUtc) const {
  dropExpired(nowUtc);
  // Longer paths first, as browsers send them; otherwise in the order they were made.
  std::vector<const Cookie*> hits;
  for (const auto& c : cookies_)
    if (cookieMatches(c, url) && (name.empty() || c.name == name)) hits.push_back(&c);
  if (hits.empty()) return std::nullopt;
  // stable_sort keeps creation order among equal path lengths, so a cookie for "/a/b" comes before
  // one for "/". A named look-up returns the first after sorting, the one with the longest path.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  if (!name.empty()) return hits.front()->value;
  std::string out;
  for (const auto* c : hits) {
    if (!out.empty()) out += "; ";
    out += c->name + "=" + c->value;
  }
  return out;
}

std::vector<platform::CacheEntry> CookieJar::entries(const std::string& user, std::int64_t nowUtc) const {
  dropExpired(nowUtc);
  std::vector<platform::CacheEntry> out;
  for (const auto& c : cookies_) {
    std::string n = cookieEntryName(user, c.domain, c.path);
    auto it = std::find_if(out.begin(), out.end(), [&](const platform::CacheEntry& e) { return e.sourceUrlName == n; });
    if (it == out.end()) {
      // The first cookie of a host and path creates the entry with its own expiry.
      out.push_back({n, {}, platform::kNormalCacheEntry | platform::kCookieCacheEntry, c.expires});
    } else if (it->expireTime != 0) {
      it->expireTime = c.expires == 0 ? 0 : std::max(it->expireTime, c.expires);
    }
  }
  return out;
}

bool CookieJar::eraseEntry(const std::string& user, const std::string& sourceUrlName) {
  // Compares names ignoring case and removes every cookie whose host and path produce the name;
  // erase_if returns how many were removed.
  auto n = std::erase_if(
      cookies_, [&](const Cookie& c) { return text::iequals(cookieEntryName(user, c.domain, c.path), sourceUrlName); });
  return n > 0;
}

}  // namespace vornex::dom
