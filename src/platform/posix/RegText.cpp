/*
 * Reads and writes the store's text format: a header line, then "[ROOT\path]" key lines, each
 * followed by value lines of a quoted or "@" name, '=', and a quoted string or "dword:" hex.
 * RegKey holds the tree, with children and values keyed by lowercased name and each keeping the
 * spelling it was given. cleanKeyPath normalises and bounds a path before it is used. serialiseReg
 * writes a tree that parseReg reads back, and parseReg refuses the whole file at its first bad
 * line, with a "line N: " reason.
 */
#include "platform/posix/RegText.h"

#include <cstdio>
#include <vector>

#include "common/Text.h"

namespace vornex::posix {
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

std::string lower(const std::string& s) { return text::toLower(s); }

// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t charCount(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes, counts
  // as one.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Escapes only the quote and the backslash, and writes control bytes as \xNN (a tab becomes \x09),
// which readQuoted turns back. Bytes of 0x80 and above pass through unchanged, so UTF-8 text stays
// as it is.
std::string quoted(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool readQuoted(const std::string& s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return false;
    char n = s[i++];
    if (n == '"' || n == '\\') {
      out += n;
    } else if (n == 'x' && i + 1 < s.size() && hexDigit(s[i]) >= 0 && hexDigit(s[i + 1]) >= 0) {
      out += static_cast<char>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1]));
      i += 2;
    } else {
      // Any other escape, such as "\n", fails the whole read.
      return false;
    }
  }
  // The text ended before a closing quote.
  return false;
}

// Comparison ignores case; any root other than CurrentUser is matched against the local-machine
// names.
bool rootMatches(RegRoot root, const std::string& name) {
  if (root == RegRoot::CurrentUser) return text::iequals(name, "HKEY_CURRENT_USER") || text::iequals(name, "HKCU");
  return text::iequals(name, "HKEY_LOCAL_MACHINE") || text::iequals(name, "HKLM");
}

// Calls f(name) for each name of a clean path, in order.
template <typename F>
void forEachName(const std::string& path, F f) {
  // An empty path never calls f, so find("") returns the key itself and make("") returns it
  // without making anything.
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('\\', start);
    if (slash == std::string::npos) slash = path.size();
    // f returning false ends the walk early, as find does at the first missing name.
    if (!f(path.substr(start, slash - start))) return;
    start = slash + 1;
  }
}

}  // namespace

// Each child is copied into a new key of its own, so the copy shares no key with other.
RegKey::RegKey(const RegKey& other) : name(other.name), values(other.values) {
  // Depth is bounded by kMaxKeyDepth, so copying key by key down the tree is safe.
  for (const auto& [ln, child] : other.children) children.emplace(ln, std::make_unique<RegKey>(*child));
}

RegKey& RegKey::operator=(const RegKey& other) {
  if (this != &other) *this = RegKey(other);
  return *this;
}

const RegKey* RegKey::find(const std::string& path) const {
  const RegKey* k = this;
  forEachName(path, [&](const std::string& n) {
    // Lookups go by lowercased name, so "Soft" and "SOFT" reach the same key; k becomes nullptr at
    // the first missing name.
    auto it = k->children.find(lower(n));
    k = it == k->children.end() ? nullptr : it->second.get();
    return k != nullptr;
  });
  return k;
}

RegKey* RegKey::find(const std::string& path) {
  return const_cast<RegKey*>(static_cast<const RegKey*>(this)->find(path));
}

RegKey& RegKey::make(const std::string& path, std::size_t* made) {
  RegKey* k = this;
  forEachName(path, [&](const std::string& n) {
    // operator[] leaves an empty slot for a new name. The key made there keeps the spelling first
    // given, and `made` counts only keys newly made, which parseReg uses to bound their number.
    auto& slot = k->children[lower(n)];
    if (!slot) {
      slot = std::make_unique<RegKey>(n);
      if (made) ++*made;
    }
    k = slot.get();
    return true;
  });
  return *k;
}

// Erases the last name from its parent, with the whole subtree below it: "a\\b" finds "a" and
// erases its child "b". An empty path, or a missing parent, gives false.
bool RegKey::remove(const std::string& path) {
  auto slash = path.find_last_of('\\');
  RegKey* parent = slash == std::string::npos ? this : find(path.substr(0, slash));
  if (parent == nullptr || path.empty()) return false;
  return parent->children.erase(lower(slash == std::string::npos ? path : path.substr(slash + 1))) != 0;
}

// "\\Soft\\Vx\\" becomes "Soft\\Vx". A doubled backslash inside, which would mean an empty name,
// and any control byte are refused, as is a path too deep or with a name too long. An empty result
// stands for the root itself.
std::optional<std::string> cleanKeyPath(const std::string& subKey) {
  std::size_t b = 0, e = subKey.size();
  while (b < e && subKey[b] == '\\') ++b;
  while (e > b && subKey[e - 1] == '\\') --e;
  std::string p = subKey.substr(b, e - b);
  if (p.find("\\\\") != std::string::npos) return std::nullopt;
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  std::size_t depth = 0;
  bool fits = true;
  forEachName(p, [&](const std::string& n) {
    fits = ++depth <= kMaxKeyDepth && charCount(n) <= kMaxKeyNameChars;
    return fits;
  });
  if (!fits) return std::nullopt;
  return p;
}

