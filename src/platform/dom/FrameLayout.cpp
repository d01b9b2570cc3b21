/*
 * Places a page's frames inside its page area. Framesets are walked from the body inward, and each
 * one splits its cell among its FRAME and FRAMESET children, using splitFrameLengths on its rows
 * and cols. The resulting FRAME cells are collected in a map keyed by node. Each frame element the
 * document lists then takes its cell from that map. A frame outside any frameset instead takes its
 * box's corner, with a size from lengthOf and sizeOf.
 */
#include "platform/dom/FrameLayout.h"

#include <algorithm>
#include <map>

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/Style.h"

namespace vornex::dom {
namespace {

// A length within [0, limit], from a number that may be out of any sensible range.
int clampLength(double v, int limit) {
  // The negated test also sends NaN to 0. Values are truncated, not rounded, so 99.9 gives 99.
  if (!(v > 0)) return 0;
  return v >= limit ? limit : static_cast<int>(v);
}

// A width or height: pixels, or a percentage of the length it is taken from.
int lengthOf(const std::string& v, int whole) {
  std::string t = text::trim(v);
  // -1 means no length was given, so the caller uses its default; a given "0" yields 0.
  if (t.empty()) return -1;
  double n = text::leadingNumber(t);
  // For example, "50%" of 800 gives 400. A percentage never exceeds the whole, and plain pixels
  // are capped at 1<<20.
  if (t.back() == '%') return clampLength(n * whole / 100.0, whole);
  return clampLength(n, 1 << 20);
}

std::string sizeOf(const Node& n, const char* name) {
  // A declaration in the style attribute wins over the attribute of the same name; the result is
  // empty when neither exists.
  auto style = parseCss(n.findAttribute("style") ? n.findAttribute("style")->value : std::string());
  for (const auto& d : style)
    if (d.name == name) return d.value;
  auto* a = n.findAttribute(name);
  return a ? a->value : std::string();
}

}  // namespace

std::vector<int> splitFrameLengths(std::string_view listIn, int total) {
  total = std::max(total, 0);
  struct Part {
    enum { Pixels, Percent, Relative } kind;
    double amount;
  };
  std::vector<Part> parts;
  for (const auto& item : text::split(std::string(listIn), ",")) {
    std::string t = text::trim(item);
    if (t.empty()) continue;
    if (t.back() == '*') {
      std::string w = text::trim(t.substr(0, t.size() - 1));
      // A bare "*" has weight 1, as does a zero, negative or NaN weight, so the weights summed
      // later are above zero whenever a relative part exists.
      double weight = w.empty() ? 1.0 : text::leadingNumber(w);
      parts.push_back({Part::Relative, weight > 0 ? weight : 1.0});
    } else if (t.back() == '%') {
      parts.push_back({Part::Percent, std::max(0.0, text::leadingNumber(t))});
    } else {
      parts.push_back({Part::Pixels, std::max(0.0, text::leadingNumber(t))});
    }
  }
  if (parts.empty()) return {total};
  std::vector<int> sizes(parts.size(), 0);
  int left = total;
  // Each part takes at most what is left, so once the length runs out, later parts get 0 and the
  // sizes never sum past total.
  auto take = [&](std::size_t i, double want) {
    int got = clampLength(want, left);
    sizes[i] = got;
    left -= got;
  };
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].kind == Part::Pixels) take(i, parts[i].amount);
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].kind == Part::Percent) take(i, parts[i].amount * total / 100.0);
  double weights = 0;
  std::size_t lastRelative = parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].kind == Part::Relative) {
      weights += parts[i].amount;
      lastRelative = i;
    }
  if (lastRelative == parts.size()) {
    // Without relative parts, the leftover goes to the last part: "100,100" of 300 gives {100,
    // 200}.
    sizes.back() += left;
    return sizes;
  }
  // share keeps the remainder from before any relative part takes, because left shrinks as they
  // take. For example, "100,*,2*" of 400 leaves 300, which gives {100, 100, 200}.
  int share = left;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].kind != Part::Relative) continue;
    // The last relative part takes what rounding left, so the parts fill the length exactly.
    if (i == lastRelative) take(i, left);
    else take(i, share * parts[i].amount / weights);
  }
  return sizes;
}

std::vector<std::pair<Node::Ptr, platform::Rect>> frameBoxes(const Document& doc, int width, int height) {
  std::map<const Node*, platform::Rect> cells;
  // The framesets first: each one's cell, from the outside in.
  if (auto body = doc.bodyNode(); body && body->tag() == "FRAMESET") {
    // A stack of framesets, each with its cell; nested framesets are pushed as they are met, so
    // each is split only once its own cell is known.
    std::vector<std::pair<const Node*, platform::Rect>> todo{{body.get(), {0, 0, width, height}}};
    while (!todo.empty()) {
      // Named copies: a lambda may not capture a structured binding before C++20's later
      // compilers, and clang 14 (the fuzzing build) is not one of them.
      const Node* set = todo.back().first;
      const platform::Rect cell = todo.back().second;
      todo.pop_back();
      auto attr = [set](const char* n) {
        auto* a = set->findAttribute(n);
        return a ? a->value : std::string();
      };
      auto rows = splitFrameLengths(attr("rows"), cell.height);
      auto cols = splitFrameLengths(attr("cols"), cell.width);
      std::size_t index = 0;
      for (const auto& c : set->children()) {
        if (c->tag() != "FRAME" && c->tag() != "FRAMESET") continue;
        platform::Rect r{cell.left, cell.top, 0, 0};
        // Children fill the grid row by row. With two rows and two cols, index 3 is row 1, col 1,
        // offset by the first row's height and the first col's width. Children past rows times
        // cols keep an empty box at the cell's corner.
        if (index < rows.size() * cols.size()) {
          std::size_t row = index / cols.size(), col = index % cols.size();
          for (std::size_t i = 0; i < row; ++i) r.top += rows[i];
          for (std::size_t i = 0; i < col; ++i) r.left += cols[i];
          r.width = cols[col];
          r.height = rows[row];
        }
        ++index;
        if (c->tag() == "FRAME") cells[c.get()] = r;
        else todo.push_back({c.get(), r});
      }
    }
  }
  std::vector<std::pair<Node::Ptr, platform::Rect>> out;
  for (const auto& f : doc.frameElements()) {
    // A FRAME placed by a frameset uses its cell as it is.
    if (auto it = cells.find(f.get()); it != cells.end()) {
      out.emplace_back(f, it->second);
      continue;
    }
    platform::Rect r{0, 0, 0, 0};
    // The element's box, when it has one, supplies only the corner; its width and height are
    // replaced below.
    if (auto b = f->box()) r = *b;
    int w = lengthOf(sizeOf(*f, "width"), width), h = lengthOf(sizeOf(*f, "height"), height);
    r.width = w < 0 ? 300 : w;
    r.height = h < 0 ? 150 : h;
    out.emplace_back(f, r);
  }
  return out;
}

}  // namespace vornex::dom
