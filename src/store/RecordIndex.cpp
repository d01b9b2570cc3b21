#include "store/RecordIndex.h"

#include <algorithm>
#include <array>

#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

// Compared in place: most names differ at their first character, and this runs for every child
// of every record an update reads.
bool nameIs(const xmlNode* n, std::string_view name) {
  const char* s = reinterpret_cast<const char*>(n->name);
  if (s == nullptr) return false;
  for (char c : name)
    if (*s++ != c) return false;  // a shorter name stops at its terminating NUL
  return *s == '\0';
}

// Whether XPath compares this node's string value the way its text reads: libxml2 leaves the
// content of entity references out of the quick hash it compares first, so a value that comes from
// one is left to XPath itself.
bool plainText(const xmlNode* n) {
  const xmlNode* stop = n;
  const xmlNode* c = n->children;
  while (c != nullptr) {
    if (c->type == XML_ENTITY_REF_NODE || c->type == XML_ENTITY_NODE || c->type == XML_XINCLUDE_START ||
        c->type == XML_XINCLUDE_END)
      return false;
    if (c->children != nullptr && c->type == XML_ELEMENT_NODE) {
      c = c->children;
      continue;
    }
    while (c != nullptr && c->next == nullptr) {
      c = c->parent;
      if (c == stop) return true;
    }
    if (c != nullptr) c = c->next;
  }
  return true;
}

// The string value of an element or attribute, as XPath takes it.
std::string stringValue(const xmlNode* n) {
  const xmlNode* c = n->children;
  if (c == nullptr) return {};
  if (c->next == nullptr && c->type == XML_TEXT_NODE)
    return c->content != nullptr ? std::string(reinterpret_cast<const char*>(c->content)) : std::string();
  return nodeText(n);
}

constexpr std::size_t kBlock = 128;
// Values kept for reuse once no record holds them: enough for the values of a few records.
constexpr std::size_t kSpareValues = 64;

}  // namespace

struct RecordIndex::Entry {
  xmlNode* node = nullptr;
  std::int64_t key = 0;
  // The values of the indexed fields: for each child element carrying an indexed name, in
  // document order, its field and value.
  std::vector<std::pair<int, Value*>> values;
  bool hasAttribute = false;  // a "deleted" attribute, and its value
  std::string attribute;
};

