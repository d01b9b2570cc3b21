/*
 * Finds the address behind the active element of the browser's page. A caller sets a type name and
 * then calls a method by name through CallByName, which looks it up case-insensitively in
 * kMethods. Each My* method fetches the active element, checks its type where it needs one, and
 * reads an address-like property into link_. When the element names nothing directly,
 * FindEmbeddedSource searches its descendants for script, embed, iframe, then object tags. Every
 * method ends with Release, which drops the frame window and child node kept during the lookup.
 */
#include "browser/clshtmlObjects.h"

#include <array>
#include <utility>

#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::browser {
namespace {

constexpr const char* kModule = "Browser";
constexpr const char* kObjectText = "[object]";

using Method = void (clshtmlObjects::*)();

// The methods that can be called by name. Adding an element type the classifier knows means
// adding its method here.
constexpr std::array<std::pair<const char*, Method>, 14> kMethods{{
    {"MyHTMLAnchorElement", &clshtmlObjects::MyHTMLAnchorElement},
    {"MyHTMLSelectElement", &clshtmlObjects::MyHTMLSelectElement},
    {"MyHTMLEmbed", &clshtmlObjects::MyHTMLEmbed},
    {"MyHTMLObjectElement", &clshtmlObjects::MyHTMLObjectElement},
    {"MyHTMLImg", &clshtmlObjects::MyHTMLImg},
    {"MyHTMLIFrame", &clshtmlObjects::MyHTMLIFrame},
    {"MyHTMLFrame", &clshtmlObjects::MyHTMLFrame},
    {"MyHTMLScriptElement", &clshtmlObjects::MyHTMLScriptElement},
    {"MyHTMLInputElement", &clshtmlObjects::MyHTMLInputElement},
    {"MyHTMLTableCell", &clshtmlObjects::MyHTMLTableCell},
    {"MyHTMLFrameSetSite", &clshtmlObjects::MyHTMLFrameSetSite},
    {"MyHTMLFrameElement", &clshtmlObjects::MyHTMLFrameElement},
    {"MyHTMLbody", &clshtmlObjects::MyHTMLbody},
    {"MyNothing", &clshtmlObjects::MyNothing},
}};

// Linear, case-insensitive search; an unknown name gives null, so CallByName returns false.
Method findMethod(const std::string& name) {
  for (const auto& [n, m] : kMethods)
    if (text::iequals(name, n)) return m;
  return nullptr;
}

// A missing element or property gives an empty string.
std::string prop(const platform::ElementPtr& e, const char* name) {
  if (!e) return {};
  return e->property(name).value_or(std::string());
}

// An element's source address: its src, else (an OBJECT's) data.
std::string sourceOf(const platform::ElementPtr& e) {
  // src wins; data is read only when src is empty.
  std::string s = prop(e, "src");
  if (s.empty()) s = prop(e, "data");
  return s;
}

}  // namespace

clshtmlObjects::~clshtmlObjects() { Release(); }

void clshtmlObjects::SetTypeName(const std::string& typeName) {
  typeName_ = typeName;
  // A new type name clears the previous result.
  link_.clear();
}

bool clshtmlObjects::HasMethod(const std::string& methodName) { return findMethod(methodName) != nullptr; }

bool clshtmlObjects::CallByName(const std::string& methodName) {
  Method m = findMethod(methodName);
  if (!m) return false;
  (this->*m)();
  return true;
}

void clshtmlObjects::Release() {
  lastFrame_.reset();
  lastChild_.reset();
}

platform::DocumentPtr clshtmlObjects::Document() const { return browser_ ? browser_->document() : nullptr; }

platform::ElementPtr clshtmlObjects::ActiveElement() const {
  auto d = Document();
  return d ? d->activeElement() : nullptr;
}

