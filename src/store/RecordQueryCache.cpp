#include "store/RecordQueryCache.h"

namespace vornex::store {
namespace {

// Shapes come from the program's own filters, a few dozen at most; texts made up elsewhere could
// bring any number, so the memory is bounded by starting afresh.
constexpr std::size_t kMaxShapes = 256;

}  // namespace

struct RecordQueryCache::Shape {
  std::string text;  // the shape; the query's names point into it
  bool known = false;
  RecordQuery query;
  // For each term: which literal of the text is its value (-1: none).
  std::vector<int> literalOf;
  // The shape can't stand for its texts (a literal the reader joins): read each text in full.
  bool readInFull = false;
};

RecordQueryCache::RecordQueryCache() = default;
RecordQueryCache::~RecordQueryCache() = default;

bool RecordQueryCache::parse(std::string_view expression, RecordQuery& into) {
  skeleton_.clear();
  literals_.clear();
  // The next quote of each kind (found with memchr, which passes over long stretches at once).
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t single = expression.find('\''), dbl = expression.find('"');
  std::size_t from = 0;
  while (single != npos || dbl != npos) {
    const std::size_t i = single < dbl ? single : dbl;
    const char c = expression[i];
    const std::size_t end = expression.find(c, i + 1);
    // An unclosed literal: not a shape of ours, which the reader tells at once.
    if (end == npos) return parseRecordQuery(expression, into);
    skeleton_.append(expression.substr(from, i + 1 - from));
    literals_.emplace_back(i + 1, end - i - 1);
    from = end;
    if (single != npos && single <= end) single = expression.find('\'', end + 1);
    if (dbl != npos && dbl <= end) dbl = expression.find('"', end + 1);
  }
  skeleton_.append(expression.substr(from));

  auto it = shapes_.find(std::string_view(skeleton_));
  if (it == shapes_.end()) {
    if (shapes_.size() >= kMaxShapes) shapes_.clear();
    auto shape = std::make_unique<Shape>();
    shape->text = skeleton_;
    shape->known = parseRecordQuery(shape->text, shape->query);
    if (shape->known) {
      // Each literal of the shape is empty and sits between its quotes: a term's value is the
      // literal that starts where the term's value does.
      const char* base = shape->text.data();
      std::vector<std::size_t> starts;
      std::size_t shift = 0;  // the shape is shorter than the text by the literals before
      for (const auto& [at, length] : literals_) {
        starts.push_back(at - shift);
        shift += length;
      }
      for (const RecordQuery::Term& t : shape->query.terms) {
        int k = -1;
        const bool valued = t.op == RecordQuery::Op::Eq || t.op == RecordQuery::Op::Ne ||
                            t.op == RecordQuery::Op::Contains || t.op == RecordQuery::Op::AttrEq ||
                            t.op == RecordQuery::Op::AttrNe;
        if (valued) {
          const char* v = t.value.data();
          if (v != nullptr && v >= base && v <= base + shape->text.size())
            for (std::size_t j = 0; j < starts.size() && k < 0; ++j)
              if (base + starts[j] == v) k = static_cast<int>(j);
          if (k < 0) shape->readInFull = true;
        }
        shape->literalOf.push_back(k);
      }
    }
    it = shapes_.emplace(shape->text, std::move(shape)).first;
  }
  const Shape& s = *it->second;
  if (!s.known) return false;
  if (s.readInFull) return parseRecordQuery(expression, into);
  into.clear();
  into.root = s.query.root;
  into.record = s.query.record;
  into.terms = s.query.terms;
  for (std::size_t i = 0; i < into.terms.size(); ++i) {
    const int k = s.literalOf[i];
    if (k >= 0) {
      const auto& [at, length] = literals_[static_cast<std::size_t>(k)];
      into.terms[i].value = expression.substr(at, length);
    }
  }
  into.top = s.query.top;
  into.required = s.query.required;
  into.requiredCount = s.query.requiredCount;
  into.conjuncts = s.query.conjuncts;
  into.conjunctCount = s.query.conjunctCount;
  return true;
}

}  // namespace vornex::store