// Records in document order: short sorted blocks, so that adding a record at the front, or
// moving one between values, costs a block, not the whole list. Each slot carries its record's
// key and each block's last key is kept apart, so that finding a place reads a few contiguous
// lines instead of one record per probe (in a large document those records are far apart).
class RecordIndex::Ordered {
 public:
  void insert(Entry* e) {
    const Slot slot{e->key, e};
    if (size_++ == 0) {
      // An emptied list keeps its one block (see erase).
      if (blocks_.empty()) {
        blocks_.emplace_back();
        last_.push_back(0);
      }
      blocks_.front().push_back(slot);
      last_.front() = slot.key;
      return;
    }
    const std::size_t bi = blockFor(slot.key);
    auto& b = blocks_[bi];
    b.insert(std::lower_bound(b.begin(), b.end(), slot.key, keyLess), slot);
    last_[bi] = b.back().key;
    if (b.size() > 2 * kBlock) {
      std::vector<Slot> tail(b.begin() + static_cast<std::ptrdiff_t>(kBlock), b.end());
      b.resize(kBlock);
      last_[bi] = b.back().key;
      last_.insert(last_.begin() + static_cast<std::ptrdiff_t>(bi) + 1, tail.back().key);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(bi) + 1, std::move(tail));
    }
  }
  void erase(Entry* e) {
    if (size_ == 0) return;
    const std::size_t bi = blockFor(e->key);
    auto& b = blocks_[bi];
    auto it = std::lower_bound(b.begin(), b.end(), e->key, keyLess);
    if (it == b.end() || it->entry != e) return;
    b.erase(it);
    --size_;
    if (!b.empty()) {
      last_[bi] = b.back().key;
    } else if (blocks_.size() > 1) {
      // The last block stays when it empties, so that a value that comes and goes (a learned
      // link) does not allocate its list again.
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(bi));
      last_.erase(last_.begin() + static_cast<std::ptrdiff_t>(bi));
    }
  }
  std::size_t size() const { return size_; }
  template <class F>
  void each(F&& f) const {
    for (const auto& b : blocks_)
      for (const Slot& s : b) f(s.entry);
  }
  // Each record with its key, in order.
  template <class F>
  void eachKeyed(F&& f) const {
    for (const auto& b : blocks_)
      for (const Slot& s : b) f(s.key, s.entry);
  }

  // Answers whether the list holds a record, for keys asked in rising order, from the keys alone:
  // a whole block is passed over by its last key, and within a block the search goes on from
  // where the last one ended. No record is read, so testing a candidate against a list costs a
  // few contiguous reads instead of the record's own memory.
  class Cursor {
   public:
    Cursor() = default;
    explicit Cursor(const Ordered* list) : list_(list) {}
    bool has(std::int64_t key) {
      if (list_ == nullptr || list_->size_ == 0) return false;
      while (block_ < list_->blocks_.size() && list_->last_[block_] < key) {
        ++block_;
        at_ = 0;
      }
      if (block_ == list_->blocks_.size()) return false;
      const auto& b = list_->blocks_[block_];
      // Mostly the next key or close to it; farther on, a binary search.
      constexpr std::size_t kNear = 8;
      std::size_t stop = std::min(b.size(), at_ + kNear);
      while (at_ < stop && b[at_].key < key) ++at_;
      if (at_ == stop && at_ < b.size() && b[at_].key < key)
        at_ = static_cast<std::size_t>(
            std::lower_bound(b.begin() + static_cast<std::ptrdiff_t>(at_), b.end(), key, keyLess) - b.begin());
      return at_ < b.size() && b[at_].key == key;
    }

   private:
    const Ordered* list_ = nullptr;
    std::size_t block_ = 0;
    std::size_t at_ = 0;
  };
  std::size_t bytes() const {
    std::size_t n =
        sizeof(*this) + blocks_.capacity() * sizeof(std::vector<Slot>) + last_.capacity() * sizeof(std::int64_t);
    for (const auto& b : blocks_) n += b.capacity() * sizeof(Slot);
    return n;
  }

 private:
  struct Slot {
    std::int64_t key;
    Entry* entry;
  };
  static bool keyLess(const Slot& s, std::int64_t k) { return s.key < k; }
  // The first block whose last record does not come before the key (or the last block). Only
  // while the list holds records, when no block is empty.
  std::size_t blockFor(std::int64_t key) const {
    auto it = std::lower_bound(last_.begin(), last_.end(), key);
    if (it == last_.end()) --it;
    return static_cast<std::size_t>(it - last_.begin());
  }

  std::vector<std::vector<Slot>> blocks_;
  std::vector<std::int64_t> last_;  // each block's last key
  std::size_t size_ = 0;
};

struct RecordIndex::Value {
  std::string text;
  Ordered records;
};

struct RecordIndex::Field {
  std::string name;
  // Keyed by a view of the value's own text.
  ValueMap values;
};

RecordIndex::RecordIndex(xmlDoc* doc, std::string record)
    : record_(std::move(record)), all_(std::make_unique<Ordered>()), attributed_(std::make_unique<Ordered>()) {
  root_ = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
  if (root_ == nullptr) return;
  std::int64_t key = 0;
  for (xmlNode* c = root_->children; c != nullptr; c = c->next) {
    if (c->type == XML_ENTITY_REF_NODE || c->type == XML_XINCLUDE_START) usable_ = false;
    if (!looksLikeRecord(c)) continue;
    auto e = std::make_unique<Entry>();
    e->node = c;
    e->key = key++;
    extractAttribute(*e);
    all_->insert(e.get());
    entries_.emplace(c, std::move(e));
  }
}

RecordIndex::~RecordIndex() = default;

bool RecordIndex::looksLikeRecord(const xmlNode* n) const {
  return n != nullptr && n->type == XML_ELEMENT_NODE && n->ns == nullptr && n->parent == root_ && root_ != nullptr &&
         nameIs(n, record_);
}

bool RecordIndex::isRecord(const xmlNode* node) const { return entries_.count(node) != 0; }

RecordIndex::Entry* RecordIndex::entryOf(const xmlNode* record) const {
  auto it = entries_.find(record);
  return it == entries_.end() ? nullptr : it->second.get();
}

std::size_t RecordIndex::recordCount() const { return entries_.size(); }

int RecordIndex::fieldId(std::string_view name, bool create) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string& f = fields_[i]->name;
    if (f.size() == name.size() && (f.empty() || f[0] == name[0]) && f == name) return static_cast<int>(i);
  }
  if (!create) return -1;
  fields_.push_back(std::make_unique<Field>());
  fields_.back()->name = std::string(name);
  int id = static_cast<int>(fields_.size()) - 1;
  indexField(id);
  return id;
}

