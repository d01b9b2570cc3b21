#pragma once
// A document that recordsets walk while other code changes it. A recordset's selection is a list
// of node pointers taken at one moment; another recordset may delete those records, or replace
// the whole document, before the first one filters again. The document therefore never frees a
// node it takes out of its tree while a selection taken before that moment is alive: such nodes
// wait, detached, until the last of those selections is gone. The document itself lives as long
// as any holder (the named document, or a selection evaluated on it).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

  // A selection holds nodes from pin() until unpin(epoch).
  std::uint64_t pin();
  void unpin(std::uint64_t epoch);

  // Nodes taken out but still kept for older selections (for tests and the benchmark).
  std::size_t retiredCount() const { return retired_.size(); }

 private:
  void collect();

  XmlDocPtr doc_;
  std::uint64_t epoch_ = 0;
  std::map<std::uint64_t, int> pins_;
  std::vector<std::pair<std::uint64_t, xmlNode*>> retired_;
};

// Sets the text of a node: an element's children are replaced by one text node holding exactly
// `text` (nothing in it is read as markup); text-like nodes get it as their content. Children
// taken out go to `owner` (or are freed at once when the node belongs to no live document).
void SetNodeText(xmlNode* node, const std::string& text, LiveDocument* owner);

}  // namespace vornex::store
