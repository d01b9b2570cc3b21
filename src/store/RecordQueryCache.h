#pragma once
// Reads filter texts into record queries, remembering each shape it has read. Filters of one shape
// differ only in their literals (a decision issues the same dozen shapes with a new link and site
// each time), so a shape is read once: a later text of the same shape costs one pass that finds its
// literals, a hash of what lies between them, and the literals filled into the remembered query.
//
// The shape of a text is the text with every quoted literal emptied. Quotes always open a literal,
// and a literal ends at the next quote of its kind, so a text reads exactly like its shape with its
// literals put back, and a shape that is not one the index knows stands for texts that are not
// either. A literal the reader builds itself (the concat() form) is no slot to fill in: such texts
// are read in full every time.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/RecordQuery.h"

namespace vornex::store {

class RecordQueryCache {
 public:
  RecordQueryCache();
  ~RecordQueryCache();
  RecordQueryCache(const RecordQueryCache&) = delete;
  RecordQueryCache& operator=(const RecordQueryCache&) = delete;

  // As parseRecordQuery: false when the text is not one of the shapes. The query's values point
  // into `expression`, its names into the cache; both must outlive the query's use.
  bool parse(std::string_view expression, RecordQuery& into);

  std::size_t shapes() const { return shapes_.size(); }

 private:
  struct Shape;
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  std::unordered_map<std::string, std::unique_ptr<Shape>, ViewHash, std::equal_to<>> shapes_;
  std::string skeleton_;                                       // the shape of the text being read
  std::vector<std::pair<std::size_t, std::size_t>> literals_;  // where its literals stand in it
};

}  // namespace vornex::store
