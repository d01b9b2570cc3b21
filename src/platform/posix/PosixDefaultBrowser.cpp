#include "platform/posix/PosixDefaultBrowser.h"

#include <gio/gio.h>

#include <memory>

namespace vornex::posix {
namespace {

std::string executableOf(GAppInfo* raw) {
  std::unique_ptr<GAppInfo, decltype(&g_object_unref)> app(raw, &g_object_unref);
  if (!app) return {};
  std::string path;
  if (const char* exe = g_app_info_get_executable(app.get())) {
    // A bare name is looked up on the PATH, as the desktop would when it starts it.
    std::unique_ptr<gchar, decltype(&g_free)> full(g_find_program_in_path(exe), &g_free);
    if (full) path = full.get();
  }
  return path;
}

}  // namespace

std::string defaultWebBrowserPath() {
  std::string path = executableOf(g_app_info_get_default_for_uri_scheme("http"));
  if (path.empty()) path = executableOf(g_app_info_get_default_for_type("text/html", FALSE));
  return path;
}

}  // namespace vornex::posix
