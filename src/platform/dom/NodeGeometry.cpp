// Where an element sits and how big it is: what its inline style (or its width and height
// attributes) says, added up through the placed elements around it.
#include <algorithm>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/Node.h"
#include "platform/dom/PageHost.h"
#include "platform/dom/Style.h"

namespace vornex::dom {
namespace {

int pixels(const std::string& v) {
  double d = text::leadingNumber(v);
  if (d < -1e7 || d > 1e7) return 0;
  return static_cast<int>(d);
}

}  // namespace

Node::Placement Node::placement() const {
  Placement pl;
  if (kind_ != platform::NodeType::Element) return pl;
  auto* styleAttr = findAttribute("style");
  if (!styleAttr) return pl;
  std::string left, top, width, height;
  for (const auto& d : parseCss(styleAttr->value)) {
    if (d.name == "left") left = d.value;
    else if (d.name == "top") top = d.value;
    else if (d.name == "width") width = d.value;
    else if (d.name == "height") height = d.value;
    else if (d.name == "z-index") pl.zIndex = static_cast<long>(text::leadingNumber(d.value));
    else if (d.name == "display") pl.displayNone = text::iequals(text::trim(d.value), "none");
    else if (d.name == "visibility") {
      std::string v = text::toLower(text::trim(d.value));
      if (v == "hidden" || v == "collapse") pl.visible = false;
      else if (v == "visible") pl.visible = true;
    }
  }
  if (left.empty() && top.empty()) return pl;
  auto size = [&](std::string v, const char* name) {
    if (v.empty())
      if (auto* a = findAttribute(name)) v = a->value;
    return pixels(v);
  };
  pl.box = platform::Rect{pixels(left), pixels(top), size(width, "width"), size(height, "height")};
  return pl;
}

std::optional<platform::Rect> Node::box() const {
  auto own = placement().box;
  if (!own) return std::nullopt;
  // Placed within the nearest placed ancestor, which is placed within its own: the offsets of
  // every placed ancestor add up. One walk up, so a deep page costs its depth and no more.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto pb = p->placement().box) {
      own->left += pb->left;
      own->top += pb->top;
    }
  return own;
}

int Node::offsetWidth() const {
  if (kind_ != platform::NodeType::Element) return 0;
  if (auto d = document())
    if (auto h = d->host())
      if (auto b = h->boxOf(*this)) return b->width;
  if (tag_ == "HTML" || tag_ == "BODY" || tag_ == "FRAMESET") {
    auto d = document();
    return d ? d->clientWidth() : 0;
  }
  auto st = const_cast<Node*>(this)->style();
  std::string w = st->width();
  if (w.empty())
    if (auto* a = findAttribute("width")) w = a->value;
  return std::max(0, pixels(w));
}

int Node::offsetHeight() const {
  if (kind_ != platform::NodeType::Element) return 0;
  if (auto d = document())
    if (auto h = d->host())
      if (auto b = h->boxOf(*this)) return b->height;
  if (tag_ == "HTML" || tag_ == "BODY" || tag_ == "FRAMESET") {
    auto d = document();
    return d ? d->clientHeight() : 0;
  }
  auto st = const_cast<Node*>(this)->style();
  std::string h = st->height();
  if (h.empty())
    if (auto* a = findAttribute("height")) h = a->value;
  return std::max(0, pixels(h));
}

}  // namespace vornex::dom
