#pragma once
// The settings store: small values kept under the application's key of the registry-shaped
// store, as text. A setting is addressed by (application name, section, key) and lives at
//   SOFTWARE\<vendor key>\<application name>\<section>   value <key>, a string
// under the current user's root or, when the caller asks, the chosen root.
//
// Failures the caller must hear of are thrown as RegistryError (number and text); callers treat
// them like any failed step: report to the error log and go on with the next step. A root where
// a key can't be created is not an error: the root-writable mark is cleared instead.
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/IRegistry.h"
#include "store/SettingsRoot.h"

namespace vornex::store {

// Application-defined error numbers start here.
inline constexpr std::int32_t kAppErrorBase = -2147221504;  // 0x80040000
inline constexpr std::int32_t kErrAppNameEmpty = kAppErrorBase + 1000;
inline constexpr std::int32_t kErrSectionEmpty = kAppErrorBase + 1001;
inline constexpr std::int32_t kErrKeyEmpty = kAppErrorBase + 1002;
// Plus the system error code (for a failed store) or the value's type (for a read).
inline constexpr std::int32_t kErrRegistryBase = kAppErrorBase + 2000;
inline constexpr std::int32_t kErrCreateKey = 1001;
// The type numbers of the registry's value types, as they appear in error numbers.
inline constexpr std::int32_t kRegTypeString = 1;
inline constexpr std::int32_t kRegTypeDword = 4;

struct RegistryError : std::runtime_error {
  RegistryError(std::int32_t n, const std::string& text) : std::runtime_error(text), number(n) {}
  std::int32_t number;
};

// A value of any simple type, as the text it is stored as: truth values as "True"/"False".
class SettingText {
 public:
  SettingText(const char* s) : text_(s ? s : "") {}
  SettingText(std::string_view s) : text_(s) {}
  SettingText(const std::string& s) : text_(s) {}
  template <class T>
  requires std::same_as<T, bool> SettingText(T b) : text_(b ? "True" : "False") {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) SettingText(T n) : text_(std::to_string(n)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class MRegistry {
 public:
  MRegistry(platform::IRegistry& registry, SettingsRoot& root, std::string vendor = vendorKey())
      : registry_(registry), root_(root), vendorKey_(std::move(vendor)) {}

  SettingsRoot& Root() { return root_; }
  const SettingsRoot& Root() const { return root_; }
  platform::IRegistry& Store() { return registry_; }

  // "SOFTWARE\<vendor>\<appName>\<section>" (no section: the application's key itself).
  std::string SettingsKey(std::string_view appName, std::string_view section) const;

  // Creates the key if needed and stores the value's text. Throws for an empty application
  // name, section or key, and when the value can't be stored; a key that can't be created
  // clears the root-writable mark and writes nothing.
  void WriteSetting(std::string_view appName, std::string_view section, std::string_view key, const SettingText& value,
                    bool useChosenRoot);
  // The stored text, or the default when the key or the value is missing. Reading from the
  // current user while the machine root is chosen falls back to the machine when the user has
  // no such key. Throws for an empty application name or key, and for a value that is no text.
  std::string ReadSetting(std::string_view appName, std::string_view section, std::string_view key,
                          std::string_view defaultValue, bool useChosenRoot) const;

  // Creates the key and writes the value as a 32-bit number (the text's numeric value: a whole
  // number from -2147483648 to 4294967295, else nothing is written) or as text. True on success.
  bool WriteRegValue(platform::RegRoot root, std::string_view subKey, std::string_view valueName,
                     std::string_view value, bool asNumber);
  // A text or a 32-bit number value; true when there is one.
  bool ReadRegValue(platform::RegRoot root, std::string_view subKey, std::string_view valueName,
                    platform::RegValue& value) const;
  // True when the key was there already. Throws "Unable to create the registry key" (1001).
  bool CreateRegKey(platform::RegRoot root, std::string_view subKey);
  // Deletes the key with everything below it; a missing key is no failure.
  void DeleteRegKey(platform::RegRoot root, std::string_view subKey);

 private:
  platform::IRegistry& registry_;
  SettingsRoot& root_;
  std::string vendorKey_;
};

}  // namespace vornex::store
