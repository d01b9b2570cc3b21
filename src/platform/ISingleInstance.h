#pragma once
// How a later start of the program reaches the one already running for the same user, on a
// desktop where processes cannot see each other's windows. Only the same user can reach it.
#include <functional>
#include <string>

namespace vornex::platform {

class ISingleInstance {
 public:
  enum class Claim {
    First,        // this process is now the running instance
    Running,      // another instance of this user runs and takes requests
    Unavailable,  // no channel could be set up; the caller runs as if alone
  };
  virtual ~ISingleInstance() = default;
  // Tries to become the running instance. After First, each request of a later start arrives
  // through onRequest, on the user-interface thread, for as long as this object lives.
  virtual Claim claim(std::function<void(const std::string& request)> onRequest) = 0;
  // Hands one request (one line of text) to the running instance; true once it has taken it.
  virtual bool send(const std::string& request) = 0;
};

}  // namespace vornex::platform
