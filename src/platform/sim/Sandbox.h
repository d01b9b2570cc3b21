#pragma once
// The fresh folder every simulated run works in. Nothing outside it is read or written:
// program folder, home, per-user and machine-wide data and settings, start-up folders, temp.
#include <string>
#include <utility>
#include <vector>

namespace vornex::sim {

class Sandbox {
 public:
  // An empty root makes a new folder under the system's temp folder; keep leaves it on disk.
  explicit Sandbox(std::string root = {}, bool keep = false);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }
  // Each folder ends without a separator.
  std::string program() const { return root_ + "/program"; }
  std::string home() const { return root_ + "/home/user"; }
  std::string userData() const { return home() + "/.local/share"; }
  std::string userConfig() const { return home() + "/.config"; }
  std::string userStartup() const { return userConfig() + "/autostart"; }
  std::string machineData() const { return root_ + "/machine/share"; }
  std::string machineConfig() const { return root_ + "/machine/etc"; }
  std::string machineStartup() const { return root_ + "/machine/xdg/autostart"; }
  std::string temp() const { return root_ + "/tmp"; }

  // Script variables and the folders they stand for, longest path first.
  std::vector<std::pair<std::string, std::string>> variables() const;
  // $NAME/rest -> full path; anything else is taken relative to the sandbox root.
  std::string resolve(const std::string& scriptPath) const;
  // Full path -> $NAME/rest where a variable covers it.
  std::string display(const std::string& fullPath) const;

 private:
  std::string root_;
  bool keep_;
};

}  // namespace vornex::sim
