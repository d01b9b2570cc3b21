#include "platform/sim/SimPages.h"

#include "common/Text.h"

namespace vornex::sim {

std::string SimPages::key(const std::string& urlIn) {
  std::string url = text::trim(urlIn);
  url = url.substr(0, url.find('#'));
  auto scheme = url.find("://");
  // Without a scheme, the address is only trimmed and cut at '#'; its case is kept.
  if (scheme == std::string::npos) return url;
  auto pathStart = url.find_first_of("/?", scheme + 3);
  // Only the scheme and host are lowered; the path keeps its case.
  std::string head = text::toLower(url.substr(0, pathStart));
  std::string rest = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  if (rest[0] == '?') rest = "/" + rest;
  return head + rest;
}

std::optional<std::string> SimPages::find(const std::string& url) const {
  auto it = pages_.find(key(url));
  if (it == pages_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vornex::sim
