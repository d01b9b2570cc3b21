#pragma once
// Documents that are made from text rather than read from a file: the texts an emptied ad or
// cookie rule list is replaced with, the in-memory floating-layer list, and the list of browser
// windows the configuration pages show.
#include <string>
#include <string_view>
#include <vector>

namespace vornex::store {

// The declaration of the emptied lists and of the browser list.
inline constexpr std::string_view kLatin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// An ad or cookie rule list with no rule: one record without fields. Such a document holds no
// text, so when it is saved as it is, the next opening replaces it by the default rules.
inline constexpr std::string_view kEmptyAdControlXml =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><adcontrol><links></links></adcontrol>";
inline constexpr std::string_view kEmptyCookieControlXml =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><cookiecontrol><links></links></cookiecontrol>";

// A floating-layer list, opened as a standalone recordset: records `floats` with the fields `url`
// (the signature of a floating element) and `temp`. Never saved.
inline constexpr std::string_view kFloatControlXml =
    "<?xml version=\"1.0\"?><floatcontrol><floats><url/><temp/></floats></floatcontrol>";

// One line of the browser list: the site shown and the window's address.
struct BrowserEntry {
  std::string site;
  std::string address;
};

// The browser list: the Latin-1 declaration, then "<browsers>", one
// "<showing><site>SITE</site><link><![CDATA[ADDRESS]]></link></showing>" per entry, "</browsers>".
// Whatever the texts hold, the result is well-formed and reads back as the same texts: markup
// characters in a site are escaped, a "]]>" in an address is split across two CDATA sections, a
// character outside ASCII becomes a character reference (so the Latin-1 declaration holds), and a
// character XML can't carry becomes a blank.
std::string browsersXml(const std::vector<BrowserEntry>& entries);

}  // namespace vornex::store
