// Cookies as the browsers keep them: reading cookie texts, which requests carry a cookie, the
// cache's cookie entries, and the simulated browser's stores behind the platform contract.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "platform/dom/CookieJar.h"
#include "platform/sim/SimDesktop.h"

using namespace vornex;

namespace {

constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15

TEST(CookieJarTest, CookieTextsAreRead) {
  struct Case {
    const char* url;
    const char* name;
    const char* data;
    bool ok;
    const char* cookieName;
    const char* value;
    const char* domain;
    const char* path;
    bool hostOnly;
    std::int64_t expires;
  };
  const Case cases[] = {
      {"http://www.a.com/x/y.html", "", "id=7", true, "id", "7", "www.a.com", "/x", true, 0},
      {"http://www.a.com/", "", "id=7; path=/shop; domain=.a.com", true, "id", "7", "a.com", "/shop", false, 0},
      {"http://www.a.com/", "", "id=7; expires=Sat, 01-Jan-2000 00:00:00 GMT", true, "id", "7", "www.a.com", "/", true,
       946684800},
      {"http://www.a.com/", "", "id=7; expires=Sat, 01 Jan 2000 00:00:00 GMT", true, "id", "7", "www.a.com", "/", true,
       946684800},
      {"http://www.a.com/", "", "id=7; max-age=60", true, "id", "7", "www.a.com", "/", true, kNow + 60},
      {"http://www.a.com/", "lang", " en; path=/", true, "lang", "en", "www.a.com", "/", true, 0},
      // Another site's domain, no name, no host.
      {"http://www.a.com/", "", "id=7; domain=b.com", false, "", "", "", "", true, 0},
      {"http://www.a.com/", "", "novalue", false, "", "", "", "", true, 0},
      {"about:blank", "", "id=7", false, "", "", "", "", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.data);
    auto k = dom::parseSetCookie(c.url, c.name, c.data, kNow);
    ASSERT_EQ(k.has_value(), c.ok);
    if (!k) continue;
    EXPECT_EQ(k->name, c.cookieName);
    EXPECT_EQ(k->value, c.value);
    EXPECT_EQ(k->domain, c.domain);
    EXPECT_EQ(k->path, c.path);
    EXPECT_EQ(k->hostOnly, c.hostOnly);
    EXPECT_EQ(k->expires, c.expires);
  }
}

TEST(CookieJarTest, RequestsCarryTheCookiesOfTheirHostAndPath) {
  dom::CookieJar jar;
  auto set = [&](const char* url, const char* data) { jar.set(*dom::parseSetCookie(url, "", data, kNow), kNow); };
  set("http://www.a.com/", "site=1; domain=a.com");
  set("http://www.a.com/", "host=2");
  set("http://www.a.com/shop/", "cart=3; path=/shop");
  set("https://www.a.com/", "safe=4; secure");
  EXPECT_EQ(jar.cookieText("http://www.a.com/shop/list", "", kNow).value_or("-"), "cart=3; site=1; host=2");
  EXPECT_EQ(jar.cookieText("http://www.a.com/shopping", "", kNow).value_or("-"), "site=1; host=2");
  EXPECT_EQ(jar.cookieText("http://news.a.com/", "", kNow).value_or("-"), "site=1");
  EXPECT_EQ(jar.cookieText("https://www.a.com/", "safe", kNow).value_or("-"), "4");
  EXPECT_FALSE(jar.cookieText("http://nota.com/", "", kNow));
  // The same name, host and path replaces; an expired one deletes.
  set("http://www.a.com/", "host=5");
  EXPECT_EQ(jar.cookieText("http://www.a.com/", "host", kNow).value_or("-"), "5");
  set("http://www.a.com/", "host=x; expires=Sat, 01-Jan-2000 00:00:00 GMT");
  EXPECT_FALSE(jar.cookieText("http://www.a.com/", "host", kNow));
  // A cookie that expired since it was set is gone too.
  set("http://b.com/", "t=1; max-age=10");
  EXPECT_TRUE(jar.cookieText("http://b.com/", "", kNow + 5));
  EXPECT_FALSE(jar.cookieText("http://b.com/", "", kNow + 10));
}

TEST(CookieJarTest, TheSimulatedBrowserListsCookiesPagesAndHistoryAsCacheEntries) {
  sim::SimDesktop desk;
  auto& net = desk.browsers().internet();
  desk.browsers().pages().define("http://a.com/", "<body>a</body>");
  desk.browsers().open("http://a.com/");
  desk.loop().pumpPending();
  ASSERT_TRUE(net.setCookie("http://www.a.com/", "", "id=7; max-age=3600"));
  ASSERT_TRUE(net.setCookie("http://www.a.com/", "lang", "en"));
  ASSERT_TRUE(net.setCookie("http://b.com/x/", "", "k=1; path=/x"));

  std::string user = text::toLower(desk.system().loginName());
  auto cookies = net.cacheEntries("Cookie:" + user + "@");
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].sourceUrlName, "Cookie:" + user + "@www.a.com/");
  EXPECT_EQ(cookies[0].type, platform::kNormalCacheEntry | platform::kCookieCacheEntry);
  EXPECT_EQ(cookies[0].expireTime, 0);  // one of its cookies ends with the session
  EXPECT_EQ(cookies[1].sourceUrlName, "Cookie:" + user + "@b.com/x");
  auto all = net.cacheEntries("");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].sourceUrlName, "http://a.com/");
  EXPECT_FALSE(all[0].localFileName.empty());
  EXPECT_EQ(all[3].sourceUrlName, "Visited: " + user + "@http://a.com/");

  EXPECT_EQ(net.getCookie("http://www.a.com/", "").value_or("-"), "id=7; lang=en");
  EXPECT_TRUE(net.deleteCacheEntry(cookies[0].sourceUrlName));
  EXPECT_FALSE(net.getCookie("http://www.a.com/", ""));
  EXPECT_FALSE(net.deleteCacheEntry(cookies[0].sourceUrlName));
  EXPECT_TRUE(net.clearCache());
  EXPECT_TRUE(net.clearHistory());
  all = net.cacheEntries("");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sourceUrlName, "Cookie:" + user + "@b.com/x");
}

}  // namespace
