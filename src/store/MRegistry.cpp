/*
 * Stores and reads settings through the registry interface, under the key that SettingsKey builds
 * from the vendor key, application name and section. The setting calls trim their names, throw
 * RegistryError for blanks and pick the current user's root or the chosen root. A key that can't
 * be created clears the shared root-writable mark instead of throwing. The raw helpers below work
 * on any root and subkey, and only CreateRegKey throws.
 */
#include "store/MRegistry.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>

#include "common/Text.h"

namespace vornex::store {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

// For vendor "V", application "App" and section "S" this gives SOFTWARE\V\App\S; an empty section
// gives SOFTWARE\V\App.
std::string MRegistry::SettingsKey(std::string_view appName, std::string_view section) const {
  std::string k = "SOFTWARE\\" + vendorKey_ + "\\" + std::string(appName);
  if (!section.empty()) k += "\\" + std::string(section);
  return k;
}

void MRegistry::WriteSetting(std::string_view appName, std::string_view section, std::string_view key,
                             const SettingText& value, bool useChosenRoot) {
  // The names are trimmed before the checks, so a name of only blanks is empty and throws.
  std::string app = text::trim(appName), sec = text::trim(section), name = text::trim(key);
  if (app.empty()) throw RegistryError(kErrAppNameEmpty, "AppName may not be empty");
  if (sec.empty()) throw RegistryError(kErrSectionEmpty, "Section may not be empty");
  if (name.empty()) throw RegistryError(kErrKeyEmpty, "Key may not be empty");
  RegRoot root = useChosenRoot ? root_.chosen : RegRoot::CurrentUser;
  std::string path = SettingsKey(app, sec);
  // This failure only clears the mark and returns, so the caller gets no exception and nothing is
  // written.
  if (!registry_.createKey(root, path)) {
    root_.rootWritable = false;
    return;
  }
  // The thrown number is kErrRegistryBase plus the store's last system error code.
  if (!registry_.writeValue(root, path, name, RegValue{RegType::String, value.text(), 0}))
    throw RegistryError(kErrRegistryBase + registry_.lastError(), "Could not set key value");
}

std::string MRegistry::ReadSetting(std::string_view appName, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, bool useChosenRoot) const {
  std::string app = text::trim(appName), sec = text::trim(section), name = text::trim(key);
  if (app.empty()) throw RegistryError(kErrAppNameEmpty, "AppName may not be empty");
  if (name.empty()) throw RegistryError(kErrKeyEmpty, "Key may not be empty");
  RegRoot root = useChosenRoot ? root_.chosen : RegRoot::CurrentUser;
  std::string path = SettingsKey(app, sec);
  if (!registry_.keyExists(root, path)) {
    // The fallback happens only when the current user's root is read (useChosenRoot false) while
    // the chosen root is LocalMachine. A read from the chosen root itself never falls back.
    if (root != RegRoot::CurrentUser || root_.chosen != RegRoot::LocalMachine) return std::string(defaultValue);
    root = RegRoot::LocalMachine;
    if (!registry_.keyExists(root, path)) return std::string(defaultValue);
  }
  auto v = registry_.readValue(root, path, name);
  if (!v) return std::string(defaultValue);
  // Any type other than text throws with the Dword type number, whatever the stored type is.
  if (v->type != RegType::String) throw RegistryError(kErrRegistryBase + kRegTypeDword, "Registry data not a string");
  return v->text;
}

namespace {

// The 32-bit number a text stands for: a whole decimal number from -2147483648 (kept as its two's
// complement) to 4294967295, blanks around it allowed; nullopt for anything else.
std::optional<std::uint32_t> dwordOf(std::string_view value) {
  std::string t = text::trim(value);
  const char* b = t.data();
  const char* e = t.data() + t.size();
  // A leading '+' is skipped here because from_chars does not accept one. A lone "+" then leaves
  // nothing and gives nullopt.
  if (b != e && *b == '+') ++b;
  if (b == e) return std::nullopt;
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(b, e, n);
  // Parsing into 64 bits lets both ranges be checked. "-1" becomes 0xFFFFFFFF, while "4294967296"
  // or "12abc" give nullopt.
  if (ec != std::errc() || p != e || n < INT32_MIN || n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

}  // namespace

bool MRegistry::WriteRegValue(RegRoot root, std::string_view subKey, std::string_view valueName, std::string_view value,
                              bool asNumber) {
  std::string path(subKey);
  std::optional<std::uint32_t> number;
  // The text is parsed before the key is created, so text that is no number leaves the registry
  // untouched.
  if (asNumber && !(number = dwordOf(value))) return false;
  if (!registry_.createKey(root, path)) return false;
  RegValue v;
  if (asNumber) {
    v.type = RegType::Dword;
    v.number = *number;
  } else {
    v.type = RegType::String;
    v.text = std::string(value);
  }
  return registry_.writeValue(root, path, std::string(valueName), v);
}

bool MRegistry::ReadRegValue(RegRoot root, std::string_view subKey, std::string_view valueName, RegValue& value) const {
  auto v = registry_.readValue(root, std::string(subKey), std::string(valueName));
  if (!v) return false;
  value = *v;
  return true;
}

bool MRegistry::CreateRegKey(RegRoot root, std::string_view subKey) {
  bool existed = false;
  if (!registry_.createKey(root, std::string(subKey), &existed))
    throw RegistryError(kErrCreateKey, "Unable to create the registry key");
  return existed;
}

// The result of deleteKey is not checked, so this call never reports a failure.
void MRegistry::DeleteRegKey(RegRoot root, std::string_view subKey) { registry_.deleteKey(root, std::string(subKey)); }

}  // namespace vornex::store
