#pragma once
// Runs a scenario script on the simulated desktop. Commands come from a registry that each
// subsystem adds to; a command reads its words, acts, and writes what it shows to the transcript.
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "scenario/Registry.h"
#include "scenario/Script.h"

namespace vornex::scenario {

class Runner {
 public:
  Runner(sim::SimDesktop& desk, const Registry& registry, std::string scriptName);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // 0 when every line ran and every expectation held; 1 for a failed expectation; 2 for a
  // command that could not run. The failure goes to errors.
  int run(const std::vector<Statement>& script, std::ostream& errors);

  sim::SimDesktop& desk() { return desk_; }
  const Registry& registry() const { return registry_; }
  void say(const std::string& source, const std::string& text) { desk_.transcript().line(source, text); }

  // Per-subsystem state kept for the length of the run, made on first use and destroyed in the
  // reverse order of creation.
  template <class T>
  T& ext() {
    auto key = std::type_index(typeid(T));
    auto it = extIndex_.find(key);
    if (it != extIndex_.end()) return *static_cast<T*>(exts_[it->second].first.get());
    auto p = std::make_shared<T>(*this);
    exts_.push_back({p, key});
    extIndex_[key] = exts_.size() - 1;
    return *p;
  }
  // Runs at the end of the script, in the reverse order of registration (e.g. stop programs).
  void atFinish(std::function<void()> f) { finish_.push_back(std::move(f)); }

  // Expectations walk forward through the output: each expect searches from where the previous
  // match ended and, when it finds its text, moves there. expect-not leaves the mark alone.
  std::string outputSinceMark() const;
  // Offset of text in the output at or after the mark, or npos.
  std::size_t findSinceMark(const std::string& text) const;
  void moveMarkTo(std::size_t offset) { mark_ = offset; }

 private:
  sim::SimDesktop& desk_;
  const Registry& registry_;
  std::string scriptName_;
  std::size_t mark_ = 0;
  std::vector<std::pair<std::shared_ptr<void>, std::type_index>> exts_;
  std::map<std::type_index, std::size_t> extIndex_;
  std::vector<std::function<void()>> finish_;
};

// Argument helpers for commands (the registry has checked every word against the form already).
std::string joinFrom(const Statement& s, std::size_t from);
long long toNumber(const std::string& word, const std::string& what);
// A window by handle or exact caption; throws when there is none.
platform::WindowHandle needWindow(Runner& r, const std::string& ref);

// Thrown by expect/expect-not.
struct ExpectationFailed : ScenarioError {
  using ScenarioError::ScenarioError;
};

}  // namespace vornex::scenario
