#pragma once
// A re-entrancy mark held for the length of one call: taken is false when the mark was set
// already (the same operation is running further up the stack), and then the mark is left alone.
namespace vornex::shell {

struct ReentryMark {
  explicit ReentryMark(bool& m) : mark(m), taken(!m) { mark = true; }
  ~ReentryMark() {
    if (taken) mark = false;
  }
  ReentryMark(const ReentryMark&) = delete;
  ReentryMark& operator=(const ReentryMark&) = delete;
  bool& mark;
  bool taken;
};

}  // namespace vornex::shell
