#include "store/LiveDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/Text.h"
#include "store/RecordIndex.h"
#include "store/RecordQuery.h"

namespace vornex::store {
namespace {

// How many live selections hold a node. Elements, attributes, text-like nodes and the document
// node all start with the `_private` field, zero when libxml2 makes them.
std::uintptr_t heldBy(const xmlNode* n) { return reinterpret_cast<std::uintptr_t>(n->_private); }
void setHeldBy(xmlNode* n, std::uintptr_t count) { n->_private = reinterpret_cast<void*>(count); }

// The top of the tree a node hangs in: the document node for a node of the document, the node
// itself or a node it lies in for one taken out.
xmlNode* topOf(xmlNode* n) {
  while (n->parent != nullptr) n = n->parent;
  return n;
}

// Held nodes inside a tree, the top and its attributes included. Entity references point at
// declarations they don't own: those are not walked.
std::size_t heldInside(xmlNode* top) {
  std::size_t sum = 0;
  xmlNode* n = top;
  for (;;) {
    sum += heldBy(n);
    if (n->type == XML_ELEMENT_NODE)
      for (xmlAttr* a = n->properties; a != nullptr; a = a->next) sum += heldBy(reinterpret_cast<xmlNode*>(a));
    if (n->children != nullptr && n->type != XML_ENTITY_REF_NODE) {
      n = n->children;
      continue;
    }
    while (n != top && n->next == nullptr) n = n->parent;
    if (n == top) break;
    n = n->next;
  }
  return sum;
}

// Adds one text node under an element or attribute; the tree owns it once added.
void addText(xmlNode* node, const std::string& text) {
  XmlNodePtr t(
      xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size())));
  if (t && xmlAddChild(node, t.get()) != nullptr) static_cast<void>(t.release());
}

bool nameIs(const xmlNode* n, std::string_view name) {
  if (n == nullptr || n->name == nullptr) return false;
  const char* s = reinterpret_cast<const char*>(n->name);
  return std::strlen(s) == name.size() && std::memcmp(s, name.data(), name.size()) == 0;
}

}  // namespace

LiveDocument::LiveDocument(XmlDocPtr doc) : doc_(std::move(doc)) {}

LiveDocument::~LiveDocument() {
  index_.reset();
  retired_.clear();
}

std::size_t LiveDocument::indexBytes() const { return index_ ? index_->bytes() : 0; }

LiveDocument::Place LiveDocument::locate(const xmlNode* node) const {
  Place p;
  if (!index_ || node == nullptr || doc_ == nullptr) return p;
  xmlNode* root = xmlDocGetRootElement(doc_.get());
  if (root == nullptr) return p;
  if (node == root) {
    p.kind = Place::Everything;
    return p;
  }
  xmlNode* below = nullptr;
  xmlNode* a = const_cast<xmlNode*>(node);
  while (a != nullptr && a->parent != root) {
    below = a;
    a = a->parent;
  }
  if (a == nullptr) return p;  // not under the root: a top-level node, or a tree taken out before
  if (!index_->isRecord(a)) {
    // A record the index does not know would be a fault of ours: start again rather than answer wrongly.
    if (index_->looksLikeRecord(a)) p.kind = Place::Everything;
    return p;
  }
  p.record = a;
  p.child = below;
  p.kind = below == nullptr ? Place::Record : Place::Inside;
  return p;
}

void LiveDocument::touched(const Place& p) {
  if (!index_) return;
  switch (p.kind) {
    case Place::Outside: return;
    case Place::Everything: index_.reset(); return;
    case Place::Record: index_->recordChanged(p.record); return;
    case Place::Inside:
      if (p.child->type == XML_ATTRIBUTE_NODE) index_->attributeChanged(p.record);
      else if (p.child->type == XML_ELEMENT_NODE && p.child->name != nullptr)
        index_->fieldChanged(p.record, reinterpret_cast<const char*>(p.child->name));
      return;
  }
}

void LiveDocument::retire(xmlNode* node) { retireAll({node}); }

