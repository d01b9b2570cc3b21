/*
 * Implements the tree node behind the script-facing element, text and comment interfaces. Parents
 * own their children through shared pointers, while each child holds only weak links to its parent
 * and document, so a detached subtree lives only while something still holds it. insertChild,
 * removeChild, setAttribute, removeAttribute and setNodeValue report to the document's observer
 * when the node belongs to a document that has one; buildAppend and buildAttribute set up a tree
 * without notifying. Markup goes out through the HtmlWriter functions and comes in through
 * HtmlParser::parseFragment, and the deep walks here use explicit stacks or parent loops instead
 * of recursion.
 */
#include "platform/dom/Node.h"

#include <algorithm>
#include <atomic>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/ElementTypes.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/Style.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/Url.h"
#include "platform/dom/Window.h"

namespace vornex::dom {
namespace {

// Atomic, so nodes built on different threads still draw distinct uids; numbering starts at 1.
std::atomic<std::uint64_t> gNextUid{1};

}  // namespace

Node::Node(platform::NodeType kind, std::string tagOrText) : kind_(kind), uid_(gNextUid++) {
  // Tags are stored upper-case, and every tag comparison in this file relies on that: "img"
  // becomes "IMG".
  if (kind == platform::NodeType::Element) tag_ = text::toUpper(tagOrText);
  else text_ = std::move(tagOrText);
}

// Frees a deep tree without recursing once per level, so no page is too deep to drop.
Node::~Node() {
  // A child whose last owner is this list has its own children moved into the list before it dies,
  // so each node is destroyed childless and nothing recurses; a child still held elsewhere keeps
  // its children.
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

// Elements have no node value; text and comments return their text.
std::string Node::nodeValue() const { return kind_ == platform::NodeType::Element ? std::string() : text_; }

bool Node::setNodeValue(const std::string& value) {
  if (kind_ == platform::NodeType::Element) return false;
  text_ = value;
  // The observer is told only for a node attached to a document that has an observer.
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
  // Links turn into their resolved href; every other element becomes "[object]".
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
  // Without a document there is no base address, so the value comes back as written.
  auto d = document();
  return d ? resolveUrl(d->URL(), a->value) : a->value;
}

std::optional<std::string> Node::getAttribute(const std::string& name, int flags) const {
  if (kind_ != platform::NodeType::Element) return std::nullopt;
  const Attribute* found = nullptr;
  // Flag 1 asks for an exact-case name and takes the last such attribute; flag 2 returns address
  // attributes as written rather than resolved.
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
  // Names are trimmed and lower-cased, so " HREF " sets href; a name that is blank after trimming
  // is refused.
  std::string name = text::toLower(text::trim(nameIn));
  if (name.empty()) return false;
  std::string stored = value;
  // The style attribute is kept in the browser's own form.
  if (name == "style") stored = writeCss(parseCss(value));
  bool found = false;
  // Every attribute already stored under the name is overwritten and gets hasValue, so a valueless
  // attribute gains a value.
  for (auto& a : attrs_)
    if (a.name == name) {
      a.value = stored;
      a.hasValue = true;
      found = true;
    }
  if (!found) attrs_.push_back({name, stored, true});
  // Observers get the stored value, which for style is the rewritten CSS rather than what was
  // passed.
  notifyAttribute(name, stored);
  return true;
}

bool Node::removeAttribute(const std::string& nameIn) {
  if (kind_ != platform::NodeType::Element) return false;
  std::string name = text::toLower(nameIn);
  // Matches the lower-cased name exactly and removes every copy; a miss returns false without
  // notifying.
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

std::shared_ptr<platform::IHTMLStyle> Node::style() {
  if (kind_ != platform::NodeType::Element) return nullptr;
  // Each call makes a new Style that holds only a weak link back to the node.
  return std::make_shared<Style>(weak_from_this());
}

platform::ElementPtr Node::parentElement() const { return parent_.lock(); }

platform::ElementPtr Node::previousSibling() const {
  auto p = parent_.lock();
  if (!p) return nullptr;
  std::size_t i = indexInParent();
  // npos from indexInParent means the parent no longer lists this node.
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
    // Matches come in document order; const_pointer_cast lets this const walk hand out mutable
    // shared pointers to them.
    if (want == "*" || n->tag_ == want) out.push_back(std::const_pointer_cast<Node>(n->shared_from_this()));
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

bool Node::contains(const platform::ElementPtr& other) const {
  // A pointer of another type casts to null and the loop finds nothing; a node counts as
  // containing itself.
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

bool Node::outerHTMLContainsAny(const std::vector<std::string_view>& texts) const {
  return outerHtmlContainsAny(*this, texts);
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
    // Every node in the subtree is pointed at doc, which is null when the new parent is detached.
    n->doc_ = doc;
    for (auto& c : n->children_) stack.push_back(c.get());
  }
}

// Used while building a tree: it links parent and document but checks for no cycle and notifies no
// one.
void Node::buildAppend(const Ptr& child) {
  child->parent_ = weak_from_this();
  child->doc_ = doc_;
  children_.push_back(child);
}

bool Node::insertChild(const Ptr& child, std::size_t index) {
  // Refuses to insert a node into itself or into its own descendant, either of which would make a
  // cycle.
  if (!child || kind_ != platform::NodeType::Element || child.get() == this || child->contains(shared_from_this()))
    return false;
  // A child taken from elsewhere is first removed there, with its own removal notice.
  if (auto old = child->parent_.lock()) old->removeChild(child);
  // An index past the end appends.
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
  // Held locally so the child outlives its erasure until the observer has been told.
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
  // Empty text leaves the element with no children, not with an empty text node.
  if (!t.empty()) kids.push_back(makeText(t));
  bool ok = replaceChildren(std::move(kids));
  // Only TITLE sends titleChanged, and only after its children have been replaced.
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
  // Empty text simply removes the node.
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
  // Parsed with the parent's tag as context, since that is where the nodes land, and parsed before
  // the node is removed.
  auto kids = HtmlParser::parseFragment(p->tag_, html);
  p->removeChild(shared_from_this());
  for (std::size_t i = 0; i < kids.size(); ++i) p->insertChild(kids[i], index + i);
  return true;
}

std::string Node::readyState() const { return std::string(platform::readyStateName(readyStateValue())); }

platform::ReadyState Node::readyStateValue() const {
  // Non-elements and elements outside a document report uninitialized.
  if (kind_ != platform::NodeType::Element) return platform::kUninitialized;
  auto d = document();
  if (!d) return platform::kUninitialized;
  platform::ReadyState v = d->readyStateValue();
  // An image that did not arrive is still loading on a page that has.
  if (tag_ == "IMG" && imageComplete_ && !*imageComplete_ && v == platform::kComplete) return platform::kLoading;
  // Each element passes through the states of its own loading. One that fetches nothing (a META, a
  // DIV, an inline script) has all it needs once the parse has passed it, and the parse is over when
  // the page turns interactive; one that fetches something arrives with the page.
  if (v == platform::kInteractive && !fetchesContent()) return platform::kComplete;
  // Otherwise the element mirrors the document: on an interactive page an IMG stays interactive
  // while a DIV has already reported complete.
  return v;
}

bool Node::fetchesContent() const {
  static constexpr std::string_view kFetching[] = {"IMG",   "OBJECT", "EMBED",   "APPLET", "IFRAME",
                                                   "FRAME", "LINK",   "BGSOUND", "VIDEO",  "AUDIO"};
  for (std::string_view t : kFetching)
    if (tag_ == t) return true;
  // A script fetches only when it has a src; an input fetches only when its type is image.
  if (tag_ == "SCRIPT") return findAttribute("src") != nullptr;
  if (tag_ == "INPUT") return text::iequals(written("type"), "image");
  return false;
}

std::shared_ptr<platform::ITextRange> Node::createTextRange() {
  if (kind_ != platform::NodeType::Element) return nullptr;
  return std::make_shared<TextRange>(shared_from_this());
}

platform::WindowPtr Node::contentWindow() const { return content_; }

// Appends the node's visibleText, which for text and comments is their own text.
void Node::collectText(std::string& out) const { out += visibleText(*this); }

}  // namespace vornex::dom
