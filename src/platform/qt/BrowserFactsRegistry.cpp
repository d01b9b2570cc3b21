#include "platform/qt/BrowserFactsRegistry.h"

#include <strings.h>
#include <algorithm>

namespace vornex::qt {

using platform::RegRoot;

// Key names compare without regard to case, as the store's own do.
bool BrowserFactsRegistry::isBrowserKey(RegRoot root, const std::string& subKey) const {
  std::string k = subKey;
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return root == RegRoot::LocalMachine && ::strcasecmp(k.c_str(), kBrowserKey) == 0;
}

const std::string& BrowserFactsRegistry::version() const {
  if (!known_) known_ = version_ ? version_() : std::string();
  return *known_;
}

bool BrowserFactsRegistry::keyExists(RegRoot root, const std::string& subKey) const {
  if (store_.keyExists(root, subKey)) return true;
  return isBrowserKey(root, subKey) && !version().empty();
}

std::optional<platform::RegValue> BrowserFactsRegistry::readValue(RegRoot root, const std::string& subKey,
                                                                  const std::string& name) const {
  auto stored = store_.readValue(root, subKey, name);
  if (stored || !isBrowserKey(root, subKey) || ::strcasecmp(name.c_str(), kVersionName) != 0) return stored;
  if (version().empty()) return stored;
  return platform::RegValue{platform::RegType::String, version(), 0};
}

std::vector<std::string> BrowserFactsRegistry::valueNames(RegRoot root, const std::string& subKey) const {
  auto names = store_.valueNames(root, subKey);
  if (!isBrowserKey(root, subKey) || version().empty()) return names;
  bool listed = std::any_of(names.begin(), names.end(),
                            [](const std::string& n) { return ::strcasecmp(n.c_str(), kVersionName) == 0; });
  if (!listed) names.push_back(kVersionName);
  return names;
}

}  // namespace vornex::qt
