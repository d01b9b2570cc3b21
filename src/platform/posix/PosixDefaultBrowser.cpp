#include "platform/posix/PosixDefaultBrowser.h"

#include <gio/gio.h>

namespace vornex::posix {
namespace {

std::string executableOf(GAppInfo* app) {
  if (!app) return {};
  std::string path;
  if (const char* exe = g_app_info_get_executable(app)) {
    // A bare name is looked up on the PATH, as the desktop would when it starts it.
    if (gchar* full = g_find_program_in_path(exe)) {
      path = full;
      g_free(full);
    }
  }
  g_object_unref(app);
  return path;
}

}  // namespace

std::string defaultWebBrowserPath() {
  std::string path = executableOf(g_app_info_get_default_for_uri_scheme("http"));
  if (path.empty()) path = executableOf(g_app_info_get_default_for_type("text/html", FALSE));
  return path;
}

}  // namespace vornex::posix