void RecordIndex::indexField(int id) {
  all_->each([&](Entry* e) { extractField(*e, id); });
}

void RecordIndex::extractField(Entry& e, int id) {
  Field& f = *fields_[static_cast<std::size_t>(id)];
  const std::size_t firstOfField = e.values.size();
  for (xmlNode* c = e.node->children; c != nullptr; c = c->next) {
    if (c->type == XML_ENTITY_REF_NODE || c->type == XML_XINCLUDE_START) usable_ = false;
    if (c->type != XML_ELEMENT_NODE || c->ns != nullptr || !nameIs(c, f.name)) continue;
    if (!plainText(c)) usable_ = false;
    // One text node (the usual field) is looked up where it stands.
    std::string owned;
    std::string_view text;
    const xmlNode* only = c->children;
    if (only == nullptr) text = {};
    else if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr)
      text = reinterpret_cast<const char*>(only->content);
    else text = owned = stringValue(c);
    Value* v;
    auto it = f.values.find(text);
    if (it != f.values.end()) {
      v = it->second.get();
    } else if (!spareValues_.empty()) {
      // A value no record holds any more, taken again with its allocations.
      ValueNode node = std::move(spareValues_.back());
      spareValues_.pop_back();
      v = node.mapped().get();
      v->text.assign(text);
      node.key() = std::string_view(v->text);
      f.values.insert(std::move(node));
    } else {
      auto fresh = std::make_unique<Value>();
      fresh->text = std::string(text);
      v = fresh.get();
      f.values.emplace(std::string_view(v->text), std::move(fresh));
    }
    // A record lists each of its values once.
    bool seen = false;
    for (std::size_t i = firstOfField; i < e.values.size(); ++i) seen = seen || e.values[i].second == v;
    if (!seen) v->records.insert(&e);
    e.values.emplace_back(id, v);
  }
}

void RecordIndex::dropField(Entry& e, int id) {
  Field& f = *fields_[static_cast<std::size_t>(id)];
  // The record leaves each of its values' lists once (a value it holds twice is listed once).
  for (std::size_t i = 0; i < e.values.size(); ++i) {
    Value* v = e.values[i].second;
    if (e.values[i].first != id || v == nullptr) continue;
    for (std::size_t j = i + 1; j < e.values.size(); ++j)
      if (e.values[j].first == id && e.values[j].second == v) e.values[j].second = nullptr;
    v->records.erase(&e);
    if (v->records.size() == 0) {
      auto it = f.values.find(std::string_view(v->text));
      if (spareValues_.size() < kSpareValues) spareValues_.push_back(f.values.extract(it));
      else f.values.erase(it);
    }
  }
  std::erase_if(e.values, [id](const std::pair<int, Value*>& p) { return p.first == id; });
}

void RecordIndex::extractAttribute(Entry& e) {
  const bool had = e.hasAttribute;
  e.hasAttribute = false;
  e.attribute.clear();
  for (xmlAttr* a = e.node->properties; a != nullptr; a = a->next) {
    if (a->ns != nullptr || !nameIs(reinterpret_cast<xmlNode*>(a), "deleted")) continue;
    if (!plainText(reinterpret_cast<xmlNode*>(a))) usable_ = false;
    e.hasAttribute = true;
    e.attribute = stringValue(reinterpret_cast<xmlNode*>(a));
    break;
  }
  if (had && !e.hasAttribute) attributed_->erase(&e);
  if (!had && e.hasAttribute) attributed_->insert(&e);
}

void RecordIndex::insertedFirst(xmlNode* record) {
  if (!looksLikeRecord(record) || entries_.count(record) != 0) return;
  auto e = std::make_unique<Entry>();
  e->node = record;
  e->key = --firstKey_;
  extractAttribute(*e);
  for (std::size_t id = 0; id < fields_.size(); ++id) extractField(*e, static_cast<int>(id));
  all_->insert(e.get());
  entries_.emplace(record, std::move(e));
}

void RecordIndex::removed(xmlNode* record) {
  auto it = entries_.find(record);
  if (it == entries_.end()) return;
  Entry& e = *it->second;
  for (std::size_t id = 0; id < fields_.size(); ++id) dropField(e, static_cast<int>(id));
  if (e.hasAttribute) attributed_->erase(&e);
  all_->erase(&e);
  entries_.erase(it);
}

