/*
 * Finds text in the visible text under a root node and keeps each result as a start and an end
 * point inside text nodes. pieces walks the tree and joins the text of every text node, with one
 * kBlockBreak between blocks, and records where each node's text begins. position and pointAt
 * convert between those points and offsets in the joined text. findText, text and collapse rebuild
 * the joined text on every call, so a point stays usable for as long as its node is still under
 * the root.
 */
#include "platform/dom/TextRange.h"

#include <cctype>

#include "platform/dom/ElementTypes.h"
#include "platform/dom/Node.h"

namespace vornex::dom {
namespace {

// Stands between the texts of two blocks in the joined text. It matches nothing, not even a
// blank, so no search runs from one paragraph into the next; read back it is a line break.
constexpr char kBlockBreak = '\0';

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
// Any byte at 0x80 or above counts as a word character, whatever character it is part of.
bool wordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Length of the match of needle at hay[pos], or npos. A blank in the needle matches any run of
// blanks, as the page shows a run of blanks as one.
std::size_t matchAt(const std::string& hay, std::size_t pos, const std::string& needle, bool matchCase) {
  // h walks the hay and n the needle, so the result can be longer than the needle: needle "a b" at
  // the start of "a   b" ends with h at 5 and returns 5.
  std::size_t h = pos, n = 0;
  while (n < needle.size()) {
    if (isSpace(needle[n])) {
      // The break is not a blank, so a blank in the needle never matches across blocks.
      if (h >= hay.size() || !isSpace(hay[h])) return std::string::npos;
      while (n < needle.size() && isSpace(needle[n])) ++n;
      while (h < hay.size() && isSpace(hay[h])) ++h;
      continue;
    }
    if (h >= hay.size() || hay[h] == kBlockBreak) return std::string::npos;
    char a = hay[h], b = needle[n];
    if (matchCase ? a != b : fold(a) != fold(b)) return std::string::npos;
    ++h;
    ++n;
  }
  return h - pos;
}

}  // namespace

TextRange::TextRange(std::shared_ptr<Node> root) : root_(root) {}

std::vector<TextRange::Piece> TextRange::pieces(std::string& joined) const {
  std::vector<Piece> out;
  auto root = root_.lock();
  if (!root) return out;
  // Adds a break only after some text and never twice in a row, so nested blocks, adjacent blocks
  // and repeated BRs give a single break, and the joined text never starts with one.
  auto blockBreak = [&] {
    if (!joined.empty() && joined.back() != kBlockBreak) joined += kBlockBreak;
  };
  struct Item {
    const Node* node;
    bool leave;
  };
  // This is an explicit stack rather than recursion. A block pushes a leave marker before its
  // children, so the marker pops after them and puts a break after the block.
  std::vector<Item> stack{{root.get(), false}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const Node* n = it.node;
    if (it.leave) {
      blockBreak();
      continue;
    }
    if (n->nodeType() == platform::NodeType::Text) {
      // The piece's start is the joined length before the node's text is appended.
      out.push_back({std::const_pointer_cast<Node>(n->shared_from_this()), joined.size()});
      joined += n->text();
      continue;
    }
    // Any other node type adds nothing to the text.
    if (n->nodeType() != platform::NodeType::Element) continue;
    // The root itself is always walked; any descendant that isHiddenTextElement reports is skipped
    // together with its subtree.
    if (n != root.get() && isHiddenTextElement(n->tag())) continue;
    if (n->tag() == "BR") {
      blockBreak();
      continue;
    }
    // The root never counts as a block, so its own edges add no breaks.
    bool block = n != root.get() && isBlockElement(n->tag());
    if (block) {
      blockBreak();
      stack.push_back({n, true});
    }
    const auto& kids = n->children();
    // Children are pushed in reverse so the first child pops first, which keeps document order.
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({k->get(), false});
  }
  return out;
}

std::size_t TextRange::position(const std::vector<Piece>& ps, const Point& p) {
  auto n = p.node.lock();
  if (!n) return std::string::npos;
  for (const auto& piece : ps)
    if (piece.node == n) return piece.start + std::min(p.offset, piece.node->text().size());
  return std::string::npos;
}

TextRange::Point TextRange::pointAt(const std::vector<Piece>& ps, std::size_t pos, bool atEnd) {
  for (std::size_t i = 0; i < ps.size(); ++i) {
    std::size_t len = ps[i].node->text().size();
    std::size_t s = ps[i].start;
    // A boundary between two nodes goes to the next node for a start and to the previous node for
    // an end. With "ab" at 0 and "cd" at 2, pos 2 is "cd" offset 0 as a start and "ab" offset 2 as
    // an end. A pos on a break falls in no node and gives an empty Point.
    bool inside = atEnd ? (pos > s && pos <= s + len) : (pos >= s && pos < s + len);
    if (inside) return {ps[i].node, pos - s};
  }
  return {};
}

bool TextRange::findText(const std::string& needleIn, long count, int flags) {
  if (needleIn.empty() || count == 0) return false;
  std::string joined;
  auto ps = pieces(joined);
  if (ps.empty()) return false;
  // Bit 4 of flags turns on case matching and bit 2 turns on whole words; only the sign of count
  // is used.
  bool matchCase = flags & 4;
  bool wholeWord = flags & 2;
  std::size_t from = 0;
  if (placed_) {
    std::size_t s = position(ps, start_);
    if (s != std::string::npos) from = s;
  }
  auto accept = [&](std::size_t pos, std::size_t len) {
    if (!wholeWord) return true;
    // A break or either end of the text counts as a word edge.
    bool before = pos == 0 || !wordChar(joined[pos - 1]);
    bool after = pos + len >= joined.size() || !wordChar(joined[pos + len]);
    return before && after;
  };
  std::size_t foundAt = std::string::npos, foundLen = 0;
  if (count > 0) {
    for (std::size_t pos = from; pos < joined.size(); ++pos) {
      std::size_t len = matchAt(joined, pos, needleIn, matchCase);
      if (len != std::string::npos && accept(pos, len)) {
        foundAt = pos;
        foundLen = len;
        break;
      }
    }
  } else {
    // pos runs from from-1 down to 0, so a backward search never takes a match that starts at the
    // range's own start.
    for (std::size_t pos = std::min(from, joined.size()); pos-- > 0;) {
      std::size_t len = matchAt(joined, pos, needleIn, matchCase);
      if (len != std::string::npos && accept(pos, len)) {
        foundAt = pos;
        foundLen = len;
        break;
      }
    }
  }
  // When nothing is found the range keeps its old ends.
  if (foundAt == std::string::npos) return false;
  start_ = pointAt(ps, foundAt, false);
  end_ = pointAt(ps, foundAt + foundLen, true);
  placed_ = true;
  return true;
}

platform::ElementPtr TextRange::parentElement() const {
  if (!placed_) return root_.lock();
  auto a = start_.node.lock();
  auto b = end_.node.lock();
  // If either end's node is gone, there is no parent.
  if (!a || !b) return nullptr;
  // The innermost element holding both ends.
  for (auto p = a->parent(); p; p = p->parent())
    if (p->contains(b)) return p;
  return nullptr;
}

std::string TextRange::text() const {
  std::string joined;
  auto ps = pieces(joined);
  std::string t = joined;
  if (placed_) {
    std::size_t s = position(ps, start_);
    std::size_t e = position(ps, end_);
    // A stale point or a reversed range reads as empty.
    if (s == std::string::npos || e == std::string::npos || e < s) return {};
    t = joined.substr(s, e - s);
  }
  // A break at either end only parts the range from text outside it.
  while (!t.empty() && t.back() == kBlockBreak) t.pop_back();
  std::size_t first = t.find_first_not_of(kBlockBreak);
  std::string out;
  // Inner breaks read back as "\r\n": "a\0b\0" gives "a\r\nb".
  for (std::size_t i = first == std::string::npos ? t.size() : first; i < t.size(); ++i) {
    if (t[i] == kBlockBreak) out += "\r\n";
    else out += t[i];
  }
  return out;
}

void TextRange::collapse(bool toStart) {
  // An unplaced range collapses onto the first or the last text node. When there is no text at all
  // it stays unplaced.
  if (!placed_) {
    std::string joined;
    auto ps = pieces(joined);
    if (ps.empty()) return;
    start_ = toStart ? Point{ps.front().node, 0} : Point{ps.back().node, ps.back().node->text().size()};
    end_ = start_;
    placed_ = true;
    return;
  }
  if (toStart) end_ = start_;
  else start_ = end_;
}

}  // namespace vornex::dom
