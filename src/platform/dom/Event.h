#pragma once
// The event a page's window is handling: what happened, to which element, and where.
#include <string>

#include "platform/IHtml.h"

namespace vornex::dom {

class Event : public platform::IHTMLEvent {
 public:
  std::string type() const override { return type_; }
  platform::ElementPtr srcElement() const override { return src_; }
  int x() const override { return x_; }
  int y() const override { return y_; }
  int screenX() const override { return screenX_; }
  int screenY() const override { return screenY_; }

  std::string type_;
  platform::ElementPtr src_;
  int x_ = 0, y_ = 0, screenX_ = 0, screenY_ = 0;
};

}  // namespace vornex::dom
