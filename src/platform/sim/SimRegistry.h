#pragma once
// The settings store of the simulated desktop: the real file store, with both roots inside the
// sandbox, and a transcript line for every change:
//   registry: created key HKCU\SOFTWARE\www.advornex.example\Ad Vornex\Settings
//   registry: HKCU\SOFTWARE\www.advornex.example\Ad Vornex\Settings "Permission" = "True"
//   registry: HKLM\SYSTEM\CurrentControlSet\Services\Messenger "Start" = dword:00000004
//   registry: deleted value HKCU\... "Name"
//   registry: deleted key HKCU\...
//   registry: could not create key HKLM\... (machine root not writable)
//   registry: could not write HKLM\... "Name" (machine root not writable)
// A script can make the machine root unwritable. Scenario runs are often made as the
// administrator, whom file modes do not stop, so the switch is honoured here and not left to
// the files.
#include "platform/posix/PosixRegistry.h"
#include "platform/sim/Sandbox.h"
#include "platform/sim/Transcript.h"

namespace vornex::sim {

class SimRegistry : public platform::IRegistry {
 public:
  SimRegistry(const Sandbox& box, Transcript& transcript);

  void setMachineRootWritable(bool on) { machineWritable_ = on; }
  bool machineRootWritable() const { return machineWritable_; }
  posix::PosixRegistry& store() { return real_; }
  // "HKCU\path" or "HKLM\path".
  static std::string display(platform::RegRoot root, const std::string& subKey);
  // "text" quoted, or dword:0000000a.
  static std::string display(const platform::RegValue& value);

  bool keyExists(platform::RegRoot root, const std::string& subKey) const override {
    return real_.keyExists(root, subKey);
  }
  bool createKey(platform::RegRoot root, const std::string& subKey, bool* existed = nullptr) override;
  bool deleteKey(platform::RegRoot root, const std::string& subKey) override;
  std::optional<platform::RegValue> readValue(platform::RegRoot root, const std::string& subKey,
                                              const std::string& name) const override {
    return real_.readValue(root, subKey, name);
  }
  bool writeValue(platform::RegRoot root, const std::string& subKey, const std::string& name,
                  const platform::RegValue& value) override;
  bool deleteValue(platform::RegRoot root, const std::string& subKey, const std::string& name) override;
  std::vector<std::string> subKeys(platform::RegRoot root, const std::string& subKey) const override {
    return real_.subKeys(root, subKey);
  }
  std::vector<std::string> valueNames(platform::RegRoot root, const std::string& subKey) const override {
    return real_.valueNames(root, subKey);
  }
  int lastError() const override { return blockedLast_ ? kAccessDenied : real_.lastError(); }

 private:
  static constexpr int kAccessDenied = 13;  // EACCES
  // True (and the error set) when the script has made this root unwritable.
  bool blocked(platform::RegRoot root);
  std::string why() const;

  Transcript& transcript_;
  posix::PosixRegistry real_;
  bool machineWritable_ = true;
  bool blockedLast_ = false;
};

}  // namespace vornex::sim
