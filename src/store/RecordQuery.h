#pragma once
// The filter shapes the record index answers, read from the text of a record filter: the record
// path "root/record", optionally followed by one predicate made of
//   field='literal'   field!='literal'   'literal'=field   contains(field, 'literal')
//   @deleted='literal'   @deleted!='literal'   not(...)   (...)   ... and ...   ... or ...
// where a literal is single- or double-quoted, or the concat() of such literals that the quoting
// helper writes for a value holding both kinds of quote. Anything else (numbers, other functions,
// other axes, several predicates, names with prefixes) is not one of these shapes: the caller
// hands the whole expression to XPath.
#include <array>
#include <cstdint>
#include <forward_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex::store {

struct RecordQuery {
  enum class Op : std::uint8_t { Eq, Ne, Contains, AttrEq, AttrNe, And, Or, Not };
  struct Term {
    Op op;
    std::string_view name;   // field or attribute name (inside the parsed expression)
    std::string_view value;  // the literal's text (inside the expression, or in `joined`)
    int left = -1;           // operands of And, Or (both) and Not (left only)
    int right = -1;
  };

  std::string_view root;
  std::string_view record;
  std::vector<Term> terms;
  int top = -1;  // the predicate's top term; -1: the plain record path
  // Terms that every selected record must satisfy as field='literal': equality terms of the
  // top-level conjunction (the first few of them; any of them narrows the search).
  std::array<int, 8> required{};
  int requiredCount = 0;
  // The operands of the top-level conjunction (the top term alone when it is no "and"), every
  // one of which a selected record satisfies; conjunctCount is -1 when there are more than fit,
  // and the top term is then tested whole.
  std::array<int, 16> conjuncts{};
  int conjunctCount = 0;
  // The texts of concat() literals (a list: what is in it never moves).
  std::forward_list<std::string> joined;

  void clear();
};

// Reads an expression; nullopt when it is not one of the shapes above. The views point into
// `expression`, which must outlive the result.
std::optional<RecordQuery> parseRecordQuery(std::string_view expression);
// The same into a query kept for reuse (its buffers stay); false when it is not one of the shapes.
bool parseRecordQuery(std::string_view expression, RecordQuery& into);

}  // namespace vornex::store
