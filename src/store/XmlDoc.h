#pragma once
// The XML pieces the record store is built from: parsing and writing whole documents the way the
// rule and settings files are kept (white space preserved, nothing fetched from the network), and
// the few node operations every caller needs (element text, first element child, XPath selection).
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex::store {

struct XmlDocFree {
  void operator()(xmlDoc* d) const;
};
// An XML document owned by its holder.
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlNodeFree {
  void operator()(xmlNode* n) const;
};
// A node (with its subtree) in no document's tree, owned by its holder until a tree takes it.
using XmlNodePtr = std::unique_ptr<xmlNode, XmlNodeFree>;

struct XmlCharFree {
  void operator()(xmlChar* s) const;
};
// A string the library allocated for us.
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharFree>;

// Parses a whole document, keeping every white-space node. Nothing is fetched, and no entity
// is ever expanded: a document that declares entities of its own, or refers to one, is refused,
// since a few bytes of such declarations can stand for gigabytes of text. Null when the text is
// not well-formed XML or is refused; `why` (when given) then says which.
// A text with more nodes than maxXmlNodesFor its size (elements, texts, two for an attribute), or
// an element with more than kMaxXmlAttributes attributes, is refused too.
XmlDocPtr parseXml(std::string_view text, std::string* why = nullptr);
// Nodes a document of the given size may hold: one for every five bytes, and a few thousand to
// any document. The densest documents this program writes spend six bytes or more on a node (a
// list of records made from the add-new template, every field empty: "\n\t\t<url/>"), and a file
// indented with single line breaks instead of tabs a little less. A node of the tree takes 120
// bytes, so no accepted document costs much more than 24 times its size in nodes (about 27 times
// at the peak of loading it, the record index included; see bench/bench_load_memory).
inline constexpr std::size_t maxXmlNodesFor(std::size_t bytes) { return bytes / 5 + 4096; }
// Attributes one element may carry. Ours carry one at most (the record's deletion mark); the
// parser compares each attribute with every other of its element, so a start tag with a hundred
// thousand of them would take minutes to read.
inline constexpr std::size_t kMaxXmlAttributes = 256;

// A deep copy of a whole document (white space included); null for null.
XmlDocPtr copyXml(const xmlDoc* doc);

// The text of a whole document as it is written to its file: the declaration (with the
// document's own encoding, if it names one) and every top-level node, white space unchanged.
std::string xmlText(const xmlDoc* doc);

// The XML text of one node and its subtree (a document node gives its nodes without the
// declaration), in UTF-8.
std::string nodeXml(const xmlNode* node);

// Concatenated text of a node and all its descendants; empty for null.
std::string nodeText(const xmlNode* node);

// Whether a node or any node below it holds some text (stops at the first), without building it.
bool hasAnyText(const xmlNode* node);

// The first child that is an element (optionally with the given name); null when there is none.
xmlNode* firstElementChild(const xmlNode* parent, const char* name = nullptr);

// The first element named `name` in document order, the root included; null when there is none.
xmlNode* findFirstElement(const xmlDoc* doc, std::string_view name);

// Evaluates an XPath 1.0 expression with the document node as context. Returns the nodes found in
// document order, or nullopt when the expression is not valid XPath (one holding a NUL character
// is not) or its result is no node set.
// Namespace nodes are left out (they are copies that do not outlive the evaluation).
std::optional<std::vector<xmlNode*>> selectNodes(xmlDoc* doc, const std::string& expression);

// Element name as text (empty for null or for nodes without a name).
std::string nodeName(const xmlNode* node);

}  // namespace vornex::store
