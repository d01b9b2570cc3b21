#pragma once
// The download-extension list as the navigation guard compares it: `dwn_ext` ("EXE ZIP ARJ ...",
// blanks and line breaks between the types) becomes "exe,zip,arj,...". It is normalised every time
// `passwordcontrol` is applied (and again at each login), so that downloads are held from the
// start of a run, not only after the first login.
#include <string>
#include <string_view>

#include "common/Text.h"

namespace vornex::state {

inline std::string normaliseDownloadExtensions(std::string_view dwnExt) {
  std::string s = text::replaceAll(dwnExt, "\r\n", " ");
  s = text::replaceAll(s, "\r", " ");
  s = text::replaceAll(s, "\n", " ");
  s = text::toLower(s);
  s = text::replaceAll(s, " ", ",");
  std::string prev;
  do {
    prev = s;
    s = text::replaceAll(s, ",,", ",");
  } while (s != prev);
  if (!s.empty() && s.front() == ',') s.erase(0, 1);
  if (!s.empty() && s.back() == ',') s.pop_back();
  return s;
}

}  // namespace vornex::state
