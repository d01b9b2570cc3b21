#pragma once
// Page addresses as the browser treats them: resolving a link against the page's address, the
// host a page belongs to, and the decoded form of an address.
#include <string>
#include <string_view>

namespace vornex::dom {

// The full address that ref names on a page at base ("img/a.gif" on "http://h/d/p.html" is
// "http://h/d/img/a.gif"). An address with a scheme of its own is returned as it is.
std::string resolveUrl(std::string_view base, std::string_view ref);
// The lower-case host name of an address with "//" after its scheme, without user or port;
// empty otherwise (about:, javascript:, a bare file path).
std::string hostOfUrl(std::string_view url);
// %XX sequences decoded.
std::string percentDecode(std::string_view url);

}  // namespace vornex::dom
