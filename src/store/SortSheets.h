#pragma once
// The three built-in sort sheets (XSLT 1.0) that order the records of a rule document for display:
// "SORTTEXT" (by the field's text), "SORTNUMBER" (by its value as a number) and "SORTDATE" (by a
// general-format date and time: year, month, day and time of day, each compared as a number).
// Each takes the parameters sortorder ("ascending" or "descending") and sortfield (a field name).
#include <string>
#include <string_view>

#include "store/XmlDoc.h"

namespace vornex::store {

// The root element of `doc` with its records sorted by the text of their child `sortfield`.
// Null when the sheet is unknown or the transformation fails. The parameters are passed as
// literal strings: no text in them is read as XPath.
XmlDocPtr applySortSheet(const xmlDoc* doc, std::string_view sheet, const std::string& sortorder,
                         const std::string& sortfield);

}  // namespace vornex::store
