#pragma once
// The pages the simulated web serves, keyed by address. A scenario or a test defines them; an
// address nobody defined loads an empty page.
#include <map>
#include <optional>
#include <string>

namespace vornex::sim {

class SimPages {
 public:
  void define(const std::string& url, std::string html) { pages_[key(url)] = std::move(html); }
  std::optional<std::string> find(const std::string& url) const;
  // "HTTP://Host" and "http://host/" are one page; the fragment is not part of the key.
  static std::string key(const std::string& url);

 private:
  std::map<std::string, std::string> pages_;
};

}  // namespace vornex::sim
