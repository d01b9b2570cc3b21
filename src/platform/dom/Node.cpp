#include "platform/dom/Node.h"

#include <algorithm>
#include <atomic>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/ElementTypes.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/PageHost.h"
#include "platform/dom/Style.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/Url.h"
#include "platform/dom/Window.h"

namespace vornex::dom {
namespace {

std::atomic<std::uint64_t> gNextUid{1};

const char* readyStateName(int v) {
  switch (v) {
    case 1: return "loading";
    case 2: return "loaded";
    case 3: return "interactive";
    case 4: return "complete";
    default: return "uninitialized";
  }
}

int readyStateNumber(std::string_view s) {
  if (s == "loading") return 1;
  if (s == "loaded") return 2;
  if (s == "interactive") return 3;
  if (s == "complete") return 4;
  return 0;
}

std::string boolText(bool b) { return b ? "True" : "False"; }
bool truthy(std::string_view v) {
  std::string l = text::toLower(text::trim(v));
  return !(l.empty() || l == "false" || l == "0" || l == "no");
}

// Attributes that hold an address, answered as the full address unless asked as written.
bool isAddressAttribute(std::string_view lowerName) {
  return lowerName == "href" || lowerName == "src" || lowerName == "action" || lowerName == "background" ||
         lowerName == "codebase" || lowerName == "data" || lowerName == "lowsrc" || lowerName == "dynsrc";
}

bool isOneOf(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Property names that are attributes of a different name.
std::string attributeForProperty(const std::string& lowerProp) {
  if (lowerProp == "classname") return "class";
  if (lowerProp == "httpequiv") return "http-equiv";
  if (lowerProp == "htmlfor") return "for";
  if (lowerProp == "acceptcharset") return "accept-charset";
  return lowerProp;
}

int pixels(const std::string& v) {
  double d = text::leadingNumber(v);
  if (d < -1e7 || d > 1e7) return 0;
  return static_cast<int>(d);
}

}  // namespace

Node::Node(platform::NodeType kind, std::string tagOrText) : kind_(kind), uid_(gNextUid++) {
  if (kind == platform::NodeType::Element) tag_ = text::toUpper(tagOrText);
  else text_ = std::move(tagOrText);
}

// Frees a deep tree without recursing once per level, so no page is too deep to drop.
Node::~Node() {
  std::vector<Ptr> pending = std::move(children_);
  while (!pending.empty()) {
    Ptr n = std::move(pending.back());
    pending.pop_back();
    if (n && n.use_count() == 1) {
      for (auto& c : n->children_) pending.push_back(std::move(c));
      n->children_.clear();
    }
  }
}

Node::Ptr Node::makeElement(const std::string& tag) { return Ptr(new Node(platform::NodeType::Element, tag)); }
Node::Ptr Node::makeText(std::string t) { return Ptr(new Node(platform::NodeType::Text, std::move(t))); }
Node::Ptr Node::makeComment(std::string t) { return Ptr(new Node(platform::NodeType::Comment, std::move(t))); }

std::string Node::typeName() const {
  switch (kind_) {
    case platform::NodeType::Text: return "HTMLDOMTextNode";
    case platform::NodeType::Comment: return "HTMLCommentElement";
    default: return elementTypeName(tag_);
  }
}

std::string Node::nodeName() const {
  switch (kind_) {
    case platform::NodeType::Text: return "#text";
    case platform::NodeType::Comment: return "#comment";
    default: return tag_;
  }
}

std::string Node::nodeValue() const { return kind_ == platform::NodeType::Element ? std::string() : text_; }

bool Node::setNodeValue(const std::string& value) {
  if (kind_ == platform::NodeType::Element) return false;
  text_ = value;
  if (auto d = document())
    if (auto o = d->observer()) o->textChanged(*this);
  return true;
}

std::string Node::id() const {
  auto* a = findAttribute("id");
  return a ? a->value : std::string();
}

std::string Node::toString() const {
  if (kind_ != platform::NodeType::Element) return text_;
  if (tag_ == "A" || tag_ == "AREA") return resolvedAttribute("href");
  return "[object]";
}

const Attribute* Node::findAttribute(std::string_view name) const {
  for (const auto& a : attrs_)
    if (text::iequals(a.name, name)) return &a;
  return nullptr;
}

std::string Node::resolvedAttribute(std::string_view name) const {
  auto* a = findAttribute(name);
  // An empty address points nowhere; it is not the page's own.
  if (!a || text::trim(a->value).empty()) return {};
  auto d = document();
  return d ? resolveUrl(d->URL(), a->value) : a->value;
}

std::optional<std::string> Node::getAttribute(const std::string& name, int flags) const {
  if (kind_ != platform::NodeType::Element) return std::nullopt;
  const Attribute* found = nullptr;
  if (flags & 1) {
    for (const auto& a : attrs_)
      if (a.name == name) found = &a;
  } else {
    found = findAttribute(name);
  }
  if (!found) return std::nullopt;
  if (!(flags & 2) && isAddressAttribute(text::toLower(name))) return resolvedAttribute(name);
  return found->value;
}

void Node::notifyAttribute(const std::string& name, const std::optional<std::string>& value) {
  if (auto d = document())
    if (auto o = d->observer()) o->attributeChanged(*this, name, value);
}

bool Node::setAttribute(const std::string& nameIn, const std::string& value) {
  if (kind_ != platform::NodeType::Element) return false;
  std::string name = text::toLower(text::trim(nameIn));
  if (name.empty()) return false;
  std::string stored = value;
  // The style attribute is kept in the browser's own form.
  if (name == "style") stored = writeCss(parseCss(value));
  bool found = false;
  for (auto& a : attrs_)
    if (a.name == name) {
      a.value = stored;
      a.hasValue = true;
      found = true;
    }
  if (!found) attrs_.push_back({name, stored, true});
  notifyAttribute(name, stored);
  return true;
}

bool Node::removeAttribute(const std::string& nameIn) {
  if (kind_ != platform::NodeType::Element) return false;
  std::string name = text::toLower(nameIn);
  auto it = std::remove_if(attrs_.begin(), attrs_.end(), [&](const Attribute& a) { return a.name == name; });
  if (it == attrs_.end()) return false;
  attrs_.erase(it, attrs_.end());
  notifyAttribute(name, std::nullopt);
  return true;
}

void Node::buildAttribute(std::string name, std::string value, bool hasValue) {
  for (const auto& a : attrs_)
    if (a.name == name) return;  // the first of two same-named attributes wins
  if (name == "style") value = writeCss(parseCss(value));
  attrs_.push_back({std::move(name), std::move(value), hasValue});
}

std::optional<std::string> Node::property(const std::string& nameIn) const {
  std::string p = text::toLower(text::trim(nameIn));
  // Members every node has.
  if (p == "nodename") return nodeName();
  if (p == "nodevalue") return nodeValue();
  if (p == "nodetype") return std::to_string(static_cast<int>(kind_));
  if (kind_ != platform::NodeType::Element) {
    if (p == "data") return text_;
    return std::nullopt;
  }
  const std::string& t = tag_;
  auto attr = [&](const char* n) -> std::string {
    auto* a = findAttribute(n);
    return a ? a->value : std::string();
  };
  if (p == "tagname") return tag_;
  if (p == "id") return id();
  if (p == "classname") return attr("class");
  if (p == "innertext" || p == "outertext") return innerText();
  if (p == "innerhtml") return innerHTML();
  if (p == "outerhtml") return outerHTML();
  if (p == "readystate") return readyState();
  if (p == "title") return attr("title");
  if (p == "offsetwidth") return std::to_string(offsetWidth());
  if (p == "offsetheight") return std::to_string(offsetHeight());
  // Event handlers: null when the element has none.
  if (p.size() > 2 && p.compare(0, 2, "on") == 0) {
    auto* a = findAttribute(p);
    if (!a) return std::nullopt;
    return a->value;
  }
  if (p == "href" && isOneOf(t, {"A", "AREA", "LINK", "BASE"})) return resolvedAttribute("href");
  if (p == "src" && isOneOf(t, {"IMG", "SCRIPT", "IFRAME", "FRAME", "EMBED", "INPUT", "BGSOUND"})) return resolvedAttribute("src");
  if (p == "codebase" && isOneOf(t, {"OBJECT", "APPLET"})) return resolvedAttribute("codebase");
  if (p == "action" && t == "FORM") return resolvedAttribute("action");
  if (p == "target" && isOneOf(t, {"A", "AREA", "FORM", "BASE"})) return attr("target");
  if (p == "name" && isOneOf(t, {"A", "INPUT", "SELECT", "TEXTAREA", "FORM", "FRAME", "IFRAME", "IMG", "MAP", "META",
                                 "OBJECT", "PARAM", "EMBED", "BUTTON", "APPLET"}))
    return attr("name");
  if (p == "type") {
    if (t == "INPUT") {
      std::string v = text::toLower(attr("type"));
      return v.empty() ? "text" : v;
    }
    if (t == "BUTTON") {
      std::string v = text::toLower(attr("type"));
      return v.empty() ? "submit" : v;
    }
    if (t == "SELECT") return findAttribute("multiple") ? "select-multiple" : "select-one";
    if (isOneOf(t, {"SCRIPT", "STYLE", "LINK", "EMBED", "OBJECT", "PARAM", "OL", "UL", "LI"})) return attr("type");
  }
  if (p == "value") {
    if (isOneOf(t, {"INPUT", "BUTTON", "OPTION", "PARAM", "LI"})) {
      if (t == "OPTION" && !findAttribute("value")) return innerText();
      return attr("value");
    }
    if (t == "TEXTAREA") return innerText();
    if (t == "SELECT") {
      Ptr first, chosen;
      std::vector<Ptr> stack(children_.rbegin(), children_.rend());
      while (!stack.empty()) {
        Ptr n = stack.back();
        stack.pop_back();
        if (n->tag_ == "OPTION") {
          if (!first) first = n;
          if (!chosen && n->findAttribute("selected")) chosen = n;
        }
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
      }
      Ptr o = chosen ? chosen : first;
      return o ? o->property("value") : std::string();
    }
  }
  if (t == "SCRIPT") {
    if (p == "text") return innerText();
    if (p == "event") return attr("event");
    if (p == "htmlfor") return attr("for");
    if (p == "defer") return boolText(findAttribute("defer") != nullptr);
  }
  if (t == "META") {
    if (p == "httpequiv") return attr("http-equiv");
    if (p == "content") return attr("content");
    if (p == "charset") return attr("charset");
  }
  if (t == "IMG" && p == "complete") {
    if (imageComplete_) return boolText(*imageComplete_);
    auto d = document();
    return boolText(d && d->readyState() == "complete");
  }
  if (t == "A" && p == "text") return innerText();
  if (isOneOf(p, {"checked", "disabled", "selected", "multiple", "readonly", "nowrap"})) return boolText(findAttribute(p) != nullptr);
  // Anything else the element carries as an attribute is a property of it too; an address
  // (an OBJECT's src, a TABLE's background) reads as the full address, as getAttribute gives it.
  std::string attrName = attributeForProperty(p);
  if (auto* a = findAttribute(attrName)) return isAddressAttribute(attrName) ? resolvedAttribute(attrName) : a->value;
  return std::nullopt;
}

bool Node::setProperty(const std::string& nameIn, const std::string& value) {
  std::string p = text::toLower(text::trim(nameIn));
  if (p == "nodevalue" || (p == "data" && kind_ != platform::NodeType::Element)) return setNodeValue(value);
  if (kind_ != platform::NodeType::Element) return false;
  if (p == "innertext") return setInnerText(value);
  if (p == "outertext") return setOuterText(value);
  if (p == "innerhtml") return setInnerHTML(value);
  if (p == "outerhtml") return setOuterHTML(value);
  if (p == "text" && (tag_ == "SCRIPT" || tag_ == "TITLE" || tag_ == "A")) return setInnerText(value);
  if (p == "value" && tag_ == "TEXTAREA") return setInnerText(value);
  if (p == "tagname" || p == "readystate" || p == "complete" || p == "nodename" || p == "nodetype" ||
      p == "offsetwidth" || p == "offsetheight")
    return false;
  if (isOneOf(p, {"defer", "checked", "disabled", "selected", "multiple", "readonly", "nowrap"})) {
    if (truthy(value)) {
      if (!findAttribute(p)) {
        attrs_.push_back({p, "", false});
        notifyAttribute(p, std::string());
      }
      return true;
    }
    removeAttribute(p);
    return true;
  }
  return setAttribute(attributeForProperty(p), value);
}

bool Node::isFlashObject() const {
  if (tag_ != "OBJECT" && tag_ != "EMBED") return false;
  auto* classid = findAttribute("classid");
  if (classid && text::icontains(classid->value, "D27CDB6E-AE6D-11cf-96B8-444553540000")) return true;
  auto* type = findAttribute("type");
  if (type && text::icontains(type->value, "application/x-shockwave-flash")) return true;
  for (const auto& c : children_)
    if (c->tag_ == "PARAM") {
      auto* n = c->findAttribute("name");
      if (n && (text::iequals(n->value, "movie") || text::iequals(n->value, "embedmovie"))) return true;
    }
  return false;
}

bool Node::callMethod(const std::string& nameIn, const std::vector<std::string>& args) {
  if (kind_ != platform::NodeType::Element) return false;
  std::string m = text::toLower(nameIn);
  if (m == "loadmovie" && isFlashObject()) {
    movie_ = args.size() > 1 ? args[1] : std::string();
    if (auto d = document())
      if (auto o = d->observer()) o->methodCalled(*this, nameIn);
    return true;
  }
  if (m == "removenode") return removeNode(!args.empty() && truthy(args[0]));
  if (m == "setattribute" && args.size() >= 2) return setAttribute(args[0], args[1]);
  if (m == "removeattribute" && !args.empty()) return removeAttribute(args[0]);
  auto d = document();
  return d && d->callScriptMethod(*this, nameIn, args);
}

std::shared_ptr<platform::IHTMLStyle> Node::style() {
  if (kind_ != platform::NodeType::Element) return nullptr;
  return std::make_shared<Style>(weak_from_this());
}

platform::ElementPtr Node::parentElement() const { return parent_.lock(); }

platform::ElementPtr Node::previousSibling() const {
  auto p = parent_.lock();
  if (!p) return nullptr;
  std::size_t i = indexInParent();
  return (i == std::string::npos || i == 0) ? nullptr : p->children_[i - 1];
}

platform::ElementPtr Node::nextSibling() const {
  auto p = parent_.lock();
  if (!p) return nullptr;
  std::size_t i = indexInParent();
  return (i == std::string::npos || i + 1 >= p->children_.size()) ? nullptr : p->children_[i + 1];
}

platform::ElementPtr Node::firstChild() const { return children_.empty() ? nullptr : children_.front(); }

platform::ElementList Node::childNodes() const { return platform::ElementList(children_.begin(), children_.end()); }

platform::ElementList Node::getElementsByTagName(const std::string& tagIn) const {
  platform::ElementList out;
  std::string want = text::toUpper(tagIn);
  std::vector<const Node*> stack;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->kind_ != platform::NodeType::Element) continue;
    if (want == "*" || n->tag_ == want) out.push_back(std::const_pointer_cast<Node>(n->shared_from_this()));
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

bool Node::contains(const platform::ElementPtr& other) const {
  auto* o = dynamic_cast<Node*>(other.get());
  for (const Node* n = o; n; n = n->parent_.lock().get())
    if (n == this) return true;
  return false;
}

platform::DocumentPtr Node::ownerDocument() const { return doc_.lock(); }

std::string Node::innerText() const {
  if (kind_ != platform::NodeType::Element) return text_;
  return visibleText(*this);
}

std::string Node::innerHTML() const {
  std::string out;
  writeInnerHtml(*this, out);
  return out;
}

std::string Node::outerHTML() const {
  std::string out;
  writeOuterHtml(*this, out);
  return out;
}

std::size_t Node::indexInParent() const {
  auto p = parent_.lock();
  if (!p) return std::string::npos;
  for (std::size_t i = 0; i < p->children_.size(); ++i)
    if (p->children_[i].get() == this) return i;
  return std::string::npos;
}

void Node::adoptInto(const std::shared_ptr<Document>& doc) {
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->doc_ = doc;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
}

void Node::buildAppend(const Ptr& child) {
  child->parent_ = weak_from_this();
  child->doc_ = doc_;
  children_.push_back(child);
}

bool Node::insertChild(const Ptr& child, std::size_t index) {
  if (!child || kind_ != platform::NodeType::Element || child.get() == this || child->contains(shared_from_this()))
    return false;
  if (auto old = child->parent_.lock()) old->removeChild(child);
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<long>(index), child);
  child->parent_ = weak_from_this();
  auto d = document();
  child->adoptInto(d);
  if (d)
    if (auto o = d->observer()) o->nodeInserted(*this, *child, index);
  return true;
}

bool Node::removeChild(const platform::ElementPtr& childIn) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const Ptr& c) { return c.get() == childIn.get(); });
  if (it == children_.end()) return false;
  Ptr child = *it;
  std::size_t index = static_cast<std::size_t>(it - children_.begin());
  children_.erase(it);
  child->parent_.reset();
  if (auto d = document())
    if (auto o = d->observer()) o->nodeRemoved(*this, *child, index);
  return true;
}

