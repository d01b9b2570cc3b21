#pragma once
// The registry-export text format a root of the settings store is kept in:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\www.advornex.example\Ad Vornex\Settings]
//   "Permission"="True"
//   "Count"=dword:00000005
//
// A string value is written between double quotes with \" for a quote, \\ for a backslash and
// \xNN for a control character; a 32-bit number as dword: and eight hex digits; "@" names the
// value without a name. A key that holds values, or no key below it, is written; a key that only
// leads to others is implied by them. Key paths keep the registry's own limits, so a few bytes of
// a file can never stand for more keys than they spell out.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/IRegistry.h"

namespace vornex::posix {

// The registry's own limits: a key name of at most 255 characters, at most 512 levels of keys.
inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;
// Keys a file of the given size may stand for, the keys its paths only imply included. Each key
// costs a few hundred bytes in memory, and a key path of 512 one-letter names is a kilobyte that
// implies 512 keys: a file made of such lines would take a hundred times its size. A file this
// program wrote holds a line for each key with values or none below it, and needs far fewer.
inline constexpr std::size_t maxKeysFor(std::size_t fileBytes) { return fileBytes / 32 + 4096; }

// One key: its name as first created, its values and the keys below it, each found by its name
// in lower case (names compare without regard to case).
struct RegKey {
  RegKey() = default;
  explicit RegKey(std::string n) : name(std::move(n)) {}
  RegKey(const RegKey& other);
  RegKey& operator=(const RegKey& other);
  RegKey(RegKey&&) = default;
  RegKey& operator=(RegKey&&) = default;

  std::string name;
  std::map<std::string, std::pair<std::string, platform::RegValue>> values;  // lower-case name -> (name, value)
  std::map<std::string, std::unique_ptr<RegKey>> children;                   // lower-case name -> key

  // The key at path below this one (names separated by "\"); null when there is none.
  const RegKey* find(const std::string& path) const;
  RegKey* find(const std::string& path);
  // The key at path, made with its missing parents; `made` grows by the number of keys made.
  RegKey& make(const std::string& path, std::size_t* made = nullptr);
  // Takes the key at path (not this one) with everything below it; false when there is none.
  bool remove(const std::string& path);
};

// A key path without leading or trailing separators; nullopt for an empty name, a character no
// key name may hold, a name longer than kMaxKeyNameChars or a path deeper than kMaxKeyDepth.
std::optional<std::string> cleanKeyPath(const std::string& subKey);

// "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE".
const char* regRootName(platform::RegRoot root);

// The text of one root as it is written to its file.
std::string serialiseReg(platform::RegRoot root, const RegKey& tree);
// False with a reason when the text is not a file of this root.
bool parseReg(platform::RegRoot root, const std::string& text, RegKey& tree, std::string& reason);

}  // namespace vornex::posix
