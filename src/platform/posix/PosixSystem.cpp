/*
 * Answers the system questions through POSIX calls: uname gives the kernel release, which
 * releaseNumbers splits into three numbers; getpwuid_r on the real user id gives the login name;
 * malloc_trim hands freed heap memory back to the system.
 */
#include "platform/posix/PosixSystem.h"

#include <malloc.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace vornex::posix {

// Takes up to three runs of digits joined by dots from the start of the text, and any part not
// reached stays 0. "6.1.0-18-amd64" stops at the '-' after 0, giving 6, 1, 0; "5.15" gives 5, 15,
// 0; "abc" gives 0, 0, 0.
void PosixSystem::releaseNumbers(const std::string& release, int& major, int& minor, int& build) {
  int parts[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    long v = 0;
    bool any = false;
    // Stopping once v reaches 100000 keeps it within int; the next character is then still a
    // digit, not '.', so parsing ends there.
    while (i < release.size() && release[i] >= '0' && release[i] <= '9' && v < 100000) {
      v = v * 10 + (release[i++] - '0');
      any = true;
    }
    if (!any) break;
    parts[k] = static_cast<int>(v);
    if (i >= release.size() || release[i] != '.') break;
    ++i;
  }
  major = parts[0];
  minor = parts[1];
  build = parts[2];
}

platform::OsVersion PosixSystem::osVersion() const {
  platform::OsVersion v;
  utsname u{};
  // When uname fails, v is returned as it was default-constructed, without ok set.
  if (::uname(&u) != 0) return v;
  v.ok = true;
  v.platformId = 2;
  releaseNumbers(u.release, v.major, v.minor, v.build);
  // Whatever the kernel's numbering, this system has every facility of the newest class; the
  // numbers stay the kernel's own, for the version text.
  v.platformClass = 2;
  return v;
}

std::string PosixSystem::loginName() const {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // With a fixed buffer, an entry too large for it makes getpwuid_r fail, and the name comes back
  // empty.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name) return {};
  return found->pw_name;
}

void PosixSystem::trimMemory() { ::malloc_trim(0); }

}  // namespace vornex::posix
