#pragma once
// A range of a page's visible text, kept as a start and an end in the text nodes under one
// element. The text is read afresh for every search, so the range keeps working while the page
// is edited; a range whose text was taken out of the page searches again from the beginning.
#include <memory>
#include <string>
#include <vector>

#include "platform/IHtml.h"

namespace vornex::dom {

class Node;

class TextRange : public platform::ITextRange {
 public:
  explicit TextRange(std::shared_ptr<Node> root);
  bool findText(const std::string& text, long count = 1073741823, int flags = 0) override;
  platform::ElementPtr parentElement() const override;
  std::string text() const override;
  void collapse(bool toStart) override;

 private:
  struct Piece {
    std::shared_ptr<Node> node;
    std::size_t start;  // offset of the node's text in the joined text
  };
  struct Point {
    std::weak_ptr<Node> node;
    std::size_t offset = 0;
  };
  // The visible text nodes under the root, and their text joined.
  std::vector<Piece> pieces(std::string& joined) const;
  // Offset of a point in the joined text; npos when its node is no longer there.
  static std::size_t position(const std::vector<Piece>& ps, const Point& p);
  static Point pointAt(const std::vector<Piece>& ps, std::size_t pos, bool atEnd);

  std::weak_ptr<Node> root_;
  Point start_, end_;
  bool placed_ = false;  // false: the range covers the root's whole text
};

}  // namespace vornex::dom
