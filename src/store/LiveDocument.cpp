#include "store/LiveDocument.h"

#include "common/Text.h"

#include <algorithm>

namespace vornex::store {

LiveDocument::~LiveDocument() {
  for (auto& [epoch, node] : retired_) xmlFreeNode(node);
  retired_.clear();
}

void LiveDocument::retire(xmlNode* node) {
  if (node == nullptr || node->type == XML_DOCUMENT_NODE) return;
  xmlUnlinkNode(node);
  if (pins_.empty()) {
    xmlFreeNode(node);
    return;
  }
  // Any selection pinned so far may hold it; selections pinned from now on cannot.
  retired_.emplace_back(epoch_++, node);
}

void LiveDocument::setText(xmlNode* node, const std::string& text) { SetNodeText(node, text, this); }

void LiveDocument::retireAll(const std::vector<xmlNode*>& nodes) {
  // Unlink every node first, so that freeing one never frees another found inside it.
  for (xmlNode* n : nodes)
    if (n != nullptr && n->type != XML_DOCUMENT_NODE) xmlUnlinkNode(n);
  for (xmlNode* n : nodes) retire(n);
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

std::uint64_t LiveDocument::pin() {
  ++pins_[epoch_];
  return epoch_;
}

void LiveDocument::unpin(std::uint64_t epoch) {
  auto it = pins_.find(epoch);
  if (it == pins_.end()) return;
  if (--it->second == 0) pins_.erase(it);
  collect();
}

void LiveDocument::collect() {
  std::uint64_t oldest = pins_.empty() ? UINT64_MAX : pins_.begin()->first;
  // A node retired at epoch E may be held by selections pinned at E or before.
  auto keep = std::stable_partition(retired_.begin(), retired_.end(),
                                    [oldest](const auto& r) { return r.first >= oldest; });
  for (auto it = keep; it != retired_.end(); ++it) xmlFreeNode(it->second);
  retired_.erase(keep, retired_.end());
}

}  // namespace vornex::store
