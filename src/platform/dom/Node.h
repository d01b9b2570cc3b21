#pragma once
// One node of a page's tree: an element, a text node or a comment. Every change goes through the
// node's own methods, which keep the tree consistent and tell the document's observer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IHtml.h"
#include "platform/Types.h"

namespace vornex::dom {

class Document;
class Window;

struct Attribute {
  std::string name;  // lower case
  std::string value;
  bool hasValue = true;  // false for a bare attribute written without "=" (such as "checked")
};

class Node : public platform::IHTMLElement, public std::enable_shared_from_this<Node> {
 public:
  using Ptr = std::shared_ptr<Node>;

  static Ptr makeElement(const std::string& tag);
  static Ptr makeText(std::string text);
  static Ptr makeComment(std::string text);
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- the object model ---
  std::string typeName() const override;
  platform::NodeType nodeType() const override { return kind_; }
  std::string nodeName() const override;
  std::string nodeValue() const override;
  bool setNodeValue(const std::string& value) override;
  std::string tagName() const override { return tag_; }
  std::string id() const override;
  std::string toString() const override;

  std::optional<std::string> getAttribute(const std::string& name, int flags = 0) const override;
  bool setAttribute(const std::string& name, const std::string& value) override;
  bool removeAttribute(const std::string& name) override;
  std::optional<std::string> property(const std::string& name) const override;
  bool setProperty(const std::string& name, const std::string& value) override;
  bool callMethod(const std::string& name, const std::vector<std::string>& args = {}) override;
  std::shared_ptr<platform::IHTMLStyle> style() override;

  platform::ElementPtr parentElement() const override;
  platform::ElementPtr previousSibling() const override;
  platform::ElementPtr nextSibling() const override;
  platform::ElementPtr firstChild() const override;
  platform::ElementList childNodes() const override;
  bool hasChildNodes() const override { return !children_.empty(); }
  platform::ElementList getElementsByTagName(const std::string& tag) const override;
  bool contains(const platform::ElementPtr& other) const override;
  platform::DocumentPtr ownerDocument() const override;

  std::string innerText() const override;
  std::string outerText() const override { return innerText(); }
  std::string innerHTML() const override;
  std::string outerHTML() const override;
  bool outerHTMLContainsAny(const std::vector<std::string_view>& texts) const override;
  bool setInnerText(const std::string& text) override;
  bool setOuterText(const std::string& text) override;
  bool setInnerHTML(const std::string& html) override;
  bool setOuterHTML(const std::string& html) override;

  bool removeChild(const platform::ElementPtr& child) override;
  bool removeNode(bool deep) override;

  int offsetWidth() const override;
  int offsetHeight() const override;
  std::string readyState() const override;
  platform::ReadyState readyStateValue() const override;
  std::shared_ptr<platform::ITextRange> createTextRange() override;
  platform::WindowPtr contentWindow() const override;

  // --- the tree, for those who build and keep pages ---
  std::uint64_t uid() const { return uid_; }
  const std::string& tag() const { return tag_; }
  const std::string& text() const { return text_; }
  const std::vector<Attribute>& attributes() const { return attrs_; }
  const std::vector<Ptr>& children() const { return children_; }
  Ptr parent() const { return parent_.lock(); }
  std::shared_ptr<Document> document() const { return doc_.lock(); }
  // The attribute as written, found without regard to case.
  const Attribute* findAttribute(std::string_view name) const;

  // Puts child at index (at the end when index is past it), taking it out of its old place.
  bool insertChild(const Ptr& child, std::size_t index);
  bool appendChild(const Ptr& child) { return insertChild(child, children_.size()); }
  // Index of this node among its parent's children; npos when it has no parent.
  std::size_t indexInParent() const;

  // While a page is built from its markup: adds without telling anyone.
  void buildAppend(const Ptr& child);
  void buildAttribute(std::string name, std::string value, bool hasValue);
  // Makes the node and everything in it belong to a document.
  void adoptInto(const std::shared_ptr<Document>& doc);

  // The frame window of a FRAME or IFRAME.
  void setContentWindow(std::shared_ptr<Window> w) { content_ = std::move(w); }
  // An image's load state; when not set, an image is complete once its page is.
  void setImageComplete(std::optional<bool> complete) { imageComplete_ = complete; }
  // The movie a Flash object was last told to load (after LoadMovie), if any.
  const std::optional<std::string>& loadedMovie() const { return movie_; }
  // What the element's own inline style says about where it sits and whether it shows, read
  // in one go.
  struct Placement {
    // Its box when the style places it (left or top), relative to the corner of the nearest
    // placed ancestor (the page's corner when none).
    std::optional<platform::Rect> box;
    long zIndex = 0;
    bool displayNone = false;
    // visibility: false for "hidden" (or "collapse"), true for "visible"; unset or "inherit"
    // takes the parent's.
    std::optional<bool> visible;
  };
  Placement placement() const;
  // The element's box on the page when its style places it (left and top), in page pixels.
  std::optional<platform::Rect> box() const;

  // Text as the page shows it (scripts and styles left out), for text ranges and innerText.
  void collectText(std::string& out) const;

 private:
  Node(platform::NodeType kind, std::string tagOrText);
  void notifyAttribute(const std::string& name, const std::optional<std::string>& value);
  bool replaceChildren(std::vector<Ptr> kids);
  bool isFlashObject() const;
  // The element loads something of its own from an address (an image, a frame, a script file...).
  bool fetchesContent() const;
  std::string resolvedAttribute(std::string_view name) const;
  // The attribute's value as written; empty when the element has none.
  std::string written(std::string_view name) const;
  // A SELECT's value: its selected option's.
  std::string selectedValue() const;

  platform::NodeType kind_;
  std::string tag_;   // upper case, elements only
  std::string text_;  // text and comment nodes only
  std::vector<Attribute> attrs_;
  std::vector<Ptr> children_;
  std::weak_ptr<Node> parent_;
  std::weak_ptr<Document> doc_;
  std::shared_ptr<Window> content_;
  std::optional<bool> imageComplete_;
  std::optional<std::string> movie_;
  std::uint64_t uid_;
};

}  // namespace vornex::dom
