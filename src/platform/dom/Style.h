#pragma once
// An element's inline style: the declarations of its "style" attribute, read from and written
// back to that attribute, so the attribute and the style never disagree.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IHtml.h"

namespace vornex::dom {

class Node;

struct CssDeclaration {
  std::string name;  // CSS form, lower case: "z-index"
  std::string value;
};

// "LEFT: 10px; z-index:2" -> {left, 10px}, {z-index, 2}. A later declaration of the same
// property replaces the earlier one.
std::vector<CssDeclaration> parseCss(std::string_view text);
// Written as the browser writes a style: "LEFT: 10px; Z-INDEX: 2".
std::string writeCss(const std::vector<CssDeclaration>& decls);
// "zIndex", "ZINDEX", "z-index" and "Z-Index" all name "z-index".
std::string cssPropertyName(std::string_view name);

class Style : public platform::IHTMLStyle {
 public:
  explicit Style(std::weak_ptr<Node> element) : element_(std::move(element)) {}
  std::string get(const std::string& property) const override;
  bool set(const std::string& property, const std::string& value) override;
  std::string cssText() const override;

 private:
  std::weak_ptr<Node> element_;
};

}  // namespace vornex::dom
