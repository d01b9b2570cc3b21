// Building a page tree from any markup, as the simulated browser does, then printing it back and
// reading its text. The tree never grows deeper than the parser's nesting limit allows, and no
// element carries more attributes than its limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dom/Document.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/HtmlWriter.h"

using namespace vornex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  auto doc = dom::Document::fromHtml(html, "http://fuzz.example/");
  auto root = std::dynamic_pointer_cast<dom::Node>(doc->documentElement());
  if (!root) return 0;
  // Depth and attributes, without recursion.
  std::vector<std::pair<const dom::Node*, std::size_t>> todo{{root.get(), 1}};
  while (!todo.empty()) {
    auto [n, depth] = todo.back();
    todo.pop_back();
    if (depth > dom::HtmlParser::kMaxDepth + 1) __builtin_trap();
    if (n->attributes().size() > dom::HtmlParser::kMaxAttributes) __builtin_trap();
    for (const auto& c : n->children()) todo.push_back({c.get(), depth + 1});
  }
  std::string out;
  dom::writeOuterHtml(*root, out);
  (void)dom::visibleText(*root);
  (void)dom::HtmlParser::parseFragment("DIV", html);
  return 0;
}
