/*
 * Creates and owns a folder tree holding program, home, user, machine and temp folders, maps
 * folder variables such as $TEMP to paths inside it, and turns full paths back into that notation.
 * resolve and display both work from the list in variables(), so each undoes the other. Unless
 * kept, the destructor deletes the whole tree.
 */
#include "platform/sim/Sandbox.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/Text.h"

namespace vornex::sim {
namespace fs = std::filesystem;

Sandbox::Sandbox(std::string root, bool keep) : keep_(keep) {
  if (root.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string tmpl = base + "/vornex-sim-XXXXXX";
    // mkdtemp replaces the Xs in place, which is why the writable buffer of tmpl is passed.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a sandbox folder under " + base);
    root = tmpl;
  } else {
    fs::create_directories(root);
  }
  // Normalised and stripped of trailing slashes so that the prefix checks in resolve and display
  // compare like with like.
  root_ = fs::absolute(root).lexically_normal().string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  for (const auto& f : {program(), home(), userData(), userConfig(), userStartup(), machineData(), machineConfig(),
                        machineStartup(), temp()})
    fs::create_directories(f);
}

Sandbox::~Sandbox() {
  if (keep_) return;
  // The error_code overloads keep the destructor from throwing; an error just ends the walk or the
  // removal.
  std::error_code ec;
  // Folders a script made read-only must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

std::vector<std::pair<std::string, std::string>> Sandbox::variables() const {
  return {
      {"$STARTUP", userStartup()},
      {"$COMMONSTARTUP", machineStartup()},
      {"$APPDATA", userData()},
      {"$CONFIG", userConfig()},
      {"$COMMONAPPDATA", machineData()},
      {"$MACHINECONFIG", machineConfig()},
      {"$PROGRAM", program()},
      {"$HOME", home()},
      {"$TEMP", temp()},
      {"$SANDBOX", root_},
  };
}

std::string Sandbox::resolve(const std::string& p) const {
  std::string full;
  if (!p.empty() && p[0] == '$') {
    // The variable runs up to the first slash: "$TEMP/a/../b" looks up $TEMP and appends
    // "/a/../b", which normalises to the temp folder plus "/b".
    std::size_t end = p.find('/');
    std::string name = p.substr(0, end);
    for (const auto& [var, folder] : variables())
      if (var == name) full = end == std::string::npos ? folder : folder + p.substr(end);
    if (full.empty()) throw std::runtime_error("unknown folder variable " + name);
  } else {
    if (!p.empty() && p[0] == '/') throw std::runtime_error("paths must stay inside the sandbox: " + p);
    full = root_ + "/" + p;
  }
  // ".." must not lead out of the sandbox.
  std::string norm = fs::path(full).lexically_normal().string();
  while (norm.size() > 1 && norm.back() == '/') norm.pop_back();
  // Comparing with root_ plus a slash also rejects a sibling such as root_ + "-x"; "../x"
  // normalises above root_ and throws.
  if (norm != root_ && !text::startsWith(norm, root_ + "/"))
    throw std::runtime_error("paths must stay inside the sandbox: " + p);
  return norm;
}

std::string Sandbox::display(const std::string& full) const {
  // The first variable whose folder holds the path wins, so the order in variables() decides
  // between nested folders.
  for (const auto& [var, folder] : variables()) {
    if (full == folder) return var;
    if (text::startsWith(full, folder + "/")) return var + full.substr(folder.size());
  }
  return full;
}

}  // namespace vornex::sim
