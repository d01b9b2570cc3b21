#pragma once
// The shared error routine. A procedure that hits a failure it can step over reports it here
// with its procedure and module labels and carries on with its next step. Nothing reaches the
// user by this path; the reports go to a debug log only when VORNEX_DEBUG_LOG names a file.
//
// Where the reports go can be replaced for a while (ErrorSinkScope), so that a test can see the
// error paths of the code it runs.
#include <functional>
#include <string_view>

namespace vornex {

void reportError(std::string_view procedure, std::string_view module, std::string_view what);

using ErrorSink = std::function<void(std::string_view procedure, std::string_view module, std::string_view what)>;

// While it lives, every report goes to sink instead of the debug log; scopes nest, and the one
// made last is served. One thread only (the program's, which runs every procedure).
class ErrorSinkScope {
 public:
  explicit ErrorSinkScope(ErrorSink sink);
  ~ErrorSinkScope();
  ErrorSinkScope(const ErrorSinkScope&) = delete;
  ErrorSinkScope& operator=(const ErrorSinkScope&) = delete;

 private:
  friend void reportError(std::string_view, std::string_view, std::string_view);
  ErrorSink sink_;
  ErrorSinkScope* previous_;
};

}  // namespace vornex
