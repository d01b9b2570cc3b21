#pragma once
// The HTML document object model of a loaded page, as the browser code reads and edits it:
// the document, its elements and text nodes, element styles, the page's windows (the top one
// and one per frame), the window's current event and text ranges.
//
// Access is synchronous and forgiving, the way late-bound page access was: a member that an
// object does not have answers empty, 0, false or null, a change that can't be made answers
// false and changes nothing, and nothing throws. An element taken out of its page stays a valid
// object; it simply belongs to no page any more.
//
// Collections are snapshots taken at the call, in document order, so a loop may remove what it
// walks.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadyState.h"

namespace vornex::platform {

class IHTMLDocument;
class IHTMLElement;
class IHTMLWindow;
class ITextRange;

using ElementPtr = std::shared_ptr<IHTMLElement>;
using ElementList = std::vector<ElementPtr>;
using DocumentPtr = std::shared_ptr<IHTMLDocument>;
using WindowPtr = std::shared_ptr<IHTMLWindow>;

// Node types, with the numbers of the DOM.
enum class NodeType { Element = 1, Text = 3, Comment = 8 };

// The inline style of one element, kept in and written back to its "style" attribute.
// Property names may be given in script form ("zIndex", "fontSize") or in CSS form
// ("z-index"), in any letter case. Values are texts as written ("120px"); empty when unset.
class IHTMLStyle {
 public:
  virtual ~IHTMLStyle() = default;
  virtual std::string get(const std::string& property) const = 0;
  // An empty value removes the property. False when the element is gone.
  virtual bool set(const std::string& property, const std::string& value) = 0;
  // The whole declaration text as the browser writes it ("LEFT: 10px; TOP: 5px").
  virtual std::string cssText() const = 0;

  std::string left() const { return get("left"); }
  std::string top() const { return get("top"); }
  std::string width() const { return get("width"); }
  std::string height() const { return get("height"); }
  std::string position() const { return get("position"); }
  std::string zIndex() const { return get("zIndex"); }
  std::string visibility() const { return get("visibility"); }
  std::string display() const { return get("display"); }
  std::string fontSize() const { return get("fontSize"); }
};

// One node of a page: an element, a text node ("#text") or a comment ("#comment"). Element
// members asked of a text node answer empty.
class IHTMLElement {
 public:
  virtual ~IHTMLElement() = default;

  // The object model's type name of the node: "HTMLAnchorElement", "HTMLImg", "HTMLBody",
  // "HTMLPhraseElement", "HTMLFontElement", "HTMLTableCell", "HTMLDOMTextNode", ... A FRAME is
  // "HTMLFrameElement", its FRAMESET "HTMLFrameSetSite" and an IFRAME "HTMLIFrame", as that
  // browser named them; nothing answers "HTMLFrame", so code keyed on that name is never reached
  // and a focused frame is handled by its "HTMLFrameElement" path.
  virtual std::string typeName() const = 0;
  virtual NodeType nodeType() const = 0;
  // Upper-case tag name for an element, "#text" or "#comment" otherwise.
  virtual std::string nodeName() const = 0;
  // The text of a text or comment node; empty for an element.
  virtual std::string nodeValue() const = 0;
  virtual bool setNodeValue(const std::string& value) = 0;

  // Upper-case tag name ("A", "IMG"); empty for a text node.
  virtual std::string tagName() const = 0;
  virtual std::string id() const = 0;
  // The element as text, as script shows it: a link's address for A and AREA, "[object]" for
  // any other element, the text of a text node.
  virtual std::string toString() const = 0;

  // Attributes. Names compare without regard to case unless flags has 1. Without flags 2 an
  // address attribute (href, src, action, background, codeBase, data) answers the full address
  // it points to; with flags 2 every attribute answers the text as written. nullopt: absent.
  virtual std::optional<std::string> getAttribute(const std::string& name, int flags = 0) const = 0;
  virtual bool setAttribute(const std::string& name, const std::string& value) = 0;
  virtual bool removeAttribute(const std::string& name) = 0;

