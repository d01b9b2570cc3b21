/*
 * Wraps the file-backed registry store so that every change is told to the transcript and the
 * machine root can be refused. Each changing call first asks blocked(), which records whether a
 * refusal came from the switch. why() and lastError() then give that reason or the store's own
 * errno. Notices from the store are rewritten with sandbox variable names before they are told.
 */
#include "platform/sim/SimRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/Text.h"

namespace vornex::sim {
using platform::RegRoot;

SimRegistry::SimRegistry(const Sandbox& box, Transcript& transcript)
    : transcript_(transcript), real_(posix::PosixRegistry::filesUnder(box.userConfig(), box.machineConfig())) {
  // The sink keeps a reference to box, so the sandbox must outlive this registry.
  real_.setNoticeSink([this, &box](const std::string& text) {
    // Full sandbox paths would make transcripts differ from run to run.
    std::string t = text;
    // Only a folder followed by "/" is replaced; a bare folder path is left as it is.
    for (const auto& [var, folder] : box.variables()) t = text::replaceAll(t, folder + "/", var + "/");
    transcript_.line("registry", t);
  });
}

std::string SimRegistry::display(RegRoot root, const std::string& subKey) {
  std::string k = subKey;
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  return std::string(root == RegRoot::CurrentUser ? "HKCU" : "HKLM") + (k.empty() ? "" : "\\" + k);
}

std::string SimRegistry::display(const platform::RegValue& v) {
  if (v.type == platform::RegType::String) return Transcript::quote(v.text);
  // "dword:" plus eight hex digits and the terminator fit the buffer. For example, 10 shows as
  // dword:0000000a.
  char buf[24];
  std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.number));
  return buf;
}

bool SimRegistry::blocked(RegRoot root) {
  // Recomputed on every changing call and cleared when the root is allowed, so it describes only
  // the latest change.
  blockedLast_ = root == RegRoot::LocalMachine && !machineWritable_;
  return blockedLast_;
}

std::string SimRegistry::why() const {
  if (blockedLast_) return "machine root not writable";
  return std::strerror(real_.lastError());
}

bool SimRegistry::createKey(RegRoot root, const std::string& subKey, bool* existed) {
  // Cleared first so the caller sees false on failure too.
  if (existed) *existed = false;
  bool was = false;
  // When blocked, the store is never touched.
  bool ok = !blocked(root) && real_.createKey(root, subKey, &was);
  // A key that already existed is told nothing.
  if (!ok) transcript_.line("registry", "could not create key " + display(root, subKey) + " (" + why() + ")");
  else if (!was) transcript_.line("registry", "created key " + display(root, subKey));
  if (existed) *existed = was;
  return ok;
}

bool SimRegistry::deleteKey(RegRoot root, const std::string& subKey) {
  bool ok = !blocked(root) && real_.deleteKey(root, subKey);
  if (ok) transcript_.line("registry", "deleted key " + display(root, subKey));
  else if (blockedLast_ || real_.lastError() != ENOENT)
    transcript_.line("registry", "could not delete key " + display(root, subKey) + " (" + why() + ")");
  return ok;
}

bool SimRegistry::writeValue(RegRoot root, const std::string& subKey, const std::string& name,
                             const platform::RegValue& value) {
  bool ok = !blocked(root) && real_.writeValue(root, subKey, name, value);
  // An empty name is the key's default value, shown as @.
  std::string what = display(root, subKey) + " " + (name.empty() ? std::string("@") : Transcript::quote(name));
  if (ok) transcript_.line("registry", what + " = " + display(value));
  else transcript_.line("registry", "could not write " + what + " (" + why() + ")");
  return ok;
}

bool SimRegistry::deleteValue(RegRoot root, const std::string& subKey, const std::string& name) {
  bool ok = !blocked(root) && real_.deleteValue(root, subKey, name);
  std::string what = display(root, subKey) + " " + (name.empty() ? std::string("@") : Transcript::quote(name));
  if (ok) transcript_.line("registry", "deleted value " + what);
  else if (blockedLast_ || real_.lastError() != ENOENT)
    transcript_.line("registry", "could not delete value " + what + " (" + why() + ")");
  return ok;
}

}  // namespace vornex::sim
