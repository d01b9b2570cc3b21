// What a simulated browser window shows of its page's edits: with event tracing on, every
// change the page tree reports ("page:" lines); a Flash movie told to load at any time.
#include "platform/sim/SimBrowser.h"
#include "platform/sim/SimBrowsers.h"
#include "platform/sim/SimDesktop.h"

namespace vornex::sim {

// Text over 40 characters is cut to its first 40 plus "...". An element reads as its tag name,
// with its id when it has one.
std::string SimBrowser::describe(dom::Node& n) const {
  switch (n.nodeType()) {
    case platform::NodeType::Text: {
      std::string t = n.nodeValue();
      if (t.size() > 40) t = t.substr(0, 40) + "...";
      return "text " + Transcript::quote(t);
    }
    case platform::NodeType::Comment: return "a comment";
    default: {
      std::string id = n.id();
      return n.tagName() + (id.empty() ? std::string() : " id=" + id);
    }
  }
}

void SimBrowser::nodeInserted(dom::Node& parent, dom::Node& node, std::size_t) {
  // Tree edits reach the transcript only when the owner traces events.
  if (owner_.traceEvents)
    owner_.desk().transcript().line("page",
                                    std::to_string(hwnd_) + " put " + describe(node) + " into " + describe(parent));
}

void SimBrowser::nodeRemoved(dom::Node& parent, dom::Node& node, std::size_t) {
  if (owner_.traceEvents)
    owner_.desk().transcript().line("page",
                                    std::to_string(hwnd_) + " removed " + describe(node) + " from " + describe(parent));
}

void SimBrowser::attributeChanged(dom::Node& element, const std::string& name,
                                  const std::optional<std::string>& value) {
  // A value of nullopt means the attribute was removed rather than set.
  if (!owner_.traceEvents) return;
  owner_.desk().transcript().line("page",
                                  std::to_string(hwnd_) + " " + describe(element) + " " + name +
                                      (value ? " set to " + Transcript::quote(*value) : std::string(" removed")));
}

void SimBrowser::textChanged(dom::Node& node) {
  if (owner_.traceEvents) owner_.desk().transcript().line("page", std::to_string(hwnd_) + " changed " + describe(node));
}

void SimBrowser::methodCalled(dom::Node& element, const std::string& method) {
  // Unlike the other edits, this line is written even with tracing off.
  owner_.desk().transcript().line("page", std::to_string(hwnd_) + " " + describe(element) + " " + method + "()");
}

void SimBrowser::titleChanged(dom::Document& document) {
  // Only the top page's title drives the caption; a frame's title change leaves it alone.
  if (document.window() == top_) updateCaption();
}

}  // namespace vornex::sim
