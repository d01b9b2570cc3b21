#pragma once
// A document that recordsets walk while other code changes it. A recordset's selection is a list
// of node pointers taken at one moment; another recordset may delete those records, or replace
// the whole document, before the first one filters again. The document therefore keeps a node it
// takes out of its tree only while some live selection holds that node or a node inside it; every
// other node taken out is freed at once, and a kept one as soon as the last such selection is
// gone. The document itself lives as long as any holder (the named document, or a selection
// evaluated on it).
//
// Every change to the document goes through here (or is announced with changed()), so that its
// record index stays current: filters of the shapes the index knows are answered from it.
//
// Bookkeeping costs what changes: each node carries the number of selections that hold it (in
// libxml2's application field `_private`, which nothing else in the program uses), so holding a
// selection costs its length, and taking a node out costs the size of what is taken out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/RecordQuery.h"
#include "store/RecordQueryCache.h"
#include "store/XmlDoc.h"

namespace vornex::store {

class RecordIndex;

class LiveDocument {
 public:
  explicit LiveDocument(XmlDocPtr doc);
  ~LiveDocument();
  LiveDocument(const LiveDocument&) = delete;
  LiveDocument& operator=(const LiveDocument&) = delete;

  xmlDoc* doc() const { return doc_.get(); }
  // Counts every change; a selection taken at one version is current while the version stays.
  std::uint64_t version() const { return version_; }

  // Takes a node out of the tree for good. A document node is never taken.
  void retire(xmlNode* node);
  // Takes several nodes out; one may lie inside another.
  void retireAll(const std::vector<xmlNode*>& nodes);
  // Replaces everything under an element by its new text (see setNodeText).
  void setText(xmlNode* node, const std::string& text);
  // Puts a node (a new record) in front of everything under the root element; false when there
  // is no root or the node can't go there (the node is then still the caller's).
  bool insertFirst(xmlNode* node);
  // Marks an element with the attribute deleted="Yes".
  void markDeleted(xmlNode* element);
  // The tree was edited without going through here: the index is built afresh when next needed.
  void changed();

  // A selection's nodes (or a current record), held from hold() until release().
  void hold(const std::vector<xmlNode*>& nodes);
  void hold(xmlNode* node);
  void release(const std::vector<xmlNode*>& nodes);
  void release(xmlNode* node);

  // The nodes an expression selects, from the record index; nullopt when the expression is not a
  // shape the index answers (the caller then asks XPath).
  std::optional<std::vector<xmlNode*>> select(std::string_view expression);
  // The records of a record path ("root/record") that carry deleted="Yes", from the index;
  // nullopt when the index can't tell.
  std::optional<std::vector<xmlNode*>> markedDeleted(std::string_view recordPath);

  // Nodes taken out but still kept for live selections (for tests and the benchmark).
  std::size_t retiredCount() const { return retired_.size(); }
  // The record index's memory in bytes (0 while none is built).
  std::size_t indexBytes() const;

 private:
  RecordIndex* indexFor(std::string_view root, std::string_view record);
  // Where a change lands: nothing of the index, a record, a field of a record, or everything.
  struct Place {
    enum Kind { Outside, Everything, Record, Inside } kind = Outside;
    xmlNode* record = nullptr;
    xmlNode* child = nullptr;  // the record's child on the way down (a field or an attribute)
  };
  Place locate(const xmlNode* node) const;
  void touched(const Place& place);
  std::vector<XmlNodePtr> unlinkAndKeep(const std::vector<xmlNode*>& nodes);

  XmlDocPtr doc_;
  // Tops of trees taken out, with how many held nodes lie inside each.
  struct Retired {
    XmlNodePtr node;
    std::size_t held;
  };
  std::unordered_map<xmlNode*, Retired> retired_;
  std::unique_ptr<RecordIndex> index_;
  std::uint64_t version_ = 0;
  RecordQuery query_;  // reused by every filter, so that reading one allocates nothing
  RecordQueryCache shapes_;
};

// Sets the text of a node: an element's children are replaced by one text node holding exactly
// `text` (nothing in it is read as markup); text-like nodes get it as their content. Children
// taken out go to `owner` (or are freed at once when the node belongs to no live document).
void setNodeText(xmlNode* node, const std::string& text, LiveDocument* owner);

}  // namespace vornex::store
