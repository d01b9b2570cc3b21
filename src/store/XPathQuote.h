#pragma once
// Every value that goes into a record filter goes through here. The result is an XPath 1.0
// string literal that stands for exactly the given text, whatever quotes it holds, so a value
// can never end the literal early and change what the filter selects:
//   abc      -> 'abc'
//   it's     -> "it's"
//   a'b"c    -> concat('a', "'", 'b"c')
// A character that no XML document can hold (NUL, other control characters, bytes that are not
// UTF-8) stands for what the store writes in its place when it stores the value.
#include <string>
#include <string_view>

namespace vornex::store {

std::string xpathLiteral(std::string_view text);
// The same literal, added at the end of `out` (a filter built in one piece).
void appendXPathLiteral(std::string& out, std::string_view text);

}  // namespace vornex::store
