/*
 * Turns a node tree back into markup, and into the text a reader sees, by walking it with an
 * explicit stack instead of recursion, so a deep tree does not deepen the call stack. walk is the
 * one markup writer. writeOuterHtml, writeInnerHtml and outerHtmlContainsAny differ only in the
 * steps they seed it with and in whether a Search rides along. Each element's close step goes on
 * the stack under its children, so the end tag comes out after them. visibleText keeps its own
 * stack, because it tracks pending line breaks and preformatted state rather than tags.
 */
#include "platform/dom/HtmlWriter.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/dom/ElementTypes.h"
#include "platform/dom/Node.h"

namespace vornex::dom {
namespace {

// Characters a value may hold and still be written without quotes; the cast keeps bytes above 127
// from reaching isalnum as negative values.
bool bareValueChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'; }

// Pages are long runs of plain text: each run between characters that need escaping goes in at
// once.
void escapeText(const std::string& s, std::string& out) {
  // run is where the current stretch of unescaped text starts; it is copied out only when an
  // entity interrupts it or the string ends.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char* entity = nullptr;
    std::size_t skip = 0;
    if (c == '&') entity = "&amp;";
    else if (c == '<') entity = "&lt;";
    else if (c == '>') entity = "&gt;";
    else if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < s.size() &&
             static_cast<unsigned char>(s[i + 1]) == 0xA0) {
      // The UTF-8 pair C2 A0 is a no-break space; skip makes the loop pass its second byte as
      // well, so "a", C2 A0, "b" gives "a&nbsp;b".
      entity = "&nbsp;";
      skip = 1;
    }
    if (!entity) continue;
    out.append(s, run, i - run);
    out += entity;
    i += skip;
    // The next run starts after the last source byte the entity replaced.
    run = i + 1;
  }
  out.append(s, run, s.size() - run);
}

void appendAttributeValue(const std::string& value, std::string& out) {
  // A colour or a fragment ("#ffffff", "#top") is bare too: the "#" leads it.
  std::size_t from = value.size() > 1 && value[0] == '#' ? 1 : 0;
  // An empty value is never bare, so it is written as "" rather than dropped; "#" alone starts
  // from 0 and, not being a bare character, is quoted.
  bool bare = !value.empty();
  for (std::size_t i = from; i < value.size(); ++i)
    if (!bareValueChar(value[i])) {
      bare = false;
      break;
    }
  if (bare) {
    out += value;
    return;
  }
  // Only & and the double quote are escaped inside the quotes, so a b"c gives "a b&quot;c".
  out += '"';
  for (char c : value) {
    if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  out += '"';
}

void writeStartTag(const Node& n, std::string& out) {
  out += '<';
  out += n.tag();
  for (const auto& a : n.attributes()) {
    // An empty style is left out altogether, name included.
    if (a.name == "style" && a.value.empty()) continue;
    out += ' ';
    out += a.name;
    // An attribute stored with hasValue false is written as its name alone, with no "=".
    if (!a.hasValue) continue;
    out += '=';
    appendAttributeValue(a.value, out);
  }
  out += '>';
}

// One step of the walk: a node to open, or an element to close.
struct Step {
  const Node* node;
  bool close;
  bool raw;  // inside an element whose text is written as it is
};

void writeChildrenSteps(const Node& n, bool raw, std::vector<Step>& stack) {
  const auto& kids = n.children();
  // Children go on in reverse, so the first child is popped, and so written, first.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({it->get(), false, raw});
}

// What a walk looks for in what it writes, and how far it has looked.
struct Search {
  const std::vector<std::string_view>& texts;
  std::size_t searched = 0;  // the markup before this offset holds no occurrence
  bool found = false;
  // Looks through what was written since the last look (and the few characters before it that an
  // occurrence may start in).
  bool look(const std::string& out) {
    for (std::string_view t : texts) {
      // Backs up t.size()-1 characters so that an occurrence straddling the previous look's end is
      // still found; with searched at 8192 and a 5-character text, the search starts at 8188.
      std::size_t from = searched >= t.size() ? searched - (t.size() - 1) : 0;
      if (out.find(t, from) != std::string::npos) found = true;
    }
    searched = out.size();
    return found;
  }
};

// Written between two looks: large enough that looking costs little beside writing.
constexpr std::size_t kLookEvery = 8192;

void walk(std::vector<Step> stack, std::string& out, std::size_t startSize, Search* search = nullptr) {
  while (!stack.empty()) {
    // Looks only once at least kLookEvery new bytes have been written; a hit stops the walk with
    // out partly written, and the caller's final look covers whatever followed the last check.
    if (search && out.size() - search->searched >= kLookEvery && search->look(out)) return;
    Step s = stack.back();
    stack.pop_back();
    const Node& n = *s.node;
    if (s.close) {
      out += "</";
      out += n.tag();
      out += '>';
      continue;
    }
    switch (n.nodeType()) {
      case platform::NodeType::Text:
        if (s.raw) out += n.text();
        else escapeText(n.text(), out);
        break;
      case platform::NodeType::Comment:
        out += "<!--";
        out += n.text();
        out += "-->";
        break;
      case platform::NodeType::Element: {
        // A block-starting tag gets a CRLF unless it is the first thing this call writes or out
        // already ends a line, so a block at the start of the output has no leading break.
        if (startsLine(n.tag()) && out.size() > startSize && out.back() != '\n') out += "\r\n";
        writeStartTag(n, out);
        // Void elements get no close step and no children.
        if (isVoidElement(n.tag())) break;
        // The close step goes under the children, so it pops after all of them.
        stack.push_back({&n, true, s.raw});
        // Raw state is inherited, so text anywhere inside a raw-text element is written unescaped.
        writeChildrenSteps(n, s.raw || isRawTextElement(n.tag()), stack);
        break;
      }
    }
  }
}

}  // namespace

