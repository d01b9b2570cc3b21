#pragma once
// What a page's tree can't answer by itself when the page lives in a real browser: where its
// elements really are, and the values of its scripts' variables. The browser that hosts a page
// answers; nullopt leaves the tree's own answer (from inline styles and plain declarations), as
// the simulated browser has it.
#include <memory>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace vornex::dom {

class Document;
class Node;

class PageHost {
 public:
  virtual ~PageHost() = default;
  // The element's box as laid out, in the page's client pixels.
  virtual std::optional<platform::Rect> boxOf(const Node& /*element*/) { return std::nullopt; }
  // The element at a point of the page area: a null pointer inside the answer means none.
  virtual std::optional<std::shared_ptr<Node>> elementFromPoint(const Document& /*doc*/, int /*x*/, int /*y*/) {
    return std::nullopt;
  }
  // A script variable of the page's window; the inner nullopt means the page has no such number.
  virtual std::optional<std::optional<double>> scriptVariable(const Document& /*doc*/, const std::string& /*name*/) {
    return std::nullopt;
  }
};

}  // namespace vornex::dom