  // Late-bound property access by name, without regard to case: "href", "src", "value",
  // "Name", "Type", "target", "onclick", "onload", "text", "event", "defer", "httpEquiv",
  // "content", "codeBase", "complete", "readyState", ... An attribute of that name answers for
  // a property the element type does not define. nullopt: the element has no such member.
  // An address ("href", "src", "codeBase", "background", ... on any element) reads as the full
  // address, as getAttribute without flags 2 gives it; an empty one reads as "". An event
  // handler ("onload", "onclick", ...) reads as the handler's script text exactly as the page
  // wrote it in the attribute ("init()"), not wrapped in a function; nullopt when it has none.
  virtual std::optional<std::string> property(const std::string& name) const = 0;
  virtual bool setProperty(const std::string& name, const std::string& value) = 0;
  // Calls a method of the element by name: "LoadMovie" on a Flash object, or a method that the
  // page's scripts give the element. False when the element has no such method.
  virtual bool callMethod(const std::string& name, const std::vector<std::string>& args = {}) = 0;

  virtual std::shared_ptr<IHTMLStyle> style() = 0;

  // Tree.
  virtual ElementPtr parentElement() const = 0;  // null at the top or when out of the page
  virtual ElementPtr previousSibling() const = 0;
  virtual ElementPtr nextSibling() const = 0;
  virtual ElementPtr firstChild() const = 0;
  virtual ElementList childNodes() const = 0;
  virtual bool hasChildNodes() const = 0;
  virtual ElementList getElementsByTagName(const std::string& tag) const = 0;  // "*" for all
  virtual bool contains(const ElementPtr& other) const = 0;
  virtual DocumentPtr ownerDocument() const = 0;

  // Text and markup, written as the browser writes them: upper-case tag names, lower-case
  // attribute names, values quoted only where they need it (a value of letters, digits, "-",
  // "_" and "." is bare, also after a leading "#": bgcolor=#ffffff). Attribute values are
  // written as the page has them: a relative href or src stays relative in the markup (the
  // property and getAttribute give the full address), a handler stays its script text.
  virtual std::string innerText() const = 0;
  virtual std::string outerText() const = 0;
  virtual std::string innerHTML() const = 0;
  virtual std::string outerHTML() const = 0;
  // Whether outerHTML contains any of texts. The markup is written only as far as the first
  // occurrence, so a page that names what is looked for early is not written out whole.
  virtual bool outerHTMLContainsAny(const std::vector<std::string_view>& texts) const = 0;
  bool outerHTMLContains(std::string_view text) const { return outerHTMLContainsAny({text}); }
  virtual bool setInnerText(const std::string& text) = 0;
  virtual bool setOuterText(const std::string& text) = 0;
  virtual bool setInnerHTML(const std::string& html) = 0;
  virtual bool setOuterHTML(const std::string& html) = 0;

  // Removal. removeNode(true) takes the node out with everything in it; removeNode(false)
  // takes out the node alone and leaves its children in its place.
  virtual bool removeChild(const ElementPtr& child) = 0;
  virtual bool removeNode(bool deep) = 0;

  // Geometry: the size of the element's box in pixels (0 when it has none).
  virtual int offsetWidth() const = 0;
  virtual int offsetHeight() const = 0;

  // Loading state: "uninitialized", "loading", "loaded", "interactive" or "complete", and the
  // same as a number (0, 1, 2, 3, 4).
  virtual std::string readyState() const = 0;
  virtual ReadyState readyStateValue() const = 0;

  // A text range over the element's text (the page body's, for the body).
  virtual std::shared_ptr<ITextRange> createTextRange() = 0;