std::string attributeValueMarkup(const std::string& value) {
  std::string out;
  appendAttributeValue(value, out);
  return out;
}

void writeOuterHtml(const Node& node, std::string& out) {
  std::size_t start = out.size();
  walk({{&node, false, false}}, out, start);
}

bool outerHtmlContainsAny(const Node& node, const std::vector<std::string_view>& texts) {
  // With no texts there is nothing to find, and an empty text occurs in any output, so both cases
  // answer without writing anything.
  if (texts.empty()) return false;
  for (std::string_view t : texts)
    if (t.empty()) return true;
  std::string out;
  Search search{texts};
  walk({{&node, false, false}}, out, 0, &search);
  // found may already be set by a look inside walk; otherwise the tail written since the last look
  // is searched.
  return search.found || search.look(out);
}

void writeInnerHtml(const Node& node, std::string& out) {
  std::size_t start = out.size();
  std::vector<Step> stack;
  // When the node is itself a raw-text element, its children are written unescaped, as
  // writeOuterHtml would write them.
  writeChildrenSteps(node, node.nodeType() == platform::NodeType::Element && isRawTextElement(node.tag()), stack);
  walk(std::move(stack), out, start);
}

std::string visibleText(const Node& root) {
  // Text and comment nodes give their own text unchanged.
  if (root.nodeType() != platform::NodeType::Element) return root.text();
  std::string out;
  bool pendingBreak = false;
  // Trims trailing blanks and ends the line, but adds no break on an empty output or right after a
  // line end.
  auto lineBreak = [&] {
    if (!out.empty() && out.back() != '\n') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += "\r\n";
    }
  };
  struct Item {
    const Node* node;
    // leave marks the step after an element's children, where a block sets another pending break.
    bool leave;
    bool pre;
  };
  std::vector<Item> stack;
  // Under a raw-text root every text is kept exactly as stored.
  bool rootRaw = isRawTextElement(root.tag());
  const auto& kids = root.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    stack.push_back({it->get(), false, keepsWhitespace(root.tag())});
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const Node& n = *it.node;
    if (it.leave) {
      // Blocks set a pending break both on entry and on exit, so text after a block also starts a
      // new line.
      if (isBlockElement(n.tag())) pendingBreak = true;
      continue;
    }
    if (n.nodeType() == platform::NodeType::Text) {
      if (rootRaw || it.pre) {
        if (pendingBreak) lineBreak();
        pendingBreak = false;
        out += n.text();
        continue;
      }
      // Runs of blanks show as one blank; none at the start of a line.
      std::string t;
      for (char c : n.text()) {
        bool sp = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (sp) {
          // A blank is added only if the previous kept character is neither a blank nor a line
          // end; "  world\n" after "Hello" becomes " world ".
          if (t.empty() ? (!out.empty() && out.back() != ' ' && out.back() != '\n') : t.back() != ' ') t += ' ';
        } else {
          t += c;
        }
      }
      // A text made only of blanks adds at most one blank, and none if a break is pending, the
      // output is empty, or the output already ends in a blank or line end.
      if (t.empty() || t == " ") {
        if (!t.empty() && !pendingBreak && !out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
        continue;
      }
      if (pendingBreak) {
        lineBreak();
        pendingBreak = false;
        // The blank left at the start of the new line is dropped.
        if (!t.empty() && t.front() == ' ') t.erase(0, 1);
      }
      out += t;
      continue;
    }
    if (n.nodeType() != platform::NodeType::Element) continue;
    // Hidden elements are skipped together with all their descendants.
    if (isHiddenTextElement(n.tag())) continue;
    // Each BR ends a line even right after another break, unlike lineBreak, and it cancels any
    // pending break.
    if (n.tag() == "BR") {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += "\r\n";
      pendingBreak = false;
      continue;
    }
    if (isBlockElement(n.tag())) pendingBreak = true;
    stack.push_back({&n, true, it.pre});
    // Once an element keeps whitespace, its whole subtree keeps it.
    bool pre = it.pre || keepsWhitespace(n.tag());
    const auto& ks = n.children();
    for (auto k = ks.rbegin(); k != ks.rend(); ++k) stack.push_back({k->get(), false, pre});
  }
  while (!out.empty() && (out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace vornex::dom
