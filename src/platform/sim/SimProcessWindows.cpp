/*
 * Reads one window's fields from the shared table. An unknown or destroyed handle gives an empty
 * string, 0, an empty rect or false, depending on the field.
 */
#include "platform/sim/SimProcessWindows.h"

namespace vornex::sim {
using platform::WindowHandle;

std::string SimProcessWindows::className(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->spec.className : std::string();
}
std::string SimProcessWindows::caption(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->spec.caption : std::string();
}
platform::ProcessId SimProcessWindows::processOf(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->pid : 0;
}
WindowHandle SimProcessWindows::ownerOf(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->spec.owner : 0;
}
WindowHandle SimProcessWindows::parentOf(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->spec.parent : 0;
}
bool SimProcessWindows::isVisible(WindowHandle w) const {
  auto* x = w_.find(w);
  return x && x->visible;
}
bool SimProcessWindows::isTopmost(WindowHandle w) const {
  auto* x = w_.find(w);
  return x && x->topmost;
}
int SimProcessWindows::opacity(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->opacity : 0;
}
platform::Rect SimProcessWindows::windowRect(WindowHandle w) const {
  auto* x = w_.find(w);
  return x ? x->spec.rect : platform::Rect{};
}

}  // namespace vornex::sim
