#pragma once
// Writes a tree back as markup and as text, the way the browser of the time did: tag names in
// upper case, attribute names in lower case, attribute values in quotes only when they need
// them, a style as "LEFT: 10px; TOP: 5px", and a line break before each block.
#include <string>
#include <string_view>
#include <vector>

namespace vornex::dom {

class Node;

void writeOuterHtml(const Node& node, std::string& out);
void writeInnerHtml(const Node& node, std::string& out);
// Whether the node's markup (as writeOuterHtml writes it) contains any of texts; the writing stops
// at the first occurrence.
bool outerHtmlContainsAny(const Node& node, const std::vector<std::string_view>& texts);
// The text a reader sees: scripts and styles left out, blanks run together, a line break
// ("\r\n") between blocks and for each BR.
std::string visibleText(const Node& node);
// An attribute value as it is written after "=": bare when it is made of letters, digits,
// "-", "_" and "." only, quoted otherwise.
std::string attributeValueMarkup(const std::string& value);

}  // namespace vornex::dom