const char* regRootName(RegRoot root) {
  return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string serialiseReg(RegRoot root, const RegKey& tree) {
  std::string out = std::string(kHeader) + "\n";
  // Depth first, in name order, without recursion; each key's path is built as the walk goes.
  struct Step {
    const RegKey* key;
    std::string path;
  };
  std::vector<Step> todo{{&tree, ""}};
  while (!todo.empty()) {
    Step s = std::move(todo.back());
    todo.pop_back();
    bool isRoot = s.key == &tree;
    // A key is written when it has values or is a non-root key without children, so an empty leaf
    // key survives a round trip; a key with only children is made again when parseReg reads its
    // children's paths.
    if ((!isRoot && s.key->children.empty()) || !s.key->values.empty()) {
      out += "\n[";
      out += regRootName(root);
      if (!s.path.empty()) out += "\\" + s.path;
      out += "]\n";
      for (const auto& [ln, nv] : s.key->values) {
        const auto& [name, v] = nv;
        // "@" is the unnamed value, read back as an empty name.
        out += name.empty() ? std::string("@") : quoted(name);
        out += '=';
        if (v.type == RegType::Dword) {
          char buf[16];
          // Eight zero-padded hex digits: 255 is written as dword:000000ff.
          std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.number));
          out += buf;
        } else {
          out += quoted(v.text);
        }
        out += '\n';
      }
    }
    // Children are pushed in reverse, so the first in name order is popped and written first.
    for (auto it = s.key->children.rbegin(); it != s.key->children.rend(); ++it)
      todo.push_back({it->second.get(), s.path.empty() ? it->second->name : s.path + "\\" + it->second->name});
  }
  return out;
}

// The tree is emptied first; on false, reason says which line failed and why.
bool parseReg(RegRoot root, const std::string& content, RegKey& tree, std::string& reason) {
  tree = RegKey{};
  bool sawHeader = false;
  RegKey* current = nullptr;
  std::size_t n = 0, keys = 0;
  const std::size_t maxKeys = maxKeysFor(content.size());
  // "<=" also reads a last line that has no final newline; content ending in "\n" yields one more
  // empty line, which is skipped.
  for (std::size_t start = 0; start <= content.size(); ++n) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = "line " + std::to_string(n + 1) + ": ";
    // A byte-order mark may open a file that an editor saved.
    if (n == 0 && text::startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    std::string t = text::trim(line);
    // Blank lines and ';' comment lines are skipped anywhere, even before the header.
    if (t.empty() || t[0] == ';') continue;
    if (!sawHeader) {
      if (t != kHeader && t != "REGEDIT4") {
        reason = where + "not a registry file";
        return false;
      }
      sawHeader = true;
      continue;
    }
    if (t.front() == '[') {
      // "[-...]" lines, which would delete a key, are refused, as is "[]".
      if (t.back() != ']' || t.size() < 3 || t[1] == '-') {
        reason = where + "not a key line";
        return false;
      }
      std::string full = t.substr(1, t.size() - 2);
      auto slash = full.find('\\');
      std::string first = full.substr(0, slash);
      if (!rootMatches(root, first)) {
        reason = where + "key of another root: " + first;
        return false;
      }
      // A line naming only the root gives an empty path, so its values go on the tree itself.
      auto path = cleanKeyPath(slash == std::string::npos ? std::string() : full.substr(slash + 1));
      if (!path) {
        reason = where + "bad key name (or one longer than " + std::to_string(kMaxKeyNameChars) +
                 " characters, or deeper than " + std::to_string(kMaxKeyDepth) + " levels)";
        return false;
      }
      current = &tree.make(*path, &keys);
      // Keys named again in a later section are not made again and do not count twice.
      if (keys > maxKeys) {
        // Refused before the tree grows out of proportion to the file.
        tree = RegKey{};
        reason = where + "more keys than a file of its size holds (over " + std::to_string(maxKeys) + ")";
        return false;
      }
      continue;
    }
    if (!current) {
      reason = where + "value outside a key";
      return false;
    }
    std::size_t i = 0;
    std::string name;
    if (t[0] == '@') {
      i = 1;
    } else if (!readQuoted(t, i, name)) {
      reason = where + "bad value name";
      return false;
    }
    if (i >= t.size() || t[i] != '=') {
      reason = where + "missing '='";
      return false;
    }
    ++i;
    RegValue v;
    if (i < t.size() && t[i] == '"') {
      v.type = RegType::String;
      if (!readQuoted(t, i, v.text) || i != t.size()) {
        reason = where + "bad string value";
        return false;
      }
    } else if (text::istartsWith(t.substr(i), "dword:")) {
      std::string hex = t.substr(i + 6);
      // One to eight digits: "dword:ff" gives 255, while nine digits are refused before x could
      // overflow.
      if (hex.empty() || hex.size() > 8) {
        reason = where + "bad dword value";
        return false;
      }
      std::uint32_t x = 0;
      for (char c : hex) {
        int d = hexDigit(c);
        if (d < 0) {
          reason = where + "bad dword value";
          return false;
        }
        x = x * 16 + static_cast<std::uint32_t>(d);
      }
      v.type = RegType::Dword;
      v.number = x;
    } else {
      reason = where + "a value type this store does not keep";
      return false;
    }
    // A value named again, in any case, replaces the earlier one and takes the new spelling.
    current->values[lower(name)] = {name, v};
  }
  // A file that is empty or only whitespace reads as an empty tree; one with only comments is
  // refused.
  if (!sawHeader && content.find_first_not_of(" \t\r\n") != std::string::npos) {
    reason = "not a registry file";
    return false;
  }
  return true;
}

}  // namespace vornex::posix