bool Node::removeNode(bool deep) {
  auto p = parent_.lock();
  if (!p) return false;
  std::size_t index = indexInParent();
  Ptr self = shared_from_this();
  if (!p->removeChild(self)) return false;
  if (!deep) {
    // The children stay where the node was.
    std::vector<Ptr> kids = children_;
    for (std::size_t i = 0; i < kids.size(); ++i) p->insertChild(kids[i], index + i);
  }
  return true;
}

bool Node::replaceChildren(std::vector<Ptr> kids) {
  while (!children_.empty()) removeChild(children_.back());
  for (auto& k : kids) appendChild(k);
  return true;
}

bool Node::setInnerText(const std::string& t) {
  if (kind_ != platform::NodeType::Element) return setNodeValue(t);
  if (isVoidElement(tag_)) return false;
  std::vector<Ptr> kids;
  if (!t.empty()) kids.push_back(makeText(t));
  bool ok = replaceChildren(std::move(kids));
  if (tag_ == "TITLE")
    if (auto d = document())
      if (auto o = d->observer()) o->titleChanged(*d);
  return ok;
}

bool Node::setOuterText(const std::string& t) {
  auto p = parent_.lock();
  if (!p) return false;
  std::size_t index = indexInParent();
  p->removeChild(shared_from_this());
  if (!t.empty()) p->insertChild(makeText(t), index);
  return true;
}

