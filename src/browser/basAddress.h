#pragma once
// The address helpers every browser-side decision shares: the host of an address (with or without
// its first label), the scheme-stripped form of a link, the site of an address and its parent
// domain. The ad-control decision, the cookie engine and the content filter all key their rules on
// these, so there is exactly one implementation of each step.
#include <string>
#include <string_view>

namespace vornex::browser {

// The host of an address: everything after the first "//", up to and including the first "/"
// after it (so a trailing "/" shows that the address had a path). Unless keepFull, a host of at
// least two dots that is not an IP address loses its first label. A ":" after the fifth character
// cuts the port off (a shorter host keeps it).
std::string HostOf(std::string_view address, bool keepFull);

// A link that begins with "htt" and holds "://": the lower-cased text after the first "://";
// anything else unchanged.
std::string StripScheme(std::string_view address);

// The host part of an address (full host, port cut as above) without a trailing "/".
std::string SiteOf(std::string_view address);

// The full address that ref names on a page at base, as a browser resolves a link: "next.html" on
// "http://h/d/p.html" is "http://h/d/next.html", "/x" is "http://h/x", "../x" climbs a folder. An
// address with a scheme of its own is returned as it is (blanks around it dropped).
std::string resolveAddress(std::string_view base, std::string_view ref);

// The last two labels of a host (v.w.x.y gives x.y); unchanged for an IP address or a host with
// fewer than two dots.
std::string ParentDomain(std::string_view host);

}  // namespace vornex::browser