void LiveDocument::retireAll(const std::vector<xmlNode*>& nodes) {
  std::vector<xmlNode*> taken;
  taken.reserve(nodes.size());
  for (xmlNode* n : nodes)
    if (n != nullptr && n->type != XML_DOCUMENT_NODE && retired_.count(n) == 0) taken.push_back(n);
  // Each node once.
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  if (taken.empty()) return;
  std::vector<Place> places;
  places.reserve(taken.size());
  for (xmlNode* n : taken) places.push_back(locate(n));
  // The records go from the index before anything is freed; fields are read again once unlinked.
  std::vector<XmlNodePtr> unheld = unlinkAndKeep(taken);
  ++version_;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    if (!index_) break;
    if (p.kind == Place::Record) index_->removed(p.record);
    else touched(p);
  }
  // What no selection holds goes now (the index no longer knows it), as `unheld` ends.
}

// Unlinks the nodes; those that hold nothing a selection holds are handed back, the others are
// kept. Nodes that lay in a tree taken out before leave its count.
std::vector<XmlNodePtr> LiveDocument::unlinkAndKeep(const std::vector<xmlNode*>& nodes) {
  std::vector<std::pair<xmlNode*, std::size_t>> leaving;
  if (!retired_.empty()) {
    for (xmlNode* n : nodes) {
      xmlNode* t = topOf(n);
      if (t != n && retired_.count(t) != 0) leaving.emplace_back(t, heldInside(n));
    }
  }
  // Unlink every node first, so that freeing one never frees another found inside it.
  for (xmlNode* n : nodes) xmlUnlinkNode(n);
  std::vector<XmlNodePtr> unheld;
  for (xmlNode* n : nodes) {
    std::size_t h = heldInside(n);
    if (h > 0) retired_.emplace(n, Retired{XmlNodePtr(n), h});
    else unheld.emplace_back(n);
  }
  for (auto& [t, h] : leaving) {
    auto it = retired_.find(t);
    if (it == retired_.end()) continue;
    it->second.held -= std::min(it->second.held, h);
    if (it->second.held == 0) retired_.erase(it);
  }
  return unheld;
}

void LiveDocument::setText(xmlNode* node, const std::string& raw) {
  if (node == nullptr || node->type == XML_DOCUMENT_NODE) return;
  // Whatever a page handed in, the document must stay one that can be saved and read back.
  std::string cleaned;
  const std::string& text = text::isPlainXmlText(raw) ? raw : (cleaned = text::xmlSafeUtf8(raw));
  const Place p = locate(node);
  if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) {
    // Mostly one text node that nobody holds: it simply goes.
    bool plain = retired_.empty();
    for (xmlNode* c = node->children; c != nullptr && plain; c = c->next)
      plain = c->children == nullptr && heldBy(c) == 0 && (c->type != XML_ELEMENT_NODE || c->properties == nullptr);
    xmlNode* only = node->children;
    if (plain && only != nullptr && only->next == nullptr && only->type == XML_TEXT_NODE &&
        xmlStrEqual(only->name, reinterpret_cast<const xmlChar*>("text")) && !text.empty()) {
      // A field's one text node takes the new text where it stands: the same tree as a fresh
      // node would make, without freeing one node and making another.
      xmlNodeSetContentLen(only, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
      ++version_;
      touched(p);
      return;
    }
    if (plain) {
      while (node->children != nullptr) {
        XmlNodePtr gone(node->children);  // unlinks and frees
      }
    } else {
      std::vector<xmlNode*> children;
      for (xmlNode* c = node->children; c != nullptr; c = c->next) children.push_back(c);
      // Records taken out with the content of the root leave the index below (it starts again).
      unlinkAndKeep(children);
    }
    if (!text.empty() || node->type == XML_ATTRIBUTE_NODE) addText(node, text);
  } else {
    // Text, CDATA, comment, processing instruction: the text is their content.
    xmlNodeSetContentLen(node, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
  }
  ++version_;
  touched(p);
}

bool LiveDocument::insertFirst(xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->parent != nullptr) return false;
  xmlNode* root = xmlDocGetRootElement(doc_.get());
  if (root == nullptr) return false;
  xmlNode* placed = root->children != nullptr ? xmlAddPrevSibling(root->children, node) : xmlAddChild(root, node);
  if (placed == nullptr) return false;
  ++version_;
  if (index_) index_->insertedFirst(node);
  return true;
}