void RecordIndex::fieldChanged(xmlNode* record, std::string_view field) {
  Entry* e = entryOf(record);
  if (e == nullptr) return;
  int id = fieldId(field, false);
  if (id < 0) return;
  dropField(*e, id);
  extractField(*e, id);
}

void RecordIndex::attributeChanged(xmlNode* record) {
  if (Entry* e = entryOf(record)) extractAttribute(*e);
}

void RecordIndex::recordChanged(xmlNode* record) {
  Entry* e = entryOf(record);
  if (e == nullptr) return;
  for (std::size_t id = 0; id < fields_.size(); ++id) {
    dropField(*e, static_cast<int>(id));
    extractField(*e, static_cast<int>(id));
  }
  extractAttribute(*e);
}

std::vector<xmlNode*> RecordIndex::markedDeleted() const {
  std::vector<xmlNode*> out;
  attributed_->each([&](Entry* e) {
    if (e->attribute == "Yes") out.push_back(e->node);
  });
  return out;
}

bool RecordIndex::matches(const Entry& e, const RecordQuery& q, int term) const {
  const RecordQuery::Term& t = q.terms[static_cast<std::size_t>(term)];
  const Resolved& r = resolved_[static_cast<std::size_t>(term)];
  switch (t.op) {
    case RecordQuery::Op::Eq:
      for (const auto& [f, v] : e.values)
        if (f == r.field && v == r.value) return true;
      return false;
    case RecordQuery::Op::Ne:
      // Values are held once per field, so another value object is another text.
      for (const auto& [f, v] : e.values)
        if (f == r.field && v != r.value) return true;
      return false;
    case RecordQuery::Op::Contains:
      // The string value of the first such child; a record without one gives the empty string.
      for (const auto& [f, v] : e.values)
        if (f == r.field) return v->text.find(t.value) != std::string::npos;
      return t.value.empty();
    case RecordQuery::Op::AttrEq: return e.hasAttribute && e.attribute == t.value;
    case RecordQuery::Op::AttrNe: return e.hasAttribute && e.attribute != t.value;
    case RecordQuery::Op::And: return matches(e, q, t.left) && matches(e, q, t.right);
    case RecordQuery::Op::Or: return matches(e, q, t.left) || matches(e, q, t.right);
    case RecordQuery::Op::Not: return !matches(e, q, t.left);
  }
  return false;
}

bool RecordIndex::resolve(const RecordQuery& q, std::size_t i) {
  const auto& t = q.terms[i];
  if (resolved_[i].field >= 0) return true;
  int id = fieldId(t.name, true);
  resolved_[i].field = id;
  if (t.op != RecordQuery::Op::Contains) {
    const Field& f = *fields_[static_cast<std::size_t>(id)];
    auto it = f.values.find(t.value);
    resolved_[i].value = it == f.values.end() ? nullptr : it->second.get();
  }
  return usable_;
}

