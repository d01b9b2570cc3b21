/*
 * Resolves a reference against a base address: the base is split into scheme, authority, path,
 * query and fragment, the reference's path is joined to the base's folder, and "." and ".."
 * segments are removed. hostOfUrl takes the host out of the authority, and percentDecode turns %XX
 * sequences into bytes. schemeLength is the shared test for whether a text starts with a scheme.
 */
#include "platform/dom/Url.h"

#include <cctype>
#include <vector>

#include "common/Text.h"

namespace vornex::dom {
namespace {

// Length of the scheme (without ':'), or 0 when the text does not start with one.
std::size_t schemeLength(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
    ++i;
  // "http:x" gives 4 and "C:\x" gives 0. A scheme must start with a letter and end at ':'.
  if (i == 0 || i >= s.size() || s[i] != ':' || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  // A one-letter "scheme" is a drive letter, not a scheme.
  return i > 1 ? i : 0;
}

std::string normalisePath(std::string_view path) {
  std::vector<std::string> out;
  auto parts = text::split(path, "/");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& p = parts[i];
    bool last = i + 1 == parts.size();
    if (p == ".") {
      if (last) out.emplace_back();
    } else if (p == "..") {
      // Keeping the first element, the empty part before a leading "/", stops ".." from climbing
      // above the root: "/a/../../b" becomes "/b". A final "." or ".." leaves an empty last part,
      // so "/a/b/.." becomes "/a/".
      if (out.size() > 1) out.pop_back();
      if (last) out.emplace_back();
    } else {
      out.push_back(p);
    }
  }
  return text::join(out, "/");
}

}  // namespace

std::string resolveUrl(std::string_view base, std::string_view ref) {
  std::string r = text::trim(ref);
  if (schemeLength(r) > 0) return r;
  std::size_t bs = schemeLength(base);
  if (bs == 0) return r;
  std::string_view scheme = base.substr(0, bs);
  std::string_view rest = base.substr(bs + 1);
  if (rest.substr(0, 2) != "//") return r;  // about:blank, javascript: and the like hold no links
  // "//h/x" keeps the base's scheme.
  if (r.substr(0, 2) == "//") return std::string(scheme) + ":" + r;
  // The search starts at 2 to skip the "//".
  std::size_t pathStart = rest.find_first_of("/?#", 2);
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
  std::string prefix = std::string(scheme) + ":" + std::string(authority);
  // The base path without its query and fragment.
  std::size_t qf = path.find_first_of("?#");
  std::string_view basePath = path.substr(0, qf);
  if (basePath.empty() || basePath[0] != '/') basePath = "/";
  // An empty reference names the base itself without its fragment.
  if (r.empty()) return std::string(base.substr(0, base.find('#')));
  // Only the fragment changes; the base path and query stay.
  if (r[0] == '#') return prefix + std::string(path.substr(0, path.find('#'))) + r;
  // The base's query is replaced along with its fragment.
  if (r[0] == '?') return prefix + std::string(basePath) + r;
  // Split off the reference's own query and fragment; only its path is normalised.
  std::size_t rq = r.find_first_of("?#");
  std::string rPath = r.substr(0, rq);
  std::string rTail = rq == std::string::npos ? std::string() : r.substr(rq);
  std::string merged;
  if (!rPath.empty() && rPath[0] == '/') {
    merged = rPath;
  } else {
    // This is the base path up to and including its last '/': "/d/p.html" gives "/d/".
    std::string dir(basePath.substr(0, basePath.rfind('/') + 1));
    merged = dir + rPath;
  }
  return prefix + normalisePath(merged) + rTail;
}

std::string hostOfUrl(std::string_view url) {
  std::size_t bs = schemeLength(url);
  if (bs == 0) return {};
  std::string_view rest = url.substr(bs + 1);
  if (rest.substr(0, 2) != "//") return {};
  rest.remove_prefix(2);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed address keeps its brackets, so the colons inside it are not taken for a port.
  if (!rest.empty() && rest[0] == '[') return text::toLower(rest.substr(0, rest.find(']') + 1));
  return text::toLower(rest.substr(0, rest.find(':')));
}

std::string percentDecode(std::string_view url) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    // A '%' without two hex digits after it is copied as it is. "a%2Fb" decodes to "a/b".
    if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2])));
      i += 2;
    } else {
      out.push_back(url[i]);
    }
  }
  return out;
}

}  // namespace vornex::dom
