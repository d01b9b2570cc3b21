#include "platform/dom/HtmlParser.h"

#include <gumbo.h>

#include <utility>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/ElementTypes.h"

namespace vornex::dom {
namespace {

struct GumboHolder {
  GumboOptions options;
  GumboOutput* output = nullptr;
  GumboHolder(std::string_view html, GumboTag context) : options(kGumboDefaultOptions) {
    options.max_errors = 0;
    options.fragment_context = context;
    output = gumbo_parse_with_options(&options, html.data(), html.size());
  }
  ~GumboHolder() {
    if (output) gumbo_destroy_output(&options, output);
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
    case GUMBO_NODE_CDATA:
      return true;
    case GUMBO_NODE_WHITESPACE:
      return true;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return isInlineElement(tagOf(n->v.element));
    default:
      return false;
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
        bool bare = a->original_value.data == a->original_name.data && a->original_value.length == a->original_name.length;
        n->buildAttribute(text::toLower(a->name), a->value, !bare);
      }
      return n;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      return Node::makeText(g->v.text.text);
    case GUMBO_NODE_COMMENT:
      return Node::makeComment(g->v.text.text);
    default:
      return nullptr;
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

// Fills the tree below root without recursion, so that no page is too deep to build.
void fill(const GumboNode* groot, const Node::Ptr& root) {
  std::vector<std::pair<const GumboNode*, Node::Ptr>> todo{{groot, root}};
  while (!todo.empty()) {
    auto [g, n] = todo.back();
    todo.pop_back();
    addChildren(g->v.element.children, n, keepsWhitespace(n->tag()), todo);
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
