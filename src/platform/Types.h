/*
 * Window handles, process ids, points and rectangles shared by the platform contract; a handle or
 * id of 0 means none.
 */
#pragma once
#include <cstdint>

namespace vornex::platform {

using WindowHandle = std::int64_t;  // 0 = none
using ProcessId = std::int64_t;     // 0 = none

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Holds width and height rather than right and bottom edges.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vornex::platform
