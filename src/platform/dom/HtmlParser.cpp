#include "platform/dom/HtmlParser.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/ElementTypes.h"

namespace vornex::dom {
namespace {

// Everything the parser allocates for one parse, freed in one sweep at the end. The parser's own
// clean-up walks its tree recursively, and a deep enough page would overflow the stack there.
class ParseArena {
 public:
  ParseArena() = default;
  ~ParseArena() {
    while (head_ != nullptr) {
      Header* next = head_->next;
      std::free(head_);
      head_ = next;
    }
  }
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  static void* allocate(void* self, std::size_t size) { return static_cast<ParseArena*>(self)->take(size); }
  static void deallocate(void* self, void* p) { static_cast<ParseArena*>(self)->give(p); }

 private:
  struct alignas(alignof(std::max_align_t)) Header {
    Header* prev;
    Header* next;
  };
  void* take(std::size_t size) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (h == nullptr) std::abort();  // as the parser's own allocator does
    h->prev = nullptr;
    h->next = head_;
    if (head_ != nullptr) head_->prev = h;
    head_ = h;
    return h + 1;
  }
  void give(void* p) {
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->prev != nullptr) h->prev->next = h->next;
    else head_ = h->next;
    if (h->next != nullptr) h->next->prev = h->prev;
    std::free(h);
  }
  Header* head_ = nullptr;
};

// Cuts markup down to the parser's limits before the parser sees it: attributes past the limit
// are left out of their start tag, and start tags that would nest past the markup depth or take
// the parser's list of formatting elements past its bound are left out (with their end tags;
// their content stays). How deep the parser will nest is estimated
// by following the main rules of the HTML standard's tree building: which start tags close open
// elements, which end tags are ignored, and that formatting elements closed implicitly come back.
class MarkupLimiter {
 public:
  explicit MarkupLimiter(std::string_view in) : in_(in) {}

  // The markup within the limits: `in` itself when nothing had to go.
  std::string_view run() {
    while (pos_ < in_.size()) {
      std::size_t lt = in_.find('<', pos_);
      if (lt == std::string_view::npos) break;
      if (lt > pos_) reconstruct();  // text
      pos_ = lt;
      if (!tag()) break;
    }
    if (!changed_) return in_;
    out_.append(in_.substr(copied_));
    return out_;
  }

