/*
 * Tells the notifier window's drawings to the transcript. changed() posts at most one paint to the
 * loop. paint() snapshots the window, compares it with the last picture painted, and says only
 * what differs, or everything on the first paint. describe() lists the whole current state whether
 * painted or not. SimNotifierViews creates the views and remembers the newest one through its
 * alive token.
 */
#include "platform/sim/SimNotifierView.h"

namespace vornex::sim {
using platform::Colour;
using platform::NotifierLabel;

namespace {
std::string rgb(Colour c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}
std::string rect(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " size " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}
// Bounds are not compared, so a label that only moved is not told again.
bool sameLabel(const posix::HeadlessNotifierView::Label& a, const posix::HeadlessNotifierView::Label& b) {
  return a.text == b.text && a.back == b.back && a.fore == b.fore && a.visible == b.visible;
}
}  // namespace

SimNotifierView::SimNotifierView(platform::IWindows& windows, platform::IMessageLoop& loop, Transcript& transcript,
                                 const platform::NotifierViewSpec& spec, Events events)
    : HeadlessNotifierView(windows, spec, std::move(events)), loop_(loop), transcript_(transcript) {}

std::string SimNotifierView::colours(Colour text, Colour back) { return "text " + rgb(text) + " on " + rgb(back); }

SimNotifierView::Picture SimNotifierView::picture() const {
  return {bounds_,
          lines_,
          selected_,
          listBack_,
          listText_,
          bold_,
          label(NotifierLabel::Status),
          label(NotifierLabel::Counter)};
}

void SimNotifierView::changed() {
  // Several changes before the loop runs share one posted paint, which then tells their net
  // difference.
  if (paintPosted_) return;
  paintPosted_ = true;
  // The view may be destroyed before the loop gets to this work. Its token has then expired and
  // nothing is drawn.
  loop_.post([this, alive = aliveToken()] {
    if (alive.expired()) return;
    paint();
  });
}

void SimNotifierView::paint() {
  // Cleared first so the next change posts a fresh paint. If redraw() painted while a post was
  // still queued, that queued paint finds nothing changed and says nothing.
  paintPosted_ = false;
  Picture now = picture();
  const Picture* before = painted_ ? &*painted_ : nullptr;
  if (!before || before->bounds != now.bounds) say("at " + rect(now.bounds) + " twips");
  // Changed lines retell the whole list with its selection mark. A change in selection alone is
  // told in one line.
  if (!before || before->lines != now.lines) {
    say("list " + std::to_string(now.lines.size()) + (now.lines.size() == 1 ? " line" : " lines"));
    for (std::size_t i = 0; i < now.lines.size(); ++i)
      say("  [" + std::to_string(i) + "] " + Transcript::quote(now.lines[i]) +
          (static_cast<int>(i) == now.selected ? " selected" : ""));
  } else if (before->selected != now.selected) {
    // A selection below zero means no line is selected.
    say(now.selected < 0 ? "no line selected" : "line " + std::to_string(now.selected) + " selected");
  }
  if (!before || before->listBack != now.listBack || before->listText != now.listText || before->bold != now.bold)
    say("list " + colours(now.listText, now.listBack) + (now.bold ? ", bold" : ""));
  // On the first paint, a visible label is told and a hidden one is not. Later, a label is told
  // only when it changed: its text and colours while visible, or "hidden" when it has just become
  // hidden.
  auto labelLine = [&](const char* name, const Label& was, const Label& is, bool first) {
    if (!first && sameLabel(was, is)) return;
    if (is.visible) say(std::string(name) + " " + Transcript::quote(is.text) + " " + colours(is.fore, is.back));
    else if (!first && was.visible) say(std::string(name) + " hidden");
  };
  // On the first paint the previous label is unused, since first is true.
  labelLine("status", before ? before->status : now.status, now.status, !before);
  labelLine("counter", before ? before->counter : now.counter, now.counter, !before);
  // Kept so the next paint compares against what was just told.
  painted_ = std::move(now);
}

std::vector<std::string> SimNotifierView::describe() const {
  std::vector<std::string> out;
  // Reads the live fields, not painted_, so it can show changes whose paint is still queued.
  out.push_back("window " + std::to_string(hwnd_) + " at " + rect(bounds_) + " twips, list at " + rect(listBounds_));
  out.push_back("list " + std::to_string(lines_.size()) + (lines_.size() == 1 ? " line" : " lines") + ", " +
                (selected_ < 0 ? "none selected" : "line " + std::to_string(selected_) + " selected") + ", " +
                colours(listText_, listBack_) + (bold_ ? ", bold" : ""));
  for (std::size_t i = 0; i < lines_.size(); ++i)
    out.push_back("  [" + std::to_string(i) + "] " + Transcript::quote(lines_[i]));
  for (auto [name, which] :
       {std::pair{"status", NotifierLabel::Status}, std::pair{"counter", NotifierLabel::Counter}}) {
    const Label& l = label(which);
    out.push_back(std::string(name) + " " + Transcript::quote(l.text) + " " + colours(l.fore, l.back) +
                  (l.visible ? ", visible at " + rect(l.bounds) : ", hidden"));
  }
  out.push_back("fonts: window " + Transcript::quote(spec_.font) + ", list " + Transcript::quote(spec_.listFont) +
                ", status " + Transcript::quote(spec_.statusFont) + "; tips: list " + Transcript::quote(spec_.listTip) +
                ", counter " + Transcript::quote(spec_.counterTip));
  return out;
}

std::unique_ptr<platform::INotifierView> SimNotifierViews::createNotifierView(const platform::NotifierViewSpec& spec,
                                                                              platform::INotifierView::Events events) {
  auto view = std::make_unique<SimNotifierView>(windows_, loop_, transcript_, spec, std::move(events));
  // Only the newest view is tracked. Its alive token lets current() notice when that view is
  // destroyed.
  current_ = view.get();
  currentAlive_ = view->aliveToken();
  return view;
}

// Returns null once the newest view is gone, even if an older view still exists.
SimNotifierView* SimNotifierViews::current() const { return currentAlive_.expired() ? nullptr : current_; }

}  // namespace vornex::sim