// A null typeName skips the type check. On either failure the label goes to the error log and null
// is returned, so the caller leaves link_ untouched.
platform::ElementPtr clshtmlObjects::ActiveElementAs(const char* typeName, const char* label) const {
  auto e = ActiveElement();
  if (!e) {
    reportError(label, kModule, "the page has no active element");
    return nullptr;
  }
  if (typeName && e->typeName() != typeName) {
    reportError(label, kModule, "the active element is a " + e->typeName() + ", not a " + typeName);
    return nullptr;
  }
  return e;
}

// --- The methods ---------------------------------------------------------------------------------

void clshtmlObjects::MyHTMLAnchorElement() {
  if (auto a = ActiveElementAs("HTMLAnchorElement", "MyA")) link_ = prop(a, "href");
  Release();
}

void clshtmlObjects::MyHTMLSelectElement() {
  if (auto s = ActiveElementAs("HTMLSelectElement", "MyA")) link_ = prop(s, "value");
  Release();
}

void clshtmlObjects::MyHTMLEmbed() {
  if (auto e = ActiveElementAs("HTMLEmbed", "MyE")) link_ = sourceOf(e);
  Release();
}

void clshtmlObjects::MyHTMLObjectElement() {
  if (!browser_) {
    reportError("MyO", kModule, "no browser");
  } else if (!Document()) {
    // A window without a page: the object that opened it is the browser itself.
    link_ = browser_->locationURL();
  } else if (auto o = ActiveElementAs("HTMLObjectElement", "MyO")) {
    link_ = sourceOf(o);
  }
  Release();
}

void clshtmlObjects::MyHTMLImg() {
  // Images, iframes and frames take any element type and read src, falling back to data.
  if (auto e = ActiveElementAs(nullptr, "MyI")) link_ = sourceOf(e);
  Release();
}

void clshtmlObjects::MyHTMLIFrame() {
  if (auto e = ActiveElementAs(nullptr, "MyI")) link_ = sourceOf(e);
  Release();
}

void clshtmlObjects::MyHTMLFrame() {
  if (auto e = ActiveElementAs(nullptr, "MyI")) link_ = sourceOf(e);
  Release();
}

void clshtmlObjects::MyHTMLScriptElement() {
  if (auto s = ActiveElementAs("HTMLScriptElement", "MyS")) link_ = prop(s, "src");
  Release();
}

void clshtmlObjects::MyHTMLInputElement() {
  if (auto i = ActiveElementAs("HTMLInputElement", "MyI")) {
    // The order is onclick, then src or data, then the input's lowercased type. A submit button
    // with neither gives "submit", while a text field gives nothing.
    link_ = prop(i, "onclick");
    if (link_.empty()) link_ = sourceOf(i);
    if (link_.empty()) {
      // A text field names nothing; any other kind names itself.
      link_ = text::toLower(prop(i, "type"));
      if (link_ == "text") link_.clear();
    }
  }
  Release();
}

void clshtmlObjects::MyHTMLTableCell() {
  if (auto cell = ActiveElementAs("HTMLTableCell", "MyT")) {
    // The order is the cell's background, then sources inside the cell, then sources anywhere in
    // its document.
    link_ = prop(cell, "background");
    if (link_.empty()) link_ = FindEmbeddedSource(cell);
    if (link_.empty()) link_ = FindEmbeddedSource(cell->ownerDocument());
  }
  Release();
}

void clshtmlObjects::MyHTMLFrameSetSite() {
  if (auto set = ActiveElementAs(nullptr, "MyF")) {
    // The first child whose tag is frame, in any case, supplies src, and that child is held until
    // Release. When no child is a frame, link_ keeps its earlier value.
    if (set->hasChildNodes()) {
      for (const auto& c : set->childNodes()) {
        if (c && text::toLower(c->tagName()) == "frame") {
          lastChild_ = c;
          link_ = prop(c, "src");
          break;
        }
      }
    } else {
      link_ = prop(set, "src");
    }
  }
  Release();
}

