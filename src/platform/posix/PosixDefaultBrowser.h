#pragma once
// The desktop's default program for web pages, as the freedesktop.org settings name it: the
// handler of "http" addresses, or else of HTML files.
#include <string>

namespace vornex::posix {

// The full path of that program's executable; empty when the desktop names none or it can't be
// found. PosixProcesses::defaultBrowserPath answers with it, so this is what the program starts
// when it opens an address in a new browser.
std::string defaultWebBrowserPath();

}  // namespace vornex::posix
