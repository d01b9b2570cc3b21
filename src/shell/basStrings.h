#pragma once
// The program's string table (resources/strings/stringtable.txt): numbered texts.
#include <string>

namespace vornex::shell {

inline constexpr int kStrVendorWebSite = 106;
inline constexpr int kStrProductWebSite = 107;

// The text of an entry; empty when there is none.
std::string LoadResString(int id);

}  // namespace vornex::shell
