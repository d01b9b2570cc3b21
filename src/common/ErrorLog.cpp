/*
 * Routes each report to the innermost live ErrorSinkScope, kept as a stack through each scope's
 * link to the one before it, or to the debug log when none is live.
 */
#include "common/ErrorLog.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace vornex {
namespace {

// The innermost scope that replaces the debug log; null: the debug log.
ErrorSinkScope*& currentScope() {
  static ErrorSinkScope* scope = nullptr;
  return scope;
}

void writeDebugLog(std::string_view procedure, std::string_view module, std::string_view what) {
  const char* path = std::getenv("VORNEX_DEBUG_LOG");
  // The variable is read and the file opened for each report; no path, or a file that cannot open,
  // drops the report.
  if (path == nullptr || *path == '\0') return;
  std::ofstream out(path, std::ios::app);
  if (!out) return;
  out << module << '.' << procedure << ": " << what << '\n';
}

}  // namespace

ErrorSinkScope::ErrorSinkScope(ErrorSink sink) : sink_(std::move(sink)), previous_(currentScope()) {
  currentScope() = this;
}

ErrorSinkScope::~ErrorSinkScope() { currentScope() = previous_; }

void reportError(std::string_view procedure, std::string_view module, std::string_view what) {
  ErrorSinkScope* scope = currentScope();
  if (scope == nullptr) {
    writeDebugLog(procedure, module, what);
    return;
  }
  // A scope with an empty sink swallows reports instead of passing them to the debug log.
  if (scope->sink_) scope->sink_(procedure, module, what);
}

}  // namespace vornex