void LiveDocument::markDeleted(xmlNode* element) {
  if (element == nullptr || element->type != XML_ELEMENT_NODE) return;
  const Place p = locate(element);
  xmlSetProp(element, reinterpret_cast<const xmlChar*>("deleted"), reinterpret_cast<const xmlChar*>("Yes"));
  ++version_;
  if (index_ && p.kind == Place::Record) index_->attributeChanged(p.record);
  else if (p.kind == Place::Everything) index_.reset();
}

void LiveDocument::changed() {
  ++version_;
  index_.reset();
}

void LiveDocument::hold(const std::vector<xmlNode*>& nodes) {
  // With nothing taken out and kept, holding is counting: the common case, in a tight loop.
  if (retired_.empty()) {
    for (xmlNode* n : nodes)
      if (n != nullptr) setHeldBy(n, heldBy(n) + 1);
    return;
  }
  for (xmlNode* n : nodes) hold(n);
}

void LiveDocument::hold(xmlNode* n) {
  if (n == nullptr) return;
  setHeldBy(n, heldBy(n) + 1);
  // A node taken out already (a stale selection's record made current) keeps its tree longer.
  if (retired_.empty()) return;
  xmlNode* t = topOf(n);
  if (t->type == XML_DOCUMENT_NODE) return;
  auto it = retired_.find(t);
  if (it != retired_.end()) ++it->second.held;
}

void LiveDocument::release(const std::vector<xmlNode*>& nodes) {
  // Releasing never keeps anything new, so with nothing kept this is counting too.
  if (retired_.empty()) {
    for (xmlNode* n : nodes)
      if (n != nullptr && heldBy(n) != 0) setHeldBy(n, heldBy(n) - 1);
    return;
  }
  for (xmlNode* n : nodes) release(n);
}

void LiveDocument::release(xmlNode* n) {
  if (n == nullptr || heldBy(n) == 0) return;
  setHeldBy(n, heldBy(n) - 1);
  if (retired_.empty()) return;
  xmlNode* t = topOf(n);
  // A node still in the document lies in no tree taken out.
  if (t->type == XML_DOCUMENT_NODE) return;
  auto it = retired_.find(t);
  if (it == retired_.end() || --it->second.held != 0) return;
  retired_.erase(it);
}

RecordIndex* LiveDocument::indexFor(std::string_view root, std::string_view record) {
  xmlNode* r = xmlDocGetRootElement(doc_.get());
  if (r == nullptr || r->ns != nullptr || !nameIs(r, root)) return nullptr;
  if (!index_ || index_->recordName() != record)
    index_ = std::make_unique<RecordIndex>(doc_.get(), std::string(record));
  return index_.get();
}

std::optional<std::vector<xmlNode*>> LiveDocument::select(std::string_view expression) {
  if (doc_ == nullptr) return std::nullopt;
  if (!shapes_.parse(expression, query_)) return std::nullopt;
  RecordIndex* ix = indexFor(query_.root, query_.record);
  // No root element of that name (or one in a namespace): the path selects nothing.
  if (ix == nullptr) return std::vector<xmlNode*>();
  return ix->select(query_);
}

std::optional<std::vector<xmlNode*>> LiveDocument::markedDeleted(std::string_view recordPath) {
  if (doc_ == nullptr) return std::nullopt;
  if (!shapes_.parse(recordPath, query_) || query_.top >= 0) return std::nullopt;
  RecordIndex* ix = indexFor(query_.root, query_.record);
  if (ix == nullptr) return std::vector<xmlNode*>();
  if (!ix->usable()) return std::nullopt;
  return ix->markedDeleted();
}

void setNodeText(xmlNode* node, const std::string& raw, LiveDocument* owner) {
  if (owner != nullptr) {
    owner->setText(node, raw);
    return;
  }
  if (node == nullptr || node->type == XML_DOCUMENT_NODE) return;
  std::string cleaned;
  const std::string& text = text::isPlainXmlText(raw) ? raw : (cleaned = text::xmlSafeUtf8(raw));
  if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) {
    while (node->children != nullptr) {
      XmlNodePtr gone(node->children);  // unlinks and frees
    }
    if (!text.empty() || node->type == XML_ATTRIBUTE_NODE) addText(node, text);
    return;
  }
  xmlNodeSetContentLen(node, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace vornex::store
