#include "browser/basAddress.h"

#include <algorithm>

#include "common/Text.h"

namespace vornex::browser {
namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutChars(std::string_view s, std::string_view drop) {
  std::string r;
  for (char c : s)
    if (drop.find(c) == std::string_view::npos) r += c;
  return r;
}

}  // namespace

std::string HostOf(std::string_view address, bool keepFull) {
  std::string h(address);
  if (auto p = h.find("//"); p != std::string::npos) h = h.substr(p + 2);
  if (auto p = h.find('/'); p != std::string::npos) h = h.substr(0, p + 1);
  if (!keepFull) {
    std::string afterLastDot = h;
    if (auto p = h.rfind('.'); p != std::string::npos) afterLastDot = h.substr(p + 1);
    bool ipAddress = allDigits(withoutChars(afterLastDot, "./"));
    if (!ipAddress && std::count(h.begin(), h.end(), '.') >= 2) h = h.substr(h.find('.') + 1);
  }
  // A port is cut only after a host of at least five characters.
  if (auto p = h.find(':'); p != std::string::npos && p + 1 > 5) h = h.substr(0, p);
  return h;
}

std::string StripScheme(std::string_view address) {
  if (text::startsWith(address, "htt")) {
    if (auto p = address.find("://"); p != std::string_view::npos) return text::toLower(address.substr(p + 3));
  }
  return std::string(address);
}

std::string SiteOf(std::string_view address) {
  std::string h = HostOf(address, true);
  if (!h.empty() && h.back() == '/') h.pop_back();
  return h;
}

std::string ParentDomain(std::string_view host) {
  std::string h(host);
  if (allDigits(withoutChars(h, ".")) || std::count(h.begin(), h.end(), '.') < 2) return h;
  auto last = h.rfind('.');
  auto second = h.rfind('.', last - 1);
  return h.substr(second + 1);
}

}  // namespace vornex::browser
