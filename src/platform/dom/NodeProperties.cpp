// The properties and methods of an element as the object model answers them: one table that says,
// per property, which elements have it and how it reads; anything else an element carries as an
// attribute reads as that attribute.
#include <algorithm>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/ElementTypes.h"
#include "platform/dom/Node.h"
#include "platform/dom/Style.h"

namespace vornex::dom {
namespace {

// Flag readings use this capitalised form, so a caller comparing with "true" or "1" will not
// match.
std::string boolText(bool b) { return b ? "True" : "False"; }

// Blanks are trimmed and case is ignored; anything but empty, "false", "0" or "no" is true, so
// "off" sets a flag. setProperty uses it for flag values and callMethod for removeNode's argument.
bool truthy(std::string_view v) {
  std::string l = text::toLower(text::trim(v));
  return !(l.empty() || l == "false" || l == "0" || l == "no");
}

// Property names that are attributes of a different name.
std::string attributeForProperty(const std::string& lowerProp) {
  // Expects a lower-cased name; any name not listed is its own attribute name, so "align" stays
  // "align".
  if (lowerProp == "classname") return "class";
  if (lowerProp == "httpequiv") return "http-equiv";
  if (lowerProp == "htmlfor") return "for";
  if (lowerProp == "acceptcharset") return "accept-charset";
  return lowerProp;
}

// Properties that are true while the element carries the attribute of the same name.
constexpr std::string_view kFlagProperties[] = {"checked", "disabled", "selected", "multiple", "readonly", "nowrap"};

// An exact match on a lower-cased name. "defer" is not in the table: property answers it through
// its SCRIPT rule, and setProperty checks it separately.
bool isFlagProperty(std::string_view p) {
  return std::find(std::begin(kFlagProperties), std::end(kFlagProperties), p) != std::end(kFlagProperties);
}

}  // namespace

// The name is trimmed and lower-cased, so " innerHTML " reads as "innerhtml". nullopt means the
// property does not apply. That is the case for a text or comment node asked for anything but the
// node members or data. It is also the case for an element with no matching rule, flag or
// attribute.
std::optional<std::string> Node::property(const std::string& nameIn) const {
  std::string p = text::toLower(text::trim(nameIn));
  // Members every node has.
  if (p == "nodename") return nodeName();
  if (p == "nodevalue") return nodeValue();
  // The enum's underlying number, written as decimal text.
  if (p == "nodetype") return std::to_string(static_cast<int>(kind_));
  if (kind_ != platform::NodeType::Element) {
    // For text and comment nodes the data is the node's text.
    if (p == "data") return text_;
    return std::nullopt;
  }

  using Read = std::optional<std::string> (*)(const Node&);
  struct Rule {
    std::string_view property;           // lower case
    std::vector<std::string_view> tags;  // the elements that have it; empty: every element
    Read read;
  };
  // The first rule for the property whose tags hold the element answers. Defined here so that
  // its readers see the node's own members.
  static const Rule kRules[] = {
      {"tagname", {}, [](const Node& n) -> std::optional<std::string> { return n.tag_; }},
      {"id", {}, [](const Node& n) -> std::optional<std::string> { return n.id(); }},
      {"classname", {}, [](const Node& n) -> std::optional<std::string> { return n.written("class"); }},
      {"innertext", {}, [](const Node& n) -> std::optional<std::string> { return n.innerText(); }},
      {"outertext", {}, [](const Node& n) -> std::optional<std::string> { return n.innerText(); }},
      {"innerhtml", {}, [](const Node& n) -> std::optional<std::string> { return n.innerHTML(); }},
      {"outerhtml", {}, [](const Node& n) -> std::optional<std::string> { return n.outerHTML(); }},
      {"readystate", {}, [](const Node& n) -> std::optional<std::string> { return n.readyState(); }},
      {"title", {}, [](const Node& n) -> std::optional<std::string> { return n.written("title"); }},
      {"offsetwidth", {}, [](const Node& n) -> std::optional<std::string> { return std::to_string(n.offsetWidth()); }},
      {"offsetheight",
       {},
       [](const Node& n) -> std::optional<std::string> { return std::to_string(n.offsetHeight()); }},
      // Addresses read as full addresses.
      {"href",
       {"A", "AREA", "LINK", "BASE"},
       [](const Node& n) -> std::optional<std::string> { return n.resolvedAttribute("href"); }},
      {"src",
       {"IMG", "SCRIPT", "IFRAME", "FRAME", "EMBED", "INPUT", "BGSOUND"},
       [](const Node& n) -> std::optional<std::string> { return n.resolvedAttribute("src"); }},
      {"codebase",
       {"OBJECT", "APPLET"},
       [](const Node& n) -> std::optional<std::string> { return n.resolvedAttribute("codebase"); }},
      {"action", {"FORM"}, [](const Node& n) -> std::optional<std::string> { return n.resolvedAttribute("action"); }},
      {"target",
       {"A", "AREA", "FORM", "BASE"},
       [](const Node& n) -> std::optional<std::string> { return n.written("target"); }},
      {"name",
       {"A", "INPUT", "SELECT", "TEXTAREA", "FORM", "FRAME", "IFRAME", "IMG", "MAP", "META", "OBJECT", "PARAM", "EMBED",
        "BUTTON", "APPLET"},
       [](const Node& n) -> std::optional<std::string> { return n.written("name"); }},
      // A control's type, with the type it has when none is written.
      {"type",
       {"INPUT"},
       [](const Node& n) -> std::
                             optional<std::string> {
                               // An INPUT with no type, or an empty one, reads "text"; a written
                               // type is lower-cased, so "CheckBox" reads "checkbox".
                               std::string v = text::toLower(n.written("type"));
                               return v.empty() ? "text" : v;
                             }},
      {"type",
       {"BUTTON"},
       [](const Node& n) -> std::
                             optional<std::string> {
                               // A BUTTON with no type, or an empty one, reads "submit".
                               std::string v = text::toLower(n.written("type"));
                               return v.empty() ? "submit" : v;
                             }},
      {"type",
       {"SELECT"},
       [](const Node& n)
           -> std::optional<std::string> { return n.findAttribute("multiple") ? "select-multiple" : "select-one"; }},
      {"type",
       {"SCRIPT", "STYLE", "LINK", "EMBED", "OBJECT", "PARAM", "OL", "UL", "LI"},
       [](const Node& n) -> std::optional<std::string> { return n.written("type"); }},
      // A control's value.
      {"value",
       {"OPTION"},
       [](const Node& n)
           -> std::optional<std::string> { return n.findAttribute("value") ? n.written("value") : n.innerText(); }},
      {"value",
       {"INPUT", "BUTTON", "PARAM", "LI"},
       [](const Node& n) -> std::optional<std::string> { return n.written("value"); }},
      {"value", {"TEXTAREA"}, [](const Node& n) -> std::optional<std::string> { return n.innerText(); }},
      {"value", {"SELECT"}, [](const Node& n) -> std::optional<std::string> { return n.selectedValue(); }},
      {"text", {"SCRIPT", "A"}, [](const Node& n) -> std::optional<std::string> { return n.innerText(); }},
      {"event", {"SCRIPT"}, [](const Node& n) -> std::optional<std::string> { return n.written("event"); }},
      {"htmlfor", {"SCRIPT"}, [](const Node& n) -> std::optional<std::string> { return n.written("for"); }},
      {"defer",
       {"SCRIPT"},
       [](const Node& n) -> std::optional<std::string> { return boolText(n.findAttribute("defer") != nullptr); }},
      {"httpequiv", {"META"}, [](const Node& n) -> std::optional<std::string> { return n.written("http-equiv"); }},
      {"content", {"META"}, [](const Node& n) -> std::optional<std::string> { return n.written("content"); }},
      {"charset", {"META"}, [](const Node& n) -> std::optional<std::string> { return n.written("charset"); }},
      {"complete",
       {"IMG"},
       [](const Node& n) -> std::
                             optional<std::string> {
                               // A state given through setImageComplete wins. Otherwise the image
                               // counts as complete only when its document is, and as False when
                               // it has no document.
                               if (n.imageComplete_) return boolText(*n.imageComplete_);
                               auto d = n.document();
                               return boolText(d && d->readyStateValue() == platform::kComplete);
                             }},
  };

  // Event handlers: null when the element has none.
  bool handler = p.size() > 2 && p.compare(0, 2, "on") == 0;
  // Names starting with "on" and longer than two letters skip the table and the flag check. They
  // read the attribute of the same name, or null. Rules are tried in order, and one whose tags
  // lack the element falls through to the next rule of that name. So "value" on a DIV matches no
  // rule and reads the written value attribute, if any.
  if (!handler) {
    for (const Rule& r : kRules)
      if (r.property == p && (r.tags.empty() || std::find(r.tags.begin(), r.tags.end(), tag_) != r.tags.end()))
        return r.read(*this);
    // True while the attribute is present, even when it is bare or written as "false".
    if (isFlagProperty(p)) return boolText(findAttribute(p) != nullptr);
  }
  // Anything else the element carries as an attribute is a property of it too; an address
  // (an OBJECT's src, a TABLE's background) reads as the full address, as getAttribute gives it.
  std::string attrName = handler ? p : attributeForProperty(p);
  // Found without regard to case, so an ONCLICK attribute answers "onclick".
  auto* a = findAttribute(attrName);
  if (!a) return std::nullopt;
  // Handlers are never resolved as addresses; other attributes are returned as written.
  return !handler && isAddressAttribute(attrName) ? resolvedAttribute(attrName) : a->value;
}

// Gives empty text both when the attribute is missing and when it is written empty. The SELECT
// type and OPTION value rules use findAttribute to tell the two apart.
std::string Node::written(std::string_view name) const {
  auto* a = findAttribute(name);
  return a ? a->value : std::string();
}

// Walks every descendant depth-first in document order: children are pushed in reverse so the
// first pops first. Options nested inside other elements count too. Example: options A, B
// (selected), C give B's value; with none selected, A's; with no options, empty.
std::string Node::selectedValue() const {
  // The selected option's value; the first option's when none is selected.
  Ptr first, chosen;
  std::vector<Ptr> stack(children_.rbegin(), children_.rend());
  while (!stack.empty()) {
    Ptr n = stack.back();
    stack.pop_back();
    if (n->tag_ == "OPTION") {
      if (!first) first = n;
      // When several options carry selected, the first in document order wins.
      if (!chosen && n->findAttribute("selected")) chosen = n;
    }
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
  }
  Ptr o = chosen ? chosen : first;
  // Reading the option's value applies the OPTION rule: its value attribute, or else its text.
  return o ? o->property("value").value_or("") : std::string();
}

// The name is normalised as in property. A text or comment node accepts only nodevalue and data;
// any other name returns false.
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
  // Values the node works out for itself refuse writes and return false without changing anything.
  if (p == "tagname" || p == "readystate" || p == "complete" || p == "nodename" || p == "nodetype" ||
      p == "offsetwidth" || p == "offsetheight")
    return false;
  // A true value adds the attribute once; a second true write changes nothing but still returns
  // true.
  if (p == "defer" || isFlagProperty(p)) {
    if (truthy(value)) {
      if (!findAttribute(p)) {
        // Pushed directly with hasValue false, so the attribute stays bare (such as "checked");
        // the observer is told its value is empty.
        attrs_.push_back({p, "", false});
        notifyAttribute(p, std::string());
      }
      return true;
    }
    // Returns true whether or not there was an attribute to remove.
    removeAttribute(p);
    return true;
  }
  // Any other name becomes setAttribute under its attribute name, so "className" writes "class"
  // and "value" on an INPUT writes its value attribute.
  return setAttribute(attributeForProperty(p), value);
}

// Three tests in turn, each a case-insensitive substring match: the classid, the type, or a direct
// PARAM child named movie or embedmovie. PARAMs deeper down are not checked.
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
    // The second argument is taken as the movie. With fewer than two arguments it stores empty
    // text, still tells the observer and returns true.
    movie_ = args.size() > 1 ? args[1] : std::string();
    if (auto d = document())
      if (auto o = d->observer()) o->methodCalled(*this, nameIn);
    return true;
  }
  // deep is false when no argument is given.
  if (m == "removenode") return removeNode(!args.empty() && truthy(args[0]));
  // With fewer than two arguments, setattribute falls through to the document's script methods, as
  // removeattribute does with none.
  if (m == "setattribute" && args.size() >= 2) return setAttribute(args[0], args[1]);
  if (m == "removeattribute" && !args.empty()) return removeAttribute(args[0]);
  // Every other name, including loadmovie on an element that fails isFlashObject, goes to the
  // document. The result is false when the node has no document.
  auto d = document();
  return d && d->callScriptMethod(*this, nameIn, args);
}

}  // namespace vornex::dom
