#pragma once
// Builds our tree from the HTML parser's tree. The parser follows the HTML standard, so any
// markup gives a tree with HTML, HEAD and BODY (or FRAMESET). Blank text between blocks is
// dropped, as the browser of the time dropped it; blanks between words and inline elements stay.
// Markup beyond the limits below is cut before the parser sees it, and everything the parser
// allocates is freed in one sweep, never by walking its tree.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/Node.h"

namespace vornex::dom {

class Document;

class HtmlParser {
 public:
  // Elements nest at most this deep; anything deeper is put, in document order, inside the
  // element at this depth instead (browsers stop nesting at 512 for the same reason: a page of a
  // few megabytes could otherwise be hundreds of thousands of levels deep).
  static constexpr std::size_t kMaxDepth = 512;
  // How deep markup may nest before the parser sees it at all; start tags beyond this are left
  // out (their content stays). Twice the tree's depth, since the count is only an estimate.
  static constexpr std::size_t kMaxMarkupDepth = 2 * kMaxDepth;
  // Attributes kept on one element; the rest of a start tag's attributes are left out. No page
  // needs more, and the parser checks each new attribute against all earlier ones.
  static constexpr std::size_t kMaxAttributes = 256;
  // Formatting elements (B, FONT, A, ...) the parser keeps in its list at once between two table
  // cells, and their attributes. The parser opens every one of them again wherever text follows a
  // closed block, copying each with its attributes, and compares each new one with all of them:
  // without a bound, a page of distinct unclosed B tags costs time and memory that grow with the
  // square of its size. Sloppy pages leave a handful open; the HTML standard itself keeps no more
  // than three alike.
  static constexpr std::size_t kMaxFormatting = 16;
  static constexpr std::size_t kMaxFormattingAttributes = 64;
  // Copies of closed formatting elements the parser may make for a page of the given size: as
  // many as the page could hold elements of its own (one in four bytes, "<p>x"), so the copies at
  // most double the tree. Past that, the end tags of the formatting elements closed on the way
  // are put in, and the parser forgets them.
  static constexpr std::size_t copyBudget(std::size_t markupSize) { return markupSize / 4 + 1024; }

  // Fills doc (which must be empty) with the page the markup describes.
  static void parseDocument(Document& doc, std::string_view html);
  // The nodes the markup makes when it is put inside an element with tag contextTag.
  static std::vector<Node::Ptr> parseFragment(std::string_view contextTag, std::string_view html);
};

}  // namespace vornex::dom
