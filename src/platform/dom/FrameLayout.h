#pragma once
// Where the frames of a page sit inside its page area: the FRAME cells of its FRAMESETs, split as
// their rows and cols say, and each IFRAME at its own box.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "platform/dom/Node.h"

namespace vornex::dom {

class Document;

// Sizes of the parts of a length of `total` pixels split as a FRAMESET's rows or cols list says
// ("100,*", "25%,75%", "*,2*"): pixel parts first, then percentages of the total, then what is
// left shared among the "*" parts by their weights. Parts that ask for more than there is are
// cut from the end; when nothing is relative, what is left over goes to the last part. An empty
// list is one part of the whole length.
std::vector<int> splitFrameLengths(std::string_view list, int total);

// Each FRAME and IFRAME of the page with its box, relative to the page area's corner, for a page
// area of width x height pixels. A FRAMESET fills its cell (the page area for the outermost one)
// and gives its FRAMEs and FRAMESETs the cells row by row; one beyond its cells gets an empty
// box. An IFRAME (or a FRAME outside any FRAMESET) has its style's box when the style places it
// and sits at the page's corner otherwise, sized by its style or its width and height (a
// percentage of the page area), 300 x 150 when it gives none.
std::vector<std::pair<Node::Ptr, platform::Rect>> frameBoxes(const Document& doc, int width, int height);

}  // namespace vornex::dom
