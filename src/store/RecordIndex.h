#pragma once
// The records of one document (the element children of its root that carry the record name),
// indexed by the values of their fields, so that the filters decisions issue are answered without
// evaluating XPath over the whole document. The answer is exactly XPath's: the same records in
// document order, with XPath's rules for comparing a node set with a string (a record matches
// field='v' when any child of that name has the string value v, the concatenated text of all its
// descendants, compared byte for byte).
//
// A field is indexed from the first filter that names it: each record keeps the values of its
// indexed fields, and each value keeps the records that hold it in document order. The owner
// (LiveDocument) reports every change to the records, so the index is updated incrementally and
// never rebuilt for a filter.
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/RecordQuery.h"

namespace vornex::store {

class RecordIndex {
 public:
  // Indexes the records named `record` under the document's root element (none without a root).
  RecordIndex(xmlDoc* doc, std::string record);
  ~RecordIndex();
  RecordIndex(const RecordIndex&) = delete;
  RecordIndex& operator=(const RecordIndex&) = delete;

  const std::string& recordName() const { return record_; }
  // False once the records hold something whose comparison XPath treats specially (entity
  // references): every filter then goes to XPath.
  bool usable() const { return usable_; }

  // The records the query selects, in document order; nullopt when the index can't answer it.
  std::optional<std::vector<xmlNode*>> select(const RecordQuery& query);
  // Records whose "deleted" attribute is "Yes", in document order.
  std::vector<xmlNode*> markedDeleted() const;

  // Whether a node is one of the indexed records.
  bool isRecord(const xmlNode* node) const;
  // Whether an element counts as a record of this index (name and no namespace).
  bool looksLikeRecord(const xmlNode* node) const;

  // Changes, reported by the document after they happened.
  void insertedFirst(xmlNode* record);  // a record became the first record
  void removed(xmlNode* record);        // a record left the document
  void fieldChanged(xmlNode* record, std::string_view field);
  void attributeChanged(xmlNode* record);
  void recordChanged(xmlNode* record);  // anything in it may have changed

  std::size_t recordCount() const;
  // The index's own memory, estimated from its containers.
  std::size_t bytes() const;

  struct Entry;
  struct Value;
  class Ordered;

 private:
  struct Field;
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // A field's values, keyed by a view of the value's own text.
  using ValueMap = std::unordered_map<std::string_view, std::unique_ptr<Value>, ViewHash, std::equal_to<>>;

  int fieldId(std::string_view name, bool create);
  void indexField(int id);
  void extractField(Entry& e, int id);
  void dropField(Entry& e, int id);
  void extractAttribute(Entry& e);
  Entry* entryOf(const xmlNode* record) const;
  bool matches(const Entry& e, const RecordQuery& q, int term) const;
  // Finds the field and the interned value of term i (once per query); false when the index
  // can't be used any more.
  bool resolve(const RecordQuery& q, std::size_t i);

  std::string record_;
  xmlNode* root_ = nullptr;
  bool usable_ = true;
  std::int64_t firstKey_ = 0;
  std::unordered_map<const xmlNode*, std::unique_ptr<Entry>> entries_;
  std::unique_ptr<Ordered> all_;
  std::unique_ptr<Ordered> attributed_;  // records with a "deleted" attribute
  std::vector<std::unique_ptr<Field>> fields_;
  // Values that left their field, with their hash node, text and record list, for the next new
  // value: learning replaces a link and a site with new ones at every decision.
  using ValueNode = ValueMap::node_type;
  std::vector<ValueNode> spareValues_;

  // Per query: resolved terms (field id and interned value of each term).
  struct Resolved {
    int field = -1;
    const Value* value = nullptr;
  };
  mutable std::vector<Resolved> resolved_;
};

}  // namespace vornex::store
