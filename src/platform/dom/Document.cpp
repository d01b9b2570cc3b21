/*
 * Builds pages from markup or from a finished tree and answers the document-level object-model
 * queries by walking that tree from root_. While fromHtml parses, building_ is set, so observer()
 * returns nothing and the parser's changes go unreported. Window, active element, observer and
 * host are held weakly, and each query checks that its target still exists. Without a window the
 * page measures 0 by 0, and without a host elementFromPoint uses the placement stored on the
 * nodes. Focus and script methods go to handlers the hosting browser installs.
 */
#include "platform/dom/Document.h"

#include "common/Text.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/PageHost.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/Url.h"
#include "platform/dom/Window.h"

namespace vornex::dom {

std::shared_ptr<Document> Document::fromHtml(const std::string& html, const std::string& url) {
  // The constructor is private, so the page is made with new; make_shared could not reach the
  // constructor.
  std::shared_ptr<Document> d(new Document());
  d->url_ = url;
  d->building_ = true;
  HtmlParser::parseDocument(*d, html);
  // The tree is handed the finished document after parsing, and building_ is cleared only after
  // that, so neither step reaches an observer.
  d->root_->adoptInto(d);
  d->building_ = false;
  return d;
}

std::shared_ptr<Document> Document::fromTree(Node::Ptr root, const std::string& url) {
  // A missing root gives an empty page from empty markup rather than a document without a tree. No
  // observer can be set before this returns, so nothing is reported.
  if (!root) return blank(url);
  std::shared_ptr<Document> d(new Document());
  d->url_ = url;
  d->root_ = std::move(root);
  d->root_->adoptInto(d);
  return d;
}

std::shared_ptr<Document> Document::blank(const std::string& url) { return fromHtml("", url); }

std::string Document::URLUnencoded() const { return percentDecode(url_); }

std::string Document::domain() const { return hostOfUrl(url_); }

std::string Document::title() const {
  auto titles = getElementsByTagName("TITLE");
  if (titles.empty()) return {};
  // "\r\n" is replaced before "\n" so a Windows line break becomes one space, not two: "A\r\nB\n"
  // becomes "A B".
  return text::trim(text::replaceAll(text::replaceAll(titles.front()->innerText(), "\r\n", " "), "\n", " "));
}

bool Document::setTitle(const std::string& t) {
  // An existing title is rewritten. Otherwise a new TITLE goes in as the first child of the first
  // HEAD found, and a page without a HEAD returns false.
  auto titles = getElementsByTagName("TITLE");
  if (!titles.empty()) return titles.front()->setInnerText(t);
  auto heads = getElementsByTagName("HEAD");
  if (heads.empty()) return false;
  auto head = std::static_pointer_cast<Node>(heads.front());
  auto title = Node::makeElement("TITLE");
  head->insertChild(title, 0);
  return title->setInnerText(t);
}

Node::Ptr Document::bodyNode() const {
  if (!root_) return nullptr;
  // Only the root's direct children are searched, so a BODY nested deeper is not found; the first
  // BODY or FRAMESET wins.
  for (const auto& c : root_->children())
    if (c->tag() == "BODY" || c->tag() == "FRAMESET") return c;
  return nullptr;
}

platform::ElementPtr Document::body() const { return bodyNode(); }

platform::ElementPtr Document::activeElement() const {
  // The remembered element counts only while it still exists, belongs to this page and is still in
  // its tree. Otherwise the body is returned, which is null when there is none.
  if (auto a = active_.lock())
    if (a->document().get() == this && (a == root_ || root_->contains(a))) return a;
  return bodyNode();
}

platform::ElementPtr Document::elementFromPoint(int x, int y) const {
  // A hosting browser answers first; if it gives no element, the search falls through to the
  // stored placement.
  if (auto h = host())
    if (auto hit = h->elementFromPoint(*this, x, y)) return *hit;
  // Without a window the client size is 0, so every point lies outside and the result is null.
  if (x < 0 || y < 0 || x >= clientWidth() || y >= clientHeight() || !root_) return nullptr;
  // One walk down the tree, each element carrying the corner its placed ancestors put it at and
  // whether it shows, so every element is read once however deep the page is.
  struct Item {
    const Node* node;
    int originLeft, originTop;
    bool visible;
  };
  const Node* best = nullptr;
  long bestZ = 0;
  std::vector<Item> stack{{root_.get(), 0, 0, true}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const Node& n = *it.node;
    if (n.nodeType() != platform::NodeType::Element) continue;
    auto pl = n.placement();
    // Nothing inside an element that is not displayed shows; a hidden one may hold a shown one.
    if (pl.displayNone) continue;
    // An element that sets no visibility inherits its parent's.
    bool visible = pl.visible.value_or(it.visible);
    int originLeft = it.originLeft, originTop = it.originTop;
    // A box is relative to the nearest ancestor with a box and becomes the origin for its
    // descendants. A parent at 10,20 and a child box at 5,5 put the child at 15,25; elements
    // without a box pass their parent's origin through.
    if (pl.box) {
      platform::Rect b = *pl.box;
      b.left += originLeft;
      b.top += originTop;
      originLeft = b.left;
      originTop = b.top;
      // The highest layer wins; within a layer the one later in the page (drawn last).
      if (visible && x >= b.left && y >= b.top && x < b.left + b.width && y < b.top + b.height &&
          (!best || pl.zIndex >= bestZ)) {
        best = &n;
        bestZ = pl.zIndex;
      }
    }
    const auto& kids = n.children();
    // Children are pushed in reverse so they are popped in page order, which lets ">=" prefer the
    // later element.
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({k->get(), originLeft, originTop, visible});
  }
  if (best) return std::const_pointer_cast<Node>(best->shared_from_this());
  // A point inside the page that no box covers gives the body.
  return bodyNode();
}

platform::WindowPtr Document::parentWindow() const { return window_.lock(); }

std::vector<Node::Ptr> Document::frameElements() const {
  // One walk of the tree that keeps only the frames: a page's frames are asked for often, and
  // most pages have none.
  std::vector<Node::Ptr> out;
  if (!root_) return out;
  std::vector<const Node*> stack{root_.get()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nodeType() != platform::NodeType::Element) continue;
    if (n->tag() == "FRAME" || n->tag() == "IFRAME")
      out.push_back(std::const_pointer_cast<Node>(n->shared_from_this()));
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

std::vector<platform::WindowPtr> Document::frames() const {
  std::vector<platform::WindowPtr> out;
  // Frame elements without a content window are left out.
  for (const auto& f : frameElements())
    if (auto w = f->contentWindow()) out.push_back(w);
  return out;
}

platform::ElementList Document::all() const {
  if (!root_) return {};
  // The root is added itself, followed by whatever the root's "*" search returns.
  platform::ElementList out{root_};
  auto rest = root_->getElementsByTagName("*");
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

platform::ElementList Document::getElementsByTagName(const std::string& tag) const {
  if (!root_) return {};
  platform::ElementList out;
  std::string want = text::toUpper(tag);
  // The root is compared against the upper-cased tag, while the root's own search gets the tag as
  // given.
  if (want == "*" || want == root_->tag()) out.push_back(root_);
  auto rest = root_->getElementsByTagName(tag);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

platform::ElementPtr Document::getElementById(const std::string& id) const {
  // An empty id matches nothing, rather than every element without an id.
  if (id.empty()) return nullptr;
  // Makes three passes: exact id, then id ignoring case, then the name attribute ignoring case. An
  // exact match later in the page beats an earlier match in a different case, so with ids "Main"
  // and "main", asking for "main" gives the second.
  auto everything = all();
  for (const auto& e : everything)
    if (e->id() == id) return e;
  for (const auto& e : everything)
    if (text::iequals(e->id(), id)) return e;
  for (const auto& e : everything) {
    auto* n = static_cast<Node*>(e.get())->findAttribute("name");
    if (n && text::iequals(n->value, id)) return e;
  }
  return nullptr;
}

// Without an installed query the page reports no focus.
bool Document::hasFocus() const { return focusQuery_ ? focusQuery_() : false; }

std::shared_ptr<platform::ITextRange> Document::createTextRange() {
  auto b = bodyNode();
  return b ? b->createTextRange() : nullptr;
}

bool Document::callScriptMethod(Node& element, const std::string& method, const std::vector<std::string>& args) {
  // The observer hears of a call only when a handler is installed and reports success.
  bool ok = scriptMethod_ && scriptMethod_(element, method, args);
  if (ok)
    if (auto o = observer()) o->methodCalled(element, method);
  return ok;
}

int Document::clientWidth() const {
  auto w = window_.lock();
  return w ? w->clientWidth() : 0;
}

int Document::clientHeight() const {
  auto w = window_.lock();
  return w ? w->clientHeight() : 0;
}

}  // namespace vornex::dom
