/*
 * Takes addresses apart as plain text: HostOf, SiteOf and ParentDomain cut a host down step by
 * step, and StripScheme drops the scheme of web links. resolveAddress splits the base into scheme,
 * authority, path and query, then joins the reference onto those parts, with RemoveDotSegments
 * folding "." and ".." out of the joined path.
 */
#include "browser/basAddress.h"

#include <algorithm>
#include <cctype>
#include <vector>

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
  // An empty host has no digits and no dots, so it comes back empty.
  if (allDigits(withoutChars(h, ".")) || std::count(h.begin(), h.end(), '.') < 2) return h;
  auto last = h.rfind('.');
  // Two dots or more are known to be present here, so both rfind calls find one: "a.b.c.d" gives
  // "c.d".
  auto second = h.rfind('.', last - 1);
  return h.substr(second + 1);
}

namespace {

// "a/./b/../c" -> "a/c", keeping a leading and a trailing "/".
std::string RemoveDotSegments(const std::string& path) {
  std::vector<std::string> out;
  auto parts = text::split(path, "/");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& seg = parts[i];
    bool last = i + 1 == parts.size();
    if (seg == ".") {
      // A final "." or ".." names a folder, so the result keeps a trailing "/".
      if (last) out.push_back("");
    } else if (seg == "..") {
      // The first, empty segment that a leading "/" leaves is never popped, so ".." cannot climb
      // above the root: "/../x" gives "/x".
      if (out.size() > 1) out.pop_back();
      if (last) out.push_back("");
    } else {
      out.push_back(seg);
    }
  }
  return text::join(out, "/");
}

bool HasScheme(std::string_view ref) {
  auto colon = ref.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(ref[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = ref[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::string resolveAddress(std::string_view baseIn, std::string_view refIn) {
  std::string ref = text::trim(refIn);
  std::string base = text::trim(baseIn);
  // A reference with its own scheme, or a base without one to borrow from, comes back only
  // trimmed.
  if (HasScheme(ref) || !HasScheme(base)) return ref;
  // The base in its parts: scheme, authority, path, and what follows the path.
  std::size_t colon = base.find(':');
  std::string scheme = base.substr(0, colon);
  std::string rest = base.substr(colon + 1);
  std::string authority;
  if (text::startsWith(rest, "//")) {
    std::size_t end = rest.find_first_of("/?#", 2);
    authority = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
  }
  std::size_t tail = rest.find_first_of("?#");
  std::string path = rest.substr(0, tail);
  std::string query = tail == std::string::npos ? std::string() : rest.substr(tail);
  // The base's fragment never carries over; only its query can.
  if (auto hash = query.find('#'); hash != std::string::npos) query = query.substr(0, hash);
  std::string origin = scheme + ":" + authority;

  if (text::startsWith(ref, "//")) return scheme + ":" + ref;
  if (ref.empty()) return origin + path + query;
  // "#f" keeps the base's path and query and gives them the new fragment.
  if (ref[0] == '#') return origin + path + query + ref;
  if (ref[0] == '?') return origin + path + ref;
  std::size_t refTail = ref.find_first_of("?#");
  std::string refPath = ref.substr(0, refTail);
  std::string refRest = refTail == std::string::npos ? std::string() : ref.substr(refTail);
  if (ref[0] == '/') return origin + RemoveDotSegments(refPath) + refRest;
  std::string folder = path.empty() ? std::string("/") : path.substr(0, path.rfind('/') + 1);
  if (folder.empty()) folder = "/";
  return origin + RemoveDotSegments(folder + refPath) + refRest;
}

}  // namespace vornex::browser
