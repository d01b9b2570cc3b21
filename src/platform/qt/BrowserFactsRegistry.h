#pragma once
// The settings store as the program sees it on the desktop: the files of the store, plus the facts
// that the browser's own settings would hold on a machine where the browser keeps them there. The
// watched browser's version is one: the program reads it under the machine's browser key as
// "Version", and unless an administrator stored one, it is the version of the Chromium the program
// starts (so the features that need a browser of this age are on).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/IRegistry.h"

namespace vornex::qt {

class BrowserFactsRegistry : public platform::IRegistry {
 public:
  // version: asked once, when the program first reads the value; empty when unknown.
  BrowserFactsRegistry(platform::IRegistry& store, std::function<std::string()> version)
      : store_(store), version_(std::move(version)) {}

  bool keyExists(platform::RegRoot root, const std::string& subKey) const override;
  bool createKey(platform::RegRoot root, const std::string& subKey, bool* existed = nullptr) override {
    return store_.createKey(root, subKey, existed);
  }
  bool deleteKey(platform::RegRoot root, const std::string& subKey) override { return store_.deleteKey(root, subKey); }
  std::optional<platform::RegValue> readValue(platform::RegRoot root, const std::string& subKey,
                                              const std::string& name) const override;
  bool writeValue(platform::RegRoot root, const std::string& subKey, const std::string& name,
                  const platform::RegValue& value) override {
    return store_.writeValue(root, subKey, name, value);
  }
  bool deleteValue(platform::RegRoot root, const std::string& subKey, const std::string& name) override {
    return store_.deleteValue(root, subKey, name);
  }
  std::vector<std::string> subKeys(platform::RegRoot root, const std::string& subKey) const override {
    return store_.subKeys(root, subKey);
  }
  std::vector<std::string> valueNames(platform::RegRoot root, const std::string& subKey) const override;
  int lastError() const override { return store_.lastError(); }

  // The key and value name the browser's version is read from.
  static constexpr const char* kBrowserKey = "Software\\Microsoft\\Internet Explorer";
  static constexpr const char* kVersionName = "Version";

 private:
  bool isBrowserKey(platform::RegRoot root, const std::string& subKey) const;
  const std::string& version() const;

  platform::IRegistry& store_;
  std::function<std::string()> version_;
  mutable std::optional<std::string> known_;
};

}  // namespace vornex::qt
