#pragma once
// A hierarchical key-value store with two roots, keeping the layout and value types of the
// Windows registry that the system's settings were designed around. Key and value names
// compare without regard to letter case; "\" separates key names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornex::platform {

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegType { String, Dword };

struct RegValue {
  RegType type = RegType::String;
  std::string text;          // for String
  std::uint32_t number = 0;  // for Dword
};

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  virtual bool keyExists(RegRoot root, const std::string& subKey) const = 0;
  // Creates the key and its parents. False when it can't be created (the root is not writable);
  // existed tells whether it was there already.
  virtual bool createKey(RegRoot root, const std::string& subKey, bool* existed = nullptr) = 0;
  // Deletes the key with everything below it. False when it could not be deleted.
  virtual bool deleteKey(RegRoot root, const std::string& subKey) = 0;
  virtual std::optional<RegValue> readValue(RegRoot root, const std::string& subKey, const std::string& name) const = 0;
  // The key must exist (createKey first). False when the value could not be stored.
  virtual bool writeValue(RegRoot root, const std::string& subKey, const std::string& name, const RegValue& value) = 0;
  virtual bool deleteValue(RegRoot root, const std::string& subKey, const std::string& name) = 0;
  virtual std::vector<std::string> subKeys(RegRoot root, const std::string& subKey) const = 0;
  virtual std::vector<std::string> valueNames(RegRoot root, const std::string& subKey) const = 0;
  // The system error code (an errno value) of the last operation that failed; 0 when none has.
  virtual int lastError() const = 0;
};

}  // namespace vornex::platform