  // The element's own frame window, for a FRAME or IFRAME that holds a page; null otherwise.
  virtual WindowPtr contentWindow() const = 0;
};

// A range of the text of a page.
class ITextRange {
 public:
  virtual ~ITextRange() = default;
  // Looks for text from the start of the range onward (count > 0) or backward (count < 0);
  // flags 2 matches whole words only, 4 matches letter case. On success the range covers the
  // text found.
  virtual bool findText(const std::string& text, long count = 1073741823, int flags = 0) = 0;
  // The innermost element that holds the whole range; null when the range is empty or gone.
  virtual ElementPtr parentElement() const = 0;
  virtual std::string text() const = 0;
  // Collapses the range onto its start (true) or its end (false).
  virtual void collapse(bool toStart) = 0;
};

// The event a window is handling at the moment (window.event); absent between events.
class IHTMLEvent {
 public:
  virtual ~IHTMLEvent() = default;
  virtual std::string type() const = 0;  // "click", "load", "unload", "beforeunload", ...
  virtual ElementPtr srcElement() const = 0;
  // Where it happened, in the page's client coordinates.
  virtual int x() const = 0;
  virtual int y() const = 0;
  virtual int screenX() const = 0;
  virtual int screenY() const = 0;
};

// What a browser event names as the object a navigation happened in: the window's own browser
// or the browser of one of its frames. Its document is the page it shows.
class IBrowserObject {
 public:
  virtual ~IBrowserObject() = default;
  virtual std::string typeName() const = 0;
  virtual DocumentPtr document() const = 0;
  virtual std::string locationURL() const = 0;
};

// The window of a page: the browser window's top page, or a frame.
class IHTMLWindow : public IBrowserObject {
 public:
  virtual std::string name() const = 0;
  virtual std::shared_ptr<IHTMLEvent> event() const = 0;
  // The page area's top-left corner on the screen, in pixels.
  virtual int screenLeft() const = 0;
  virtual int screenTop() const = 0;
  // The available width of the screen the window is on, in pixels.
  virtual int screenAvailWidth() const = 0;
  virtual std::vector<WindowPtr> frames() const = 0;
  virtual WindowPtr parent() const = 0;  // null for the top window
  // A variable that the page's scripts declare plainly ("var delay = 5000;"), read by name
  // through the window; nullopt when it is unknown.
  virtual std::optional<double> scriptVariable(const std::string& name) const = 0;
};

class IHTMLDocument {
 public:
  virtual ~IHTMLDocument() = default;
  virtual std::string typeName() const = 0;  // "HTMLDocument"
  // The document as a node of its own tree: named "#document", its first child the page's
  // root element (the same as documentElement).
  virtual std::string nodeName() const = 0;
  virtual ElementPtr firstChild() const = 0;
  virtual std::string locationHref() const = 0;
  virtual std::string URL() const = 0;
  virtual std::string URLUnencoded() const = 0;
  virtual std::string domain() const = 0;
  virtual std::string title() const = 0;
  virtual bool setTitle(const std::string& title) = 0;
  // "uninitialized", "loading", "interactive" or "complete".
  virtual std::string readyState() const = 0;
  virtual ElementPtr body() const = 0;
  virtual ElementPtr documentElement() const = 0;
  virtual ElementPtr activeElement() const = 0;
  // The element at a point of the page area, in client pixels; null outside the page.
  virtual ElementPtr elementFromPoint(int x, int y) const = 0;
  virtual WindowPtr parentWindow() const = 0;
  virtual std::vector<WindowPtr> frames() const = 0;
  virtual ElementList all() const = 0;
  virtual ElementList images() const = 0;
  virtual ElementList scripts() const = 0;
  virtual ElementList getElementsByTagName(const std::string& tag) const = 0;
  // By id, then by id without regard to case, then by name, as the browser of the time did.
  virtual ElementPtr getElementById(const std::string& id) const = 0;
  virtual bool hasFocus() const = 0;
  virtual std::shared_ptr<ITextRange> createTextRange() = 0;
};

}  // namespace vornex::platform
