#pragma once
// Builds our tree from the HTML parser's tree. The parser follows the HTML standard, so any
// markup gives a tree with HTML, HEAD and BODY (or FRAMESET). Blank text between blocks is
// dropped, as the browser of the time dropped it; blanks between words and inline elements stay.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/Node.h"

namespace vornex::dom {

class Document;

class HtmlParser {
 public:
  // Fills doc (which must be empty) with the page the markup describes.
  static void parseDocument(Document& doc, std::string_view html);
  // The nodes the markup makes when it is put inside an element with tag contextTag.
  static std::vector<Node::Ptr> parseFragment(std::string_view contextTag, std::string_view html);
};

}  // namespace vornex::dom