 private:
  struct Open {
    std::string tag;  // "" once the parser has taken the element off its stack
    std::string key;  // tag and attributes, for a formatting element in the parser's list
    std::size_t attributes = 0;
  };
  struct Active {
    std::string key;  // "" marks a cell, a caption or an object
    std::size_t attributes = 0;
  };
  // The parser's list of formatting elements between two cells: how many, and their attributes.
  struct Segment {
    std::size_t elements = 0;
    std::size_t attributes = 0;
  };

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
  static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool in(std::string_view t, std::initializer_list<std::string_view> set) {
    for (auto s : set)
      if (s == t) return true;
    return false;
  }
  static bool isVoid(std::string_view t) {
    return in(t, {"area", "base",  "br",     "col",   "embed", "hr",    "img",      "input",   "keygen", "link",
                  "meta", "param", "source", "track", "wbr",   "frame", "basefont", "bgsound", "image",  "isindex"});
  }
  static bool isFormatting(std::string_view t) {
    return in(t, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
  }
  static bool isMarker(std::string_view t) {
    return in(t, {"td", "th", "caption", "applet", "object", "marquee", "template"});
  }
  static bool isScopeBoundary(std::string_view t) {
    return in(t, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "svg", "math"});
  }
  static bool isSpecial(std::string_view t) {
    return in(
        t, {"address",  "applet",   "area",     "article", "aside",   "base",     "basefont",   "bgsound", "blockquote",
            "body",     "br",       "button",   "caption", "center",  "col",      "colgroup",   "dd",      "details",
            "dir",      "div",      "dl",       "dt",      "embed",   "fieldset", "figcaption", "figure",  "footer",
            "form",     "frame",    "frameset", "h1",      "h2",      "h3",       "h4",         "h5",      "h6",
            "head",     "header",   "hgroup",   "hr",      "html",    "iframe",   "img",        "input",   "keygen",
            "li",       "link",     "listing",  "main",    "marquee", "menu",     "meta",       "nav",     "noembed",
            "noframes", "noscript", "object",   "ol",      "p",       "param",    "plaintext",  "pre",     "script",
            "section",  "select",   "source",   "style",   "summary", "table",    "tbody",      "td",      "template",
            "textarea", "tfoot",    "th",       "thead",   "title",   "tr",       "track",      "ul",      "wbr",
            "xmp"});
  }
  static bool closesParagraph(std::string_view t) {
    return in(t,
              {"address",  "article",    "aside",   "blockquote", "center", "details", "dialog", "dir",  "div", "dl",
               "fieldset", "figcaption", "figure",  "footer",     "header", "hgroup",  "main",   "menu", "nav", "ol",
               "p",        "section",    "summary", "ul",         "h1",     "h2",      "h3",     "h4",   "h5",  "h6",
               "pre",      "listing",    "form",    "plaintext",  "table",  "hr",      "xmp",    "li",   "dd",  "dt"});
  }
  static bool isHeading(std::string_view t) { return t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6'; }

  std::size_t depth() const { return stack_.size() + active_.size(); }

  void drop(std::size_t from, std::size_t to) {
    if (!changed_) {
      changed_ = true;
      out_.reserve(in_.size());
    }
    out_.append(in_.substr(copied_, from - copied_));
    copied_ = to;
  }
  // Puts markup in before the tag being read.
  void inject(std::string_view markup) {
    drop(tagStart_, tagStart_);
    out_.append(markup);
  }

  // Where text or most start tags follow, the parser opens again (as copies) the formatting
  // elements closed since the last cell.
  void reconstruct() {
    std::size_t from = active_.size();
    while (from > 0 && !active_[from - 1].key.empty()) --from;
    for (std::size_t k = from; k < active_.size(); ++k) {
      Active& a = active_[k];
      push(Open{a.key.substr(0, a.key.find(' ')), std::move(a.key), a.attributes});
      ++copies_;
    }
    active_.resize(from);
  }
  static bool reconstructs(std::string_view t) {
    return !closesParagraph(t) &&
           !in(t, {"html",  "head",   "body",   "frameset", "table", "caption",  "colgroup", "col",
                   "tbody", "thead",  "tfoot",  "tr",       "td",    "th",       "textarea", "iframe",
                   "title", "script", "style",  "template", "base",  "basefont", "bgsound",  "link",
                   "meta",  "param",  "source", "track",    "frame", "noembed",  "noframes", "noscript"});
  }

  // Where the open elements of one name, and the special ones, are: every look-up is then a
  // step or two, however deep the page.
  long last(const std::string& t) const {
    auto it = where_.find(t);
    return it == where_.end() || it->second.empty() ? -1 : static_cast<long>(it->second.back());
  }
  static long lastOf(const std::vector<std::size_t>& v) { return v.empty() ? -1 : static_cast<long>(v.back()); }
  // How many of the indexes in v (ascending) lie above i.
  static std::size_t above(const std::vector<std::size_t>& v, long i) {
    return static_cast<std::size_t>(v.end() - std::upper_bound(v.begin(), v.end(), static_cast<std::size_t>(i)));
  }

  // The index of the nearest open element named t with none of `stops` above it; -1 when none.
  template <typename Stops = std::initializer_list<const char*>>
  long nearest(const std::string& t, const Stops& stops = {}) const {
    long i = last(t);
    if (i < 0) return -1;
    for (const char* s : stops)
      if (last(s) > i) return -1;
    return i;
  }
  static constexpr std::array<const char*, 12> kButtonScope = {
      "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "button", "svg", "math"};
  bool inForeign() const { return last("svg") >= 0 || last("math") >= 0; }

  void push(Open o) {
    const std::size_t i = stack_.size();
    if (!o.tag.empty()) where_[o.tag].push_back(i);
    if (isSpecial(o.tag)) {
      special_.push_back(i);
      if (o.tag != "address" && o.tag != "div" && o.tag != "p") specialNotAdp_.push_back(i);
    }
    if (isScopeBoundary(o.tag)) boundary_.push_back(i);
    stack_.push_back(std::move(o));
  }
  Open pop() {
    Open o = std::move(stack_.back());
    stack_.pop_back();
    const std::size_t i = stack_.size();
    if (!o.tag.empty()) where_[o.tag].pop_back();
    if (!special_.empty() && special_.back() == i) special_.pop_back();
    if (!specialNotAdp_.empty() && specialNotAdp_.back() == i) specialNotAdp_.pop_back();
    if (!boundary_.empty() && boundary_.back() == i) boundary_.pop_back();
    return o;
  }

  void enlist(std::size_t attributes) {
    segments_.back().elements += 1;
    segments_.back().attributes += attributes;
  }
  void delist(std::size_t attributes) {
    segments_.back().elements -= 1;
    segments_.back().attributes -= attributes;
  }

  // Closes the element at index i and everything opened after it. Formatting elements closed on
  // the way stay active (the parser opens them again where content follows), until the cell or
  // object they were opened in closes.
  void closeFrom(long i) {
    if (i < 0) return;
    while (stack_.size() > static_cast<std::size_t>(i)) {
      Open o = pop();
      bool target = stack_.size() == static_cast<std::size_t>(i);
      if (isMarker(o.tag)) {
        while (!active_.empty() && !active_.back().key.empty()) active_.pop_back();
        if (!active_.empty()) active_.pop_back();
        segments_.pop_back();
      } else if (!o.key.empty()) {
        if (target) delist(o.attributes);
        else reactivate(Active{std::move(o.key), o.attributes});
      }
    }
  }
  // A formatting element closed on the way: it stays in the parser's list, no more than three
  // alike since the last cell (the parser's own rule), the oldest going first. Once the page has
  // had the parser open copies of such elements again beyond its budget, the element's end tag
  // is put in before the tag that closed it, which takes it out of the list.
  void reactivate(Active a) {
    if (copies_ >= copyBudget_) {
      delist(a.attributes);
      inject("</" + a.key.substr(0, a.key.find(' ')) + ">");
      return;
    }
    std::size_t alike = 0, oldest = active_.size();
    for (std::size_t i = active_.size(); i-- > 0 && !active_[i].key.empty();) {
      if (active_[i].key == a.key) {
        ++alike;
        oldest = i;
      }
    }
    if (alike >= 3) {
      delist(active_[oldest].attributes);
      active_.erase(active_.begin() + static_cast<long>(oldest));
    }
    active_.push_back(std::move(a));
  }
  // An end tag of a formatting element: the element, open with nothing special above it or only
  // active, is closed.
  void endFormatting(const std::string& t) {
    long i = last(t);
    if (i >= 0) {
      if (lastOf(special_) < i) closeFrom(i);
      else if (lastOf(boundary_) < i && !stack_[static_cast<std::size_t>(i)].key.empty()) adopt(i);
      return;
    }
    for (std::size_t k = active_.size(); k-- > 0 && !active_[k].key.empty();) {
      const std::string& key = active_[k].key;
      if (key.compare(0, t.size(), t) == 0 && key.size() > t.size() && key[t.size()] == ' ') {
        delist(active_[k].attributes);
        active_.erase(active_.begin() + static_cast<long>(k));
        return;
      }
    }
  }
  // The end tag of the formatting element at i, with blocks above it: the parser moves the
  // blocks out of it, one after the other, closing what stands above the last. The element
  // leaves its list and its stack, as does every element between it and the last block that is
  // neither a block nor formatting. Past eight blocks the parser stops early; the estimate then
  // keeps everything (which only overestimates).
  void adopt(long i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (above(special_, i) > 7) return;
    const std::size_t lastBlock = special_.back();
    while (stack_.size() > lastBlock + 1) {
      Open o = pop();
      if (!o.key.empty()) reactivate(Active{std::move(o.key), o.attributes});
    }
    delist(stack_[at].attributes);
    std::vector<Open> kept;
    while (stack_.size() > at + 1) kept.push_back(pop());
    pop();
    for (std::size_t k = kept.size(); k-- > 0;)
      if (isSpecial(kept[k].tag) || !kept[k].key.empty()) push(std::move(kept[k]));
  }

  void startTag(const std::string& t, std::string_view attrs, std::size_t attributes, bool selfClosing,
                std::size_t start, std::size_t end) {
    if (in(t, {"html", "head", "body", "frameset"})) return;
    if (closesParagraph(t)) closeFrom(nearest("p", kButtonScope));
    if (isHeading(t) && !stack_.empty() && isHeading(stack_.back().tag))
      closeFrom(static_cast<long>(stack_.size()) - 1);
    if (t == "li") {
      long i = last("li");
      if (i >= 0 && lastOf(specialNotAdp_) <= i) closeFrom(i);
    }
    if (t == "dd" || t == "dt") {
      long i = std::max(last("dd"), last("dt"));
      if (i >= 0 && lastOf(specialNotAdp_) <= i) closeFrom(i);
    }
    if (t == "option" || t == "optgroup") {
      if (!stack_.empty() && stack_.back().tag == "option") closeFrom(static_cast<long>(stack_.size()) - 1);
      if (t == "optgroup" && !stack_.empty() && stack_.back().tag == "optgroup")
        closeFrom(static_cast<long>(stack_.size()) - 1);
    }
    if (t == "tr") closeFrom(nearest("tr", {"table"}));
    if (t == "td" || t == "th") closeFrom(std::max(nearest("td", {"tr", "table"}), nearest("th", {"tr", "table"})));
    if (t == "tbody" || t == "thead" || t == "tfoot")
      closeFrom(std::max({nearest("tbody", {"table"}), nearest("thead", {"table"}), nearest("tfoot", {"table"})}));
    if (t == "table") closeFrom(nearest("table", {"td", "th", "caption"}));
    if (t == "button")
      closeFrom(nearest("button", {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}));
    if (t == "a" || t == "nobr") endFormatting(t);
    if (t == "form" && last("form") >= 0) return;  // the parser ignores a form inside a form
    if (t == "select" && last("select") >= 0) {
      closeFrom(last("select"));
      return;
    }
    if (isVoid(t) || (selfClosing && inForeign())) {
      if (reconstructs(t)) reconstruct();
      return;
    }
    const bool formatting = isFormatting(t);
    const Segment& listed = segments_.back();
    if (depth() >= HtmlParser::kMaxMarkupDepth ||
        (formatting && (listed.elements >= HtmlParser::kMaxFormatting ||
                        listed.attributes + attributes > HtmlParser::kMaxFormattingAttributes))) {
      // Too deep, or one formatting element too many: the tag goes, its content stays, and so
      // does its end tag.
      drop(start, end);
      ++dropped_[t];
      return;
    }
    if (reconstructs(t)) reconstruct();
    Open o{t, {}, 0};
    if (formatting) {
      o.key = t + " " + std::string(attrs);
      o.attributes = attributes;
      enlist(attributes);
    }
    if (isMarker(t)) {
      active_.emplace_back();
      segments_.emplace_back();
    }
    push(std::move(o));
  }

  void endTag(const std::string& t, std::size_t start, std::size_t end) {
    if (auto d = dropped_.find(t); d != dropped_.end() && d->second > 0) {
      --d->second;
      drop(start, end);
      return;
    }
    if (in(t, {"html", "head", "body", "br"})) return;
    if (t == "p") {
      closeFrom(nearest("p", kButtonScope));
      return;
    }
    if (isFormatting(t)) {
      endFormatting(t);
      return;
    }
    // Any other end tag closes the nearest element of its name, unless a special element (a
    // block, a cell, a table) stands in between: then the parser ignores it.
    long i = last(t);
    if (i < 0) return;
    if (lastOf(special_) > i) return;
    closeFrom(i);
  }

  // At '<'. False when the rest of the markup is text the parser reads without tags.
  bool tag() {
    const std::size_t start = pos_;
    tagStart_ = start;
    std::string_view rest = in_.substr(pos_);
    if (rest.substr(0, 4) == "<!--") {
      std::size_t e = in_.find("-->", pos_ + 4);
      pos_ = e == std::string_view::npos ? in_.size() : e + 3;
      return true;
    }
    if (rest.substr(0, 9) == "<![CDATA[" && inForeign()) {
      std::size_t e = in_.find("]]>", pos_ + 9);
      pos_ = e == std::string_view::npos ? in_.size() : e + 3;
      return true;
    }
    bool end = rest.size() > 1 && rest[1] == '/';
    std::size_t nameAt = pos_ + (end ? 2 : 1);
    if (nameAt >= in_.size() || !isAlpha(in_[nameAt])) {
      if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || end)) {
        // A declaration, a processing instruction or a bogus end tag: read as a comment to '>'.
        std::size_t e = in_.find('>', pos_ + 1);
        pos_ = e == std::string_view::npos ? in_.size() : e + 1;
      } else {
        pos_ += 1;  // a '<' that starts no tag is text
      }
      return true;
    }
    std::size_t i = nameAt;
    while (i < in_.size() && !isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>') ++i;
    std::string name = text::toLower(in_.substr(nameAt, i - nameAt));
    const std::size_t attrsStart = i;
    std::size_t count = 0;
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    bool selfClosing = false;
    for (;;) {
      while (i < in_.size() && (isSpace(in_[i]) || in_[i] == '/')) {
        selfClosing = in_[i] == '/' && i + 1 < in_.size() && in_[i + 1] == '>';
        ++i;
      }
      if (i >= in_.size()) return false;  // the tag never ends: the parser drops it
      if (in_[i] == '>') break;
      selfClosing = false;
      const std::size_t attrStart = i;
      ++i;  // the first character of a name may be anything, '=' included
      while (i < in_.size() && !isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>' && in_[i] != '=') ++i;
      std::size_t j = i;
      while (j < in_.size() && isSpace(in_[j])) ++j;
      if (j < in_.size() && in_[j] == '=') {
        i = j + 1;
        while (i < in_.size() && isSpace(in_[i])) ++i;
        if (i < in_.size() && (in_[i] == '"' || in_[i] == '\'')) {
          std::size_t q = in_.find(in_[i], i + 1);
          if (q == std::string_view::npos) return false;
          i = q + 1;
        } else {
          while (i < in_.size() && !isSpace(in_[i]) && in_[i] != '>') ++i;
        }
      }
      if (!end && ++count > HtmlParser::kMaxAttributes) cuts.emplace_back(attrStart, i);
    }
    pos_ = i + 1;
    std::string_view attrs = in_.substr(attrsStart, i - attrsStart);
    if (end) {
      endTag(name, start, pos_);
      return true;
    }
    // Attributes past the limit go once the tag is read (markup may be put in before it), unless
    // the whole tag went.
    startTag(name, attrs, std::min(count, HtmlParser::kMaxAttributes), selfClosing, start, pos_);
    if (copied_ <= start)
      for (auto [from, to] : cuts) drop(from, to);
    if (name == "plaintext") return false;
    if (in(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"})) {
      // Raw text up to the element's own end tag.
      for (std::size_t k = pos_; (k = in_.find("</", k)) != std::string_view::npos; k += 2) {
        std::size_t a = k + 2, b = a + name.size();
        if (b <= in_.size() && text::iequals(in_.substr(a, name.size()), name) &&
            (b == in_.size() || isSpace(in_[b]) || in_[b] == '/' || in_[b] == '>')) {
          pos_ = k;
          return true;
        }
      }
      return false;
    }
    return true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
  bool changed_ = false;
  std::size_t copied_ = 0;
  std::vector<Open> stack_;
  std::unordered_map<std::string, std::vector<std::size_t>> where_;
  std::vector<std::size_t> special_, specialNotAdp_, boundary_;
  std::vector<Active> active_;                // formatting elements the parser will open again
  std::vector<Segment> segments_{Segment{}};  // one more for every open cell, caption or object
  std::map<std::string, std::size_t> dropped_;
  std::size_t tagStart_ = 0;
  std::size_t copies_ = 0;  // of closed formatting elements, by the parser
  const std::size_t copyBudget_ = HtmlParser::copyBudget(in_.size());
};

struct GumboHolder {
  ParseArena arena;
  MarkupLimiter limiter;  // holds the markup the parser's tree points into
  GumboOptions options;
  std::string_view html;
  GumboOutput* output = nullptr;
  GumboHolder(std::string_view markup, GumboTag context) : limiter(markup), options(kGumboDefaultOptions) {
    html = limiter.run();
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::deallocate;
    options.userdata = &arena;
    options.max_errors = 0;
    options.fragment_context = context;
    output = gumbo_parse_with_options(&options, html.data(), html.size());
    // The arena frees everything at once; the parser's own clean-up is never run.
  }
  GumboHolder(const GumboHolder&) = delete;
  GumboHolder& operator=(const GumboHolder&) = delete;
};

std::string tagOf(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return text::toUpper(gumbo_normalized_tagname(e.tag));
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  return text::toUpper(std::string_view(piece.data, piece.length));
}

bool isBlank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r' && *s != '\f') return false;
  return true;
}

bool flowsInline(const GumboNode* n) {
  if (!n) return false;
  switch (n->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA: return true;
    case GUMBO_NODE_WHITESPACE: return true;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return isInlineElement(tagOf(n->v.element));
    default: return false;
  }
}

Node::Ptr makeNode(const GumboNode* g) {
  switch (g->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& e = g->v.element;
      auto n = Node::makeElement(tagOf(e));
      for (unsigned i = 0; i < e.attributes.length; ++i) {
        auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
        // The parser gives a bare attribute ("checked") its name as its original value.
        bool bare =
            a->original_value.data == a->original_name.data && a->original_value.length == a->original_name.length;
        n->buildAttribute(text::toLower(a->name), a->value, !bare);
      }
      return n;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE: return Node::makeText(g->v.text.text);
    case GUMBO_NODE_COMMENT: return Node::makeComment(g->v.text.text);
    default: return nullptr;
  }
}

// Adds the gumbo children of one element to its node, dropping blank text that stands between
// blocks, and returns the element children still to be filled.
void addChildren(const GumboVector& kids, const Node::Ptr& parent, bool keepBlanks,
                 std::vector<std::pair<const GumboNode*, Node::Ptr>>& todo) {
  for (unsigned i = 0; i < kids.length; ++i) {
    auto* g = static_cast<const GumboNode*>(kids.data[i]);
    if (!keepBlanks && (g->type == GUMBO_NODE_WHITESPACE || (g->type == GUMBO_NODE_TEXT && isBlank(g->v.text.text)))) {
      const GumboNode* prev = i > 0 ? static_cast<const GumboNode*>(kids.data[i - 1]) : nullptr;
      const GumboNode* next = i + 1 < kids.length ? static_cast<const GumboNode*>(kids.data[i + 1]) : nullptr;
      if (!flowsInline(prev) || !flowsInline(next)) continue;
    }
    auto n = makeNode(g);
    if (!n) continue;
    parent->buildAppend(n);
    if (g->type == GUMBO_NODE_ELEMENT || g->type == GUMBO_NODE_TEMPLATE) todo.emplace_back(g, n);
  }
}

// Puts every node below g, in document order, straight into n: the tree stops nesting here.
void flattenInto(const GumboNode* g, const Node::Ptr& n) {
  std::vector<std::pair<const GumboNode*, unsigned>> walk{{g, 0}};
  const bool keepBlanks = keepsWhitespace(n->tag());
  while (!walk.empty()) {
    auto& [at, next] = walk.back();
    if (at->type != GUMBO_NODE_ELEMENT && at->type != GUMBO_NODE_TEMPLATE) {
      walk.pop_back();
      continue;
    }
    const GumboVector& kids = at->v.element.children;
    if (next >= kids.length) {
      walk.pop_back();
      continue;
    }
    auto* k = static_cast<const GumboNode*>(kids.data[next++]);
    bool blank = k->type == GUMBO_NODE_WHITESPACE || (k->type == GUMBO_NODE_TEXT && isBlank(k->v.text.text));
    if (!(blank && !keepBlanks)) {
      if (auto made = makeNode(k)) n->buildAppend(made);
    }
    walk.push_back({k, 0});
  }
}

// Fills the tree below root without recursion, so that no page is too deep to build; below
// HtmlParser::kMaxDepth the rest goes flat into the element at that depth.
void fill(const GumboNode* groot, const Node::Ptr& root) {
  struct Step {
    const GumboNode* g;
    Node::Ptr n;
    std::size_t depth;
  };
  std::vector<Step> todo{{groot, root, 1}};
  std::vector<std::pair<const GumboNode*, Node::Ptr>> kids;
  while (!todo.empty()) {
    Step s = std::move(todo.back());
    todo.pop_back();
    if (s.depth >= HtmlParser::kMaxDepth) {
      flattenInto(s.g, s.n);
      continue;
    }
    kids.clear();
    addChildren(s.g->v.element.children, s.n, keepsWhitespace(s.n->tag()), kids);
    for (auto& [g, n] : kids) todo.push_back({g, std::move(n), s.depth + 1});
  }
}

}  // namespace

void HtmlParser::parseDocument(Document& doc, std::string_view html) {
  GumboHolder parsed(html, GUMBO_TAG_LAST);
  doc.root_ = makeNode(parsed.output->root);
  fill(parsed.output->root, doc.root_);
}

std::vector<Node::Ptr> HtmlParser::parseFragment(std::string_view contextTag, std::string_view html) {
  GumboTag ctx = gumbo_tagn_enum(text::toLower(contextTag).c_str(), static_cast<unsigned>(contextTag.size()));
  if (ctx == GUMBO_TAG_UNKNOWN || ctx == GUMBO_TAG_LAST) ctx = GUMBO_TAG_DIV;
  GumboHolder parsed(html, ctx);
  auto holder = Node::makeElement("DIV");
  fill(parsed.output->root, holder);
  std::vector<Node::Ptr> out = holder->children();
  return out;
}

}  // namespace vornex::dom