std::optional<std::vector<xmlNode*>> RecordIndex::select(const RecordQuery& q) {
  if (!usable_) return std::nullopt;
  std::vector<xmlNode*> out;
  resolved_.assign(q.terms.size(), Resolved{});
  // The smallest list of records that every selected record must be in. A value no record holds
  // settles it at once (as long as every other term is one the index answers).
  const Ordered* driver = nullptr;
  int driverTerm = -1;
  bool none = false;
  for (int r = 0; r < q.requiredCount && !none; ++r) {
    const auto t = static_cast<std::size_t>(q.required[static_cast<std::size_t>(r)]);
    if (!resolve(q, t)) return std::nullopt;
    const Value* v = resolved_[t].value;
    if (v == nullptr) none = true;
    else if (driver == nullptr || v->records.size() < driver->size()) {
      driver = &v->records;
      driverTerm = static_cast<int>(t);
    }
  }
  bool attributeDriven = false;
  for (std::size_t i = 0; i < q.terms.size(); ++i) {
    const auto& t = q.terms[i];
    switch (t.op) {
      case RecordQuery::Op::Eq:
      case RecordQuery::Op::Ne:
      case RecordQuery::Op::Contains:
        if (!none && !resolve(q, i)) return std::nullopt;
        break;
      case RecordQuery::Op::AttrEq:
        // Only attribute tests on "deleted" are indexed.
        if (t.name != "deleted") return std::nullopt;
        attributeDriven = attributeDriven || static_cast<int>(i) == q.top;
        break;
      case RecordQuery::Op::AttrNe:
        if (t.name != "deleted") return std::nullopt;
        break;
      default: break;
    }
  }
  // Indexing a field may have met something only XPath compares rightly.
  if (!usable_) return std::nullopt;
  if (none) return out;
  if (driver == nullptr) driver = attributeDriven ? attributed_.get() : all_.get();
  out.reserve(driver->size());
  // A lone equality: its list is the answer.
  if (q.top < 0 || q.top == driverTerm) {
    driver->each([&](Entry* e) { out.push_back(e->node); });
  } else if (q.conjunctCount > 0) {
    // Each operand of the conjunction but the driver's. A field equal to a value (or not) is
    // answered from the value's list of records when that list is not much longer than the
    // driver's: by the keys alone, without reading the record. The other operands read the
    // record, and go last. Within each group the operand that turned the last record away is tried
    // first: records of one kind come in runs (the learned rules of one page share their link and
    // site, and a filter over user rules turns each of them away by its marker), so a record is
    // mostly settled by its first test. The order changes nothing in the answer.
    struct ByList {
      Ordered::Cursor cursor;
      bool negated = false;
    };
    std::array<ByList, 16> byList{};
    std::array<int, 16> byRecord{};
    std::size_t lists = 0, records = 0;
    constexpr std::size_t kLonger = 8;
    for (int i = 0; i < q.conjunctCount; ++i) {
      const int t = q.conjuncts[static_cast<std::size_t>(i)];
      if (t == driverTerm) continue;
      const RecordQuery::Term& term = q.terms[static_cast<std::size_t>(t)];
      int eq = term.op == RecordQuery::Op::Eq ? t : -1;
      bool negated = false;
      if (term.op == RecordQuery::Op::Not && q.terms[static_cast<std::size_t>(term.left)].op == RecordQuery::Op::Eq) {
        eq = term.left;
        negated = true;
      }
      if (eq >= 0) {
        const Value* v = resolved_[static_cast<std::size_t>(eq)].value;
        // No record holds the value: the negation holds for every record.
        if (negated && v == nullptr) continue;
        if (v != nullptr && v->records.size() <= kLonger * driver->size()) {
          byList[lists++] = ByList{Ordered::Cursor(&v->records), negated};
          continue;
        }
      }
      byRecord[records++] = t;
    }
    driver->eachKeyed([&](std::int64_t key, Entry* e) {
      for (std::size_t k = 0; k < lists; ++k) {
        if (byList[k].cursor.has(key) != byList[k].negated) continue;
        if (k > 0) std::swap(byList[0], byList[k]);
        return;
      }
      for (std::size_t k = 0; k < records; ++k) {
        if (matches(*e, q, byRecord[k])) continue;
        if (k > 0) std::swap(byRecord[0], byRecord[k]);
        return;
      }
      out.push_back(e->node);
    });
  } else {
    driver->each([&](Entry* e) {
      if (matches(*e, q, q.top)) out.push_back(e->node);
    });
  }
  return out;
}

std::size_t RecordIndex::bytes() const {
  std::size_t n = sizeof(*this) + all_->bytes() + attributed_->bytes();
  // Each hash entry: the node, its key and the next pointer, roughly.
  constexpr std::size_t kHashNode = 3 * sizeof(void*);
  n += entries_.bucket_count() * sizeof(void*);
  for (const auto& [node, e] : entries_) {
    n += kHashNode + sizeof(Entry) + e->values.capacity() * sizeof(std::pair<int, Value*>);
    if (e->attribute.capacity() > 15) n += e->attribute.capacity() + 1;
  }
  for (const auto& f : fields_) {
    n += sizeof(Field) + f->values.bucket_count() * sizeof(void*);
    for (const auto& [text, v] : f->values) {
      n += kHashNode + sizeof(std::string_view) + sizeof(Value) + v->records.bytes() - sizeof(Ordered);
      if (v->text.capacity() > 15) n += v->text.capacity() + 1;
    }
  }
  for (const ValueNode& spare : spareValues_) {
    const Value& v = *spare.mapped();
    n += sizeof(ValueNode) + kHashNode + sizeof(Value) + v.records.bytes() - sizeof(Ordered);
    if (v.text.capacity() > 15) n += v.text.capacity() + 1;
  }
  return n;
}

}  // namespace vornex::store
