#include "store/LiveDocument.h"

#include "common/Text.h"

#include <algorithm>
#include <unordered_set>

namespace vornex::store {
namespace {

// The top of the tree a node hangs in: the document node for a node of the document, the node
// itself or a node it lies in for one taken out.
const xmlNode* topOf(const xmlNode* n) {
  while (n->parent != nullptr) n = n->parent;
  return n;
}

}  // namespace

LiveDocument::~LiveDocument() {
  for (xmlNode* node : retired_) xmlFreeNode(node);
  retired_.clear();
}

std::unordered_set<const xmlNode*> LiveDocument::heldTops() const {
  // A node taken out hangs in no tree, so whatever lies inside it has it as its top.
  std::unordered_set<const xmlNode*> tops;
  for (const auto* nodes : holders_)
    for (const xmlNode* n : *nodes)
      if (n != nullptr) tops.insert(topOf(n));
  return tops;
}

void LiveDocument::retire(xmlNode* node) { retireAll({node}); }

void LiveDocument::setText(xmlNode* node, const std::string& text) { SetNodeText(node, text, this); }

void LiveDocument::retireAll(const std::vector<xmlNode*>& nodes) {
  std::vector<xmlNode*> taken;
  taken.reserve(nodes.size());
  for (xmlNode* n : nodes)
    if (n != nullptr && n->type != XML_DOCUMENT_NODE) taken.push_back(n);
  // Each node once, and none that is kept already.
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  std::erase_if(taken, [this](xmlNode* n) { return std::find(retired_.begin(), retired_.end(), n) != retired_.end(); });
  if (taken.empty()) return;
  // Unlink every node first, so that freeing one never frees another found inside it.
  for (xmlNode* n : taken) xmlUnlinkNode(n);
  const auto tops = heldTops();
  for (xmlNode* n : taken) {
    if (tops.count(n) != 0) retired_.push_back(n);
    else xmlFreeNode(n);
  }
}

void SetNodeText(xmlNode* node, const std::string& raw, LiveDocument* owner) {
  if (node == nullptr || node->type == XML_DOCUMENT_NODE) return;
  // Whatever a page handed in, the document must stay one that can be saved and read back.
  const std::string text = text::xmlSafeUtf8(raw);
  auto drop = [owner](xmlNode* n) {
    if (owner != nullptr) {
      owner->retire(n);
    } else {
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    }
  };
  if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) {
    while (node->children != nullptr) drop(node->children);
    if (!text.empty() || node->type == XML_ATTRIBUTE_NODE) {
      xmlNode* t = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
      if (t != nullptr && xmlAddChild(node, t) == nullptr) xmlFreeNode(t);
    }
    return;
  }
  // Text, CDATA, comment, processing instruction: the text is their content.
  xmlNodeSetContentLen(node, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
}

void LiveDocument::hold(const std::vector<xmlNode*>* nodes) {
  if (nodes != nullptr) holders_.push_back(nodes);
}

void LiveDocument::release(const std::vector<xmlNode*>* nodes) {
  auto it = std::find(holders_.begin(), holders_.end(), nodes);
  if (it == holders_.end()) return;
  holders_.erase(it);
  collect();
}

void LiveDocument::collect() {
  if (retired_.empty()) return;
  const auto tops = heldTops();
  auto freed = std::stable_partition(retired_.begin(), retired_.end(), [&](xmlNode* r) { return tops.count(r) != 0; });
  for (auto it = freed; it != retired_.end(); ++it) xmlFreeNode(*it);
  retired_.erase(freed, retired_.end());
}

}  // namespace vornex::store
