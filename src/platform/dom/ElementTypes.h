#pragma once
// What the browser knows about each tag: its object-model type name, whether it has an end
// tag, where it starts a new line when the page is written out or read as text, and how its
// text is kept.
#include <string>
#include <string_view>

namespace vornex::dom {

// "HTMLAnchorElement" for "A", "HTMLImg" for "IMG", ...; "HTMLUnknownElement" for other tags.
std::string elementTypeName(std::string_view upperTag);
// Elements without content or end tag (IMG, BR, INPUT, META, ...).
bool isVoidElement(std::string_view upperTag);
// Elements written on a line of their own when the page is written out.
bool startsLine(std::string_view upperTag);
// Elements whose text stands apart from the text around it (paragraphs, table rows, ...).
bool isBlockElement(std::string_view upperTag);
// Elements that flow with the text (A, B, SPAN, IMG, ...).
bool isInlineElement(std::string_view upperTag);
// Elements whose text is written as it is, not as markup (SCRIPT, STYLE, ...).
bool isRawTextElement(std::string_view upperTag);
// Elements whose blanks all count (PRE, TEXTAREA, ...).
bool keepsWhitespace(std::string_view upperTag);
// Elements whose text is not part of the page's visible text (SCRIPT, STYLE, ...).
bool isHiddenTextElement(std::string_view upperTag);
// Attributes that hold an address (href, src, action, ...), answered as the full address unless
// asked for as written.
bool isAddressAttribute(std::string_view lowerName);

}  // namespace vornex::dom
