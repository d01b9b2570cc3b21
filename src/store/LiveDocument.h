#pragma once
// A document that recordsets walk while other code changes it. A recordset's selection is a list
// of node pointers taken at one moment; another recordset may delete those records, or replace
// the whole document, before the first one filters again. The document therefore keeps a node it
// takes out of its tree only while some live selection holds that node or a node inside it; every
// other node taken out is freed at once, and a kept one as soon as the last such selection is
// gone. The document itself lives as long as any holder (the named document, or a selection
// evaluated on it).
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/XmlDoc.h"

namespace vornex::store {

class LiveDocument {
 public:
  explicit LiveDocument(XmlDocPtr doc) : doc_(std::move(doc)) {}
  ~LiveDocument();
  LiveDocument(const LiveDocument&) = delete;
  LiveDocument& operator=(const LiveDocument&) = delete;

  xmlDoc* doc() const { return doc_.get(); }

  // Takes a node out of the tree for good. A document node is never taken.
  void retire(xmlNode* node);
  // Takes several nodes out; one may lie inside another.
  void retireAll(const std::vector<xmlNode*>& nodes);
  // Replaces everything under an element by its new text (see SetNodeText).
  void setText(xmlNode* node, const std::string& text);

  // A selection's node list, held from hold() until release(). The list must not change, and
  // must stay where it is, in between.
  void hold(const std::vector<xmlNode*>* nodes);
  void release(const std::vector<xmlNode*>* nodes);

  // Nodes taken out but still kept for live selections (for tests and the benchmark).
  std::size_t retiredCount() const { return retired_.size(); }

 private:
  // The tops of the trees that hold some node of a live selection (see retireAll).
  std::unordered_set<const xmlNode*> heldTops() const;
  void collect();

  XmlDocPtr doc_;
  std::vector<const std::vector<xmlNode*>*> holders_;
  std::vector<xmlNode*> retired_;
};

// Sets the text of a node: an element's children are replaced by one text node holding exactly
// `text` (nothing in it is read as markup); text-like nodes get it as their content. Children
// taken out go to `owner` (or are freed at once when the node belongs to no live document).
void SetNodeText(xmlNode* node, const std::string& text, LiveDocument* owner);

}  // namespace vornex::store
