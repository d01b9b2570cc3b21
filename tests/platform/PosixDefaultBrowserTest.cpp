// The desktop's default web browser, read from the freedesktop.org settings of a home folder the
// test makes for itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/posix/PosixDefaultBrowser.h"
#include "platform/posix/PosixProcesses.h"

namespace fs = std::filesystem;

TEST(PosixDefaultBrowser, TheHandlerOfWebAddressesIsFoundOnThePath) {
  char tmpl[] = "/tmp/vornex-web-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  fs::path root = tmpl;
  fs::create_directories(root / "data/applications");
  fs::create_directories(root / "config");
  std::ofstream(root / "data/applications/webby.desktop")
      << "[Desktop Entry]\nType=Application\nName=Webby\nExec=true %u\nMimeType=x-scheme-handler/http;text/html;\n";
  std::ofstream(root / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=webby.desktop\ntext/html=webby.desktop\n";
  // Only this folder counts: no system-wide applications or settings.
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root / "none").c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  std::string path = vornex::posix::defaultWebBrowserPath();
  // The program's processes answer the same: it is what a new browser is started from.
  std::string fromProcesses = vornex::posix::PosixProcesses().defaultBrowserPath();
  fs::remove_all(root);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fromProcesses, path);
  EXPECT_EQ(fs::path(path).filename(), "true");
  EXPECT_TRUE(fs::path(path).is_absolute());
}
