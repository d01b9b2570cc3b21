/*
 * A recursive-descent reader turns a filter text into a RecordQuery: the record path, then an
 * optional bracketed predicate in which "or" binds loosest, then "and", then not(), parentheses,
 * contains() and comparisons. Each term is appended to the query's term vector and referred to by
 * index, and a term is added only after its operands, so operands always come before the terms
 * that combine them. Any text outside these shapes makes the reader give up (-1 inside, false
 * outside), leaving the caller to use XPath. After a full parse, the top-level conjunction is
 * walked to fill the required and conjuncts arrays.
 */
#include "store/RecordQuery.h"

namespace vornex::store {
namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names that XPath reads as operators or node types in some positions: never taken as fields.
bool isReserved(std::string_view n) {
  switch (n.size()) {
    case 2: return n == "or";
    case 3: return n == "and" || n == "div" || n == "mod";
    case 4: return n == "node" || n == "text";
    case 7: return n == "comment";
    case 22: return n == "processing-instruction";
    default: return false;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  bool run(RecordQuery& q) {
    // Clearing first lets a reused query drop earlier terms and joined texts; a bare "root/record"
    // returns here with top still -1.
    q.clear();
    if (!name(q.root) || !eat('/') || !name(q.record)) return false;
    if (pos_ == s_.size()) return true;
    if (!eat('[')) return false;
    q_ = &q;
    int top = orExpr();
    if (top < 0) return false;
    blanks();
    if (!eat(']') || pos_ != s_.size()) return false;
    q.top = top;
    // Runs only once the whole text is accepted, so a rejected text never leaves partial required
    // or conjunct entries.
    findRequired(q, top);
    return true;
  }

 private:
  void blanks() {
    while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
  }
  bool eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // A name made of plain characters, not followed by more name characters.
  bool name(std::string_view& out) {
    // The ':' and high-byte checks stop "ns:item" or a name running into non-ASCII bytes from
    // being read as a shorter name.
    std::size_t start = pos_;
    if (pos_ >= s_.size() || !isNameStart(s_[pos_])) return false;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    // A prefix, a non-ASCII name character: not a shape of ours.
    if (pos_ < s_.size() && (s_[pos_] == ':' || static_cast<unsigned char>(s_[pos_]) >= 0x80)) return false;
    out = s_.substr(start, pos_ - start);
    return true;
  }
  // The keyword at the current position, as a whole word; consumed when found.
  bool keyword(std::string_view k) {
    // Whole-word match: in "a='1' order='2'" the "or" check fails because 'd' follows, the loop
    // ends, and run() then rejects the text at the missing ']'.
    if (s_.substr(pos_, k.size()) != k) return false;
    std::size_t after = pos_ + k.size();
    if (after < s_.size() && (isNameChar(s_[after]) || s_[after] == ':')) return false;
    pos_ = after;
    return true;
  }
  // A function name followed by its opening parenthesis.
  bool function(std::string_view f) {
    // The position is restored when no '(' follows, so a field called not, as in not='x', is still
    // read as a comparison.
    std::size_t keep = pos_;
    if (keyword(f)) {
      blanks();
      if (eat('(')) return true;
    }
    pos_ = keep;
    return false;
  }
  bool quoted(std::string_view& out) {
    if (!peek('\'') && !peek('"')) return false;
    // There are no escapes: the literal ends at the next quote of the same kind, so "it's" holds a
    // single quote inside double quotes.
    char q = s_[pos_++];
    std::size_t end = s_.find(q, pos_);
    if (end == std::string_view::npos) return false;
    out = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  bool literal(std::string_view& out) {
    if (quoted(out)) return true;
    if (!function("concat")) return false;
    // concat('it', "'", 's') is joined to it's; at least two quoted pieces are needed, and any
    // other argument rejects the text.
    std::string joined;
    int parts = 0;
    for (;;) {
      blanks();
      std::string_view piece;
      if (!quoted(piece)) return false;
      joined.append(piece);
      ++parts;
      blanks();
      if (eat(')')) break;
      if (!eat(',')) return false;
    }
    if (parts < 2) return false;  // concat() of fewer arguments is an error to XPath
    // A forward_list never moves its nodes on push_front, so views into earlier joined texts stay
    // valid.
    q_->joined.push_front(std::move(joined));
    out = q_->joined.front();
    return true;
  }
  static void findRequired(RecordQuery& q, int t) {
    // Recursion descends only through And, so an Or, Not or leaf term counts as one conjunct:
    // "a='1' and (b='2' or c='3')" gives required [a] and conjuncts [a, the Or term].
    const RecordQuery::Term& term = q.terms[static_cast<std::size_t>(t)];
    if (term.op == RecordQuery::Op::And) {
      findRequired(q, term.left);
      findRequired(q, term.right);
      return;
    }
    if (term.op == RecordQuery::Op::Eq && q.requiredCount < static_cast<int>(q.required.size()))
      q.required[static_cast<std::size_t>(q.requiredCount++)] = t;
    // Once conjunctCount becomes -1 it stays -1, because later calls fail the >= 0 check; required
    // keeps filling up to eight.
    if (q.conjunctCount >= 0 && q.conjunctCount < static_cast<int>(q.conjuncts.size()))
      q.conjuncts[static_cast<std::size_t>(q.conjunctCount++)] = t;
    else q.conjunctCount = -1;
  }
  bool op(bool& equal) {
    // Only blanks before the operator are skipped; every caller skips the blanks after it itself.
    blanks();
    if (eat('=')) {
      equal = true;
      return true;
    }
    if (s_.substr(pos_, 2) == "!=") {
      pos_ += 2;
      equal = false;
      return true;
    }
    return false;
  }
  int add(RecordQuery::Term t) {
    q_->terms.push_back(std::move(t));
    return static_cast<int>(q_->terms.size()) - 1;
  }

  // Both loops build left-leaning trees, and "a='1' or b='2' and c='3'" becomes Or(a, And(b, c))
  // because the operands of or are whole and-expressions.
  int orExpr() {
    int left = andExpr();
    while (left >= 0) {
      blanks();
      if (!keyword("or")) break;
      int right = andExpr();
      if (right < 0) return -1;
      left = add({RecordQuery::Op::Or, {}, {}, left, right});
    }
    return left;
  }
  int andExpr() {
    int left = unary();
    while (left >= 0) {
      blanks();
      if (!keyword("and")) break;
      int right = unary();
      if (right < 0) return -1;
      left = add({RecordQuery::Op::And, {}, {}, left, right});
    }
    return left;
  }
  int unary() {
    // Every not() or parenthesis level passes through unary once, so the 65th nested level fails
    // the parse.
    if (++depth_ > 64) return -1;  // deeper nesting is left to XPath
    int r = unaryInner();
    --depth_;
    return r;
  }
  int unaryInner() {
    blanks();
    // At the end of the text c is '\0', no branch matches, and field() then fails.
    const char c = pos_ < s_.size() ? s_[pos_] : '\0';
    if (c == 'n' && function("not")) {
      int inner = orExpr();
      blanks();
      if (inner < 0 || !eat(')')) return -1;
      return add({RecordQuery::Op::Not, {}, {}, inner, -1});
    }
    if (c == '(') {
      ++pos_;
      int inner = orExpr();
      blanks();
      if (inner < 0 || !eat(')')) return -1;
      return inner;
    }
    if (c == 'c' && function("contains")) {
      RecordQuery::Term t{RecordQuery::Op::Contains, {}, {}};
      blanks();
      if (!field(t.name)) return -1;
      blanks();
      if (!eat(',')) return -1;
      blanks();
      if (!literal(t.value)) return -1;
      blanks();
      if (!eat(')')) return -1;
      return add(std::move(t));
    }
    // A literal-first comparison such as 'v'=field gives the same Eq or Ne term as field='v', with
    // name and value in their usual slots.
    RecordQuery::Term t{RecordQuery::Op::Eq, {}, {}};
    bool equal = true;
    if (c == '@') {
      // Any name that field() accepts is taken after '@', stored in name like a field's.
      ++pos_;
      if (!field(t.name) || !op(equal)) return -1;
      blanks();
      if (!literal(t.value)) return -1;
      t.op = equal ? RecordQuery::Op::AttrEq : RecordQuery::Op::AttrNe;
      return add(std::move(t));
    }
    if (c == '\'' || c == '"' || (c == 'c' && s_.substr(pos_, 6) == "concat")) {
      if (!literal(t.value) || !op(equal)) return -1;
      blanks();
      if (!field(t.name)) return -1;
    } else {
      if (!field(t.name) || !op(equal)) return -1;
      blanks();
      if (!literal(t.value)) return -1;
    }
    t.op = equal ? RecordQuery::Op::Eq : RecordQuery::Op::Ne;
    return add(std::move(t));
  }
  // A child element's name, not a function call.
  bool field(std::string_view& out) {
    // Names followed by '(', '/', '[' or ':' would be a call, a path step, a predicate or a prefix
    // to XPath; the position is restored so op() still sees the blanks.
    if (!name(out) || isReserved(out)) return false;
    std::size_t keep = pos_;
    blanks();
    bool call = peek('(') || peek('/') || peek('[') || peek(':');
    pos_ = keep;
    return !call;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  RecordQuery* q_ = nullptr;
};

}  // namespace

void RecordQuery::clear() {
  // The required and conjuncts arrays keep old entries; only the counts bound what is read from
  // them.
  root = {};
  record = {};
  terms.clear();
  top = -1;
  requiredCount = 0;
  conjunctCount = 0;
  joined.clear();
}

bool parseRecordQuery(std::string_view expression, RecordQuery& into) { return Parser(expression).run(into); }

std::optional<RecordQuery> parseRecordQuery(std::string_view expression) {
  // Moving the query moves joined's nodes with it, so term values that point into concat() texts
  // stay valid in the returned query.
  RecordQuery q;
  if (!parseRecordQuery(expression, q)) return std::nullopt;
  return q;
}

}  // namespace vornex::store
