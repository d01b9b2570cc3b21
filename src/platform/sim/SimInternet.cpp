/*
 * Keeps an in-memory cache for the simulated web. Loaded pages add a file entry and a per-user
 * history entry, and cookies live in a jar kept per user. Listings merge all three kinds, and
 * cookie times are UTC seconds taken from the virtual clock.
 */
#include "platform/sim/SimInternet.h"

#include <algorithm>

#include "common/Text.h"

namespace vornex::sim {

SimInternet::SimInternet(const platform::IClock& clock, std::function<std::string()> user)
    : clock_(clock), user_(std::move(user)) {}

std::int64_t SimInternet::nowUtc() const {
  // The bias in minutes is added as seconds: a bias of 60 adds 3600 to the local time.
  return clock_.now().wholeSeconds() + static_cast<std::int64_t>(clock_.timeZoneBiasMinutes()) * 60;
}

// Lowercased, and empty when no user function was given.
std::string SimInternet::user() const { return text::toLower(user_ ? user_() : std::string()); }

std::vector<platform::CacheEntry> SimInternet::cacheEntries(const std::string& pattern) {
  std::vector<platform::CacheEntry> all = files_;
  for (auto& e : jar_.entries(user(), nowUtc())) all.push_back(e);
  all.insert(all.end(), history_.begin(), history_.end());
  // Prefix match ignoring case, so an empty pattern keeps everything; the order is files, then
  // cookies, then history.
  std::erase_if(all, [&](const platform::CacheEntry& e) { return !text::istartsWith(e.sourceUrlName, pattern); });
  return all;
}

bool SimInternet::deleteCacheEntry(const std::string& name) {
  // Names match ignoring case. Files are tried first, then history, then the user's cookies, and
  // every match in the first list that has any is erased.
  auto byName = [&](const platform::CacheEntry& e) { return text::iequals(e.sourceUrlName, name); };
  if (std::erase_if(files_, byName) > 0) return true;
  if (std::erase_if(history_, byName) > 0) return true;
  return jar_.eraseEntry(user(), name);
}

// Only the file entries go; history and cookies stay.
bool SimInternet::clearCache() {
  files_.clear();
  return true;
}

std::optional<std::string> SimInternet::getCookie(const std::string& url, const std::string& name) {
  return jar_.cookieText(url, name, nowUtc());
}

bool SimInternet::setCookie(const std::string& url, const std::string& name, const std::string& data) {
  auto c = dom::parseSetCookie(url, name, data, nowUtc());
  if (!c) return false;
  jar_.set(*c, nowUtc());
  return true;
}

bool SimInternet::clearHistory() {
  history_.clear();
  return true;
}

void SimInternet::pageLoaded(const std::string& url) {
  // Only urls starting with http in any case are recorded.
  if (!text::istartsWith(url, "http")) return;
  auto same = [&](const platform::CacheEntry& e) { return e.sourceUrlName == url; };
  // One file entry per distinct url, matched exactly, numbered page1.htm, page2.htm and so on.
  if (std::none_of(files_.begin(), files_.end(), same))
    files_.push_back(
        {url, "Temporary Internet Files/page" + std::to_string(++nextFile_) + ".htm", platform::kNormalCacheEntry, 0});
  std::string visit = "Visited: " + user() + "@" + url;
  auto seen = [&](const platform::CacheEntry& e) { return e.sourceUrlName == visit; };
  // History is keyed by user and url, so each user records a url once.
  if (std::none_of(history_.begin(), history_.end(), seen))
    history_.push_back({visit, {}, platform::kNormalCacheEntry | platform::kUrlHistoryCacheEntry, 0});
}

}  // namespace vornex::sim
