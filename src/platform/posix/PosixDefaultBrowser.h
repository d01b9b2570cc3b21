#pragma once
// The desktop's default program for web pages, as the freedesktop.org settings name it: the
// handler of "http" addresses, or else of HTML files.
#include <string>

namespace vornex::posix {

// The full path of that program's executable; empty when the desktop names none or it can't be
// found.
std::string defaultWebBrowserPath();

}  // namespace vornex::posix
