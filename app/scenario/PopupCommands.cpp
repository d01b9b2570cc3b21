// The pop-up vocabulary: ask the active element classifier about a window's page by element type
// name, as the new-window check does when nothing else names a request.
#include <memory>
#include <string>

#include "browser/clshtmlObjects.h"
#include "platform/dom/Document.h"
#include "scenario/BrowserRefs.h"
#include "scenario/Runner.h"

namespace vornex::scenario {
namespace {

using sim::Transcript;

// classify WINDOW TYPE-NAME [focus ID|none]
void classifyCommand(Runner& r, const Statement& s) {
  auto b = needBrowser(r, s.words[1]);
  std::string h = std::to_string(b->handle());
  if (s.words.size() == 5) {
    auto d = b->showsPages() ? b->topDocument() : nullptr;
    if (!d) throw ScenarioError("window " + h + " shows no page");
    if (s.words[4] == "none") {
      d->setActiveElement(nullptr);
    } else {
      auto e = std::static_pointer_cast<dom::Node>(d->getElementById(s.words[4]));
      if (!e) throw ScenarioError("the page has no element " + s.words[4]);
      d->setActiveElement(e);
    }
  }
  browser::clshtmlObjects c;
  c.SetBrowser(b);
  c.SetTypeName(s.words[2]);
  std::string method = "My" + s.words[2];
  if (!c.CallByName(method)) {
    r.say("classify", h + " " + method + ": no such method, no answer");
    return;
  }
  r.say("classify",
        h + " " + method + " -> " + Transcript::quote(c.Link()) + (c.FoundInside() ? ", found inside" : ""));
}

}  // namespace

void registerPopupCommands(Registry& reg) {
  reg.add("classify",
          "Runs the active element classifier on the window's page: calls its method \"My\" + TYPE-NAME by name "
          "(HTMLAnchorElement, HTMLInputElement, HTMLbody, Nothing, ...) and shows the link it answers. With focus, "
          "element ID (none: no element) becomes the page's active element first.",
          {{"WINDOW TYPE-NAME", classifyCommand}, {"WINDOW TYPE-NAME focus ID|none", classifyCommand}});
}

}  // namespace vornex::scenario
