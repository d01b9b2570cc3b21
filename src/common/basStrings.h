#pragma once
// The program's string table (resources/strings/stringtable.txt): numbered texts. Entry 106, the
// vendor's web-site name, is also the vendor key of the settings store's paths.
#include <string>

namespace vornex {

inline constexpr int kStrVendorWebSite = 106;
inline constexpr int kStrProductWebSite = 107;

// The text of an entry; empty when there is none.
std::string loadResString(int id);

}  // namespace vornex