bool Node::setInnerHTML(const std::string& html) {
  if (kind_ != platform::NodeType::Element || isVoidElement(tag_)) return false;
  return replaceChildren(HtmlParser::parseFragment(tag_, html));
}

bool Node::setOuterHTML(const std::string& html) {
  auto p = parent_.lock();
  if (!p || kind_ != platform::NodeType::Element) return false;
  std::size_t index = indexInParent();
  auto kids = HtmlParser::parseFragment(p->tag_, html);
  p->removeChild(shared_from_this());
  for (std::size_t i = 0; i < kids.size(); ++i) p->insertChild(kids[i], index + i);
  return true;
}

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

std::string Node::readyState() const { return readyStateName(readyStateValue()); }

int Node::readyStateValue() const {
  if (kind_ != platform::NodeType::Element) return 0;
  auto d = document();
  if (!d) return 0;
  int v = readyStateNumber(d->readyState());
  if (tag_ == "IMG" && imageComplete_ && !*imageComplete_ && v == 4) return 1;
  return v;
}

std::shared_ptr<platform::ITextRange> Node::createTextRange() {
  if (kind_ != platform::NodeType::Element) return nullptr;
  return std::make_shared<TextRange>(shared_from_this());
}

platform::WindowPtr Node::contentWindow() const { return content_; }

void Node::collectText(std::string& out) const { out += visibleText(*this); }

}  // namespace vornex::dom
