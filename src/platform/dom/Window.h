#pragma once
// The window of a page: the top page of a browser window, or a frame. It outlives the pages it
// shows (a navigation gives it a new document) and carries what belongs to the window rather
// than the page: its name, where it sits on the screen, the event it is handling, and the
// variables the page's scripts declared.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/IHtml.h"
#include "platform/dom/Event.h"

namespace vornex::dom {

class Document;

class Window : public platform::IHTMLWindow, public std::enable_shared_from_this<Window> {
 public:
  explicit Window(std::string name = {}) : name_(std::move(name)) {}

  // --- the object model ---
  std::string typeName() const override { return "HTMLWindow2"; }
  platform::DocumentPtr document() const override;
  std::string locationURL() const override;
  std::string name() const override { return name_; }
  std::shared_ptr<platform::IHTMLEvent> event() const override { return event_; }
  int screenLeft() const override { return placed().screenLeft_; }
  int screenTop() const override { return placed().screenTop_; }
  int screenAvailWidth() const override { return placed().availWidth_; }
  std::vector<platform::WindowPtr> frames() const override;
  platform::WindowPtr parent() const override { return parent_.lock(); }
  std::optional<double> scriptVariable(const std::string& name) const override;

  // --- for the browser ---
  // Shows a page in this window; its plainly declared script variables become readable.
  void setDocument(std::shared_ptr<Document> doc);
  const std::shared_ptr<Document>& doc() const { return doc_; }
  void setName(std::string n) { name_ = std::move(n); }
  void setParent(const std::shared_ptr<Window>& p) { parent_ = p; }
  void setEvent(std::shared_ptr<Event> e) { event_ = std::move(e); }
  void setScreenPosition(int left, int top) {
    screenLeft_ = left;
    screenTop_ = top;
  }
  void setClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
  }
  int clientWidth() const { return placed().clientWidth_; }
  int clientHeight() const { return placed().clientHeight_; }
  void setScreenAvailWidth(int w) { availWidth_ = w; }
  // Where the window is and how big, asked of the browser only when someone reads it (a real
  // browser's window moves without telling anyone); the query sets the values above.
  void setPlacementQuery(std::function<void()> q) { placementQuery_ = std::move(q); }

 private:
  const Window& placed() const {
    if (placementQuery_) placementQuery_();
    return *this;
  }

  std::string name_;
  std::shared_ptr<Document> doc_;
  std::weak_ptr<Window> parent_;
  std::shared_ptr<Event> event_;
  int screenLeft_ = 0, screenTop_ = 0, clientWidth_ = 0, clientHeight_ = 0, availWidth_ = 0;
  std::map<std::string, double> vars_;
  std::function<void()> placementQuery_;
};

}  // namespace vornex::dom