void clshtmlObjects::MyHTMLFrameElement() {
  if (auto frame = ActiveElementAs("HTMLFrameElement", "MyFE")) {
    link_ = frame->toString();
    // "[object]" names nothing. The active element of the frame's own page is tried next, then the
    // frame's src or data.
    if (link_ == kObjectText) {
      // What the frame's own page has active names it better.
      lastFrame_ = frame->contentWindow();
      auto fd = lastFrame_ ? lastFrame_->document() : nullptr;
      auto inner = fd ? fd->activeElement() : nullptr;
      link_ = inner ? inner->toString() : std::string();
      if (link_ == kObjectText || link_.empty()) link_ = sourceOf(frame);
    }
    // link_ never ends as "[object]"; the frame's first child's src is the last resort.
    if (link_ == kObjectText) link_.clear();
    if (link_.empty()) {
      lastChild_ = frame->firstChild();
      link_ = prop(lastChild_, "src");
    }
  }
  Release();
}

// Searches the body, or the document itself when there is no body, then each HEAD element. As a
// last resort, an HTMLDocument without a body gives its own address. A null label keeps a missing
// document silent.
void clshtmlObjects::BodySearch(const char* label) {
  auto d = Document();
  if (!d) {
    if (label) reportError(label, kModule, "the browser has no document");
    return;
  }
  auto body = d->body();
  if (body) {
    link_ = FindEmbeddedSource(body);
  } else {
    // The document stands for its body; it is searched from its first node.
    if (d->nodeName() == "#document") link_ = FindEmbeddedSource(d->firstChild());
    else link_ = FindEmbeddedSource(d);
  }
  if (link_.empty()) {
    for (const auto& head : d->getElementsByTagName("HEAD")) {
      link_ = FindEmbeddedSource(head);
      if (!link_.empty()) break;
    }
  }
  if (link_.empty() && !body && d->typeName() == "HTMLDocument") link_ = d->locationHref();
}

void clshtmlObjects::MyHTMLbody() {
  BodySearch("IEobject");
  Release();
}

void clshtmlObjects::MyNothing() {
  BodySearch(nullptr);
  // Whatever the search found is overwritten; only its effect on foundInside_ remains.
  link_ = "Unknown";
  Release();
}

// --- The embedded-source search --------------------------------------------------------------

std::string clshtmlObjects::FindEmbeddedSource(const platform::ElementPtr& element) {
  // Tags are tried in this fixed order, and the first one with a source wins.
  for (const char* tag : {"script", "embed", "iframe", "object"}) {
    std::string s = FindTagSource(element, tag);
    if (!s.empty()) return s;
  }
  return {};
}

std::string clshtmlObjects::FindEmbeddedSource(const platform::DocumentPtr& document) {
  for (const char* tag : {"script", "embed", "iframe", "object"}) {
    std::string s = FindTagSource(document, tag);
    if (!s.empty()) return s;
  }
  return {};
}

std::string clshtmlObjects::FindTagSource(const platform::ElementPtr& element, const std::string& tag) {
  if (!element) return {};
  return TagSource(element->getElementsByTagName(tag), tag);
}

std::string clshtmlObjects::FindTagSource(const platform::DocumentPtr& document, const std::string& tag) {
  if (!document) return {};
  return TagSource(document->getElementsByTagName(tag), tag);
}

std::string clshtmlObjects::TagSource(const platform::ElementList& elements, const std::string& tag) {
  bool object = text::iequals(tag, "object");
  for (const auto& e : elements) {
    if (!e) continue;
    // Set by any element of the tag, even one without a src, and never reset here.
    foundInside_ = true;
    std::string src = prop(e, "src");
    if (src.empty()) continue;
    // An object with a src gives its codeBase when it has one; an object without a src is skipped
    // like any other element.
    if (object) {
      std::string codeBase = prop(e, "codeBase");
      if (!codeBase.empty()) return codeBase;
    }
    return src;
  }
  return {};
}

}  // namespace vornex::browser
