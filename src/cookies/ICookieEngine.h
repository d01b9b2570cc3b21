#pragma once
// What other subsystems ask of the cookie engine. The engine itself implements this; callers hold
// a reference, so that they can be built and tested before it and without it.
#include <string>

namespace vornex::cookies {

class ICookieEngine {
 public:
  virtual ~ICookieEngine() = default;
  // The cache walker: over every URL-cache entry, deciding cookies (cookieMode) or deleting
  // temporary files; visitMode also deletes visited-page entries without a local file.
  virtual void ScanCache(bool cookieMode, const std::string& pageUrl, const std::string& smartSite,
                         const std::string& pageDomain, bool visitMode) = 0;
};

// Where no cookie engine is present: no cache walk decides or deletes anything.
class NullCookieEngine : public ICookieEngine {
 public:
  void ScanCache(bool, const std::string&, const std::string&, const std::string&, bool) override {}
};

}  // namespace vornex::cookies
