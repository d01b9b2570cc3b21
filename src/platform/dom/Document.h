#pragma once
// A page: its tree, its address and loading state, its window, the element that has the focus,
// and the hooks through which the browser hosting it answers what the tree alone can't (whether
// the page has the focus, a script method of the page).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IHtml.h"
#include "platform/dom/Node.h"

namespace vornex::dom {

class DomObserver;
class PageHost;
class Window;

class Document : public platform::IHTMLDocument, public std::enable_shared_from_this<Document> {
 public:
  // A page built from its markup (any text: the parser mends what is broken).
  static std::shared_ptr<Document> fromHtml(const std::string& html, const std::string& url);
  // A page whose tree was built elsewhere (from a real browser's document); root is its top
  // element. Nothing is reported while it is put together.
  static std::shared_ptr<Document> fromTree(Node::Ptr root, const std::string& url);
  // An empty page (HTML, HEAD and BODY only).
  static std::shared_ptr<Document> blank(const std::string& url);

  // --- the object model ---
  std::string typeName() const override { return "HTMLDocument"; }
  std::string nodeName() const override { return "#document"; }
  platform::ElementPtr firstChild() const override { return root_; }
  std::string locationHref() const override { return url_; }
  std::string URL() const override { return url_; }
  std::string URLUnencoded() const override;
  std::string domain() const override;
  std::string title() const override;
  bool setTitle(const std::string& title) override;
  std::string readyState() const override { return std::string(platform::readyStateName(readyState_)); }
  platform::ElementPtr body() const override;
  platform::ElementPtr documentElement() const override { return root_; }
  platform::ElementPtr activeElement() const override;
  platform::ElementPtr elementFromPoint(int x, int y) const override;
  platform::WindowPtr parentWindow() const override;
  std::vector<platform::WindowPtr> frames() const override;
  platform::ElementList all() const override;
  platform::ElementList images() const override { return getElementsByTagName("IMG"); }
  platform::ElementList scripts() const override { return getElementsByTagName("SCRIPT"); }
  platform::ElementList getElementsByTagName(const std::string& tag) const override;
  platform::ElementPtr getElementById(const std::string& id) const override;
  bool hasFocus() const override;
  std::shared_ptr<platform::ITextRange> createTextRange() override;

  // --- for the browser that hosts the page ---
  const Node::Ptr& root() const { return root_; }
  Node::Ptr bodyNode() const;
  void setUrl(std::string url) { url_ = std::move(url); }
  platform::ReadyState readyStateValue() const { return readyState_; }
  void setReadyState(platform::ReadyState state) { readyState_ = state; }
  // Held weakly: a page may outlive whoever watches it.
  void setObserver(std::weak_ptr<DomObserver> o) { observer_ = std::move(o); }
  std::shared_ptr<DomObserver> observer() const { return building_ ? nullptr : observer_.lock(); }
  // The real browser that lays the page out and runs its scripts; none for a simulated page.
  void setHost(std::weak_ptr<PageHost> h) { host_ = std::move(h); }
  std::shared_ptr<PageHost> host() const { return host_.lock(); }
  void setWindow(const std::shared_ptr<Window>& w) { window_ = w; }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  void setActiveElement(const Node::Ptr& e) { active_ = e; }
  void setFocusQuery(std::function<bool()> q) { focusQuery_ = std::move(q); }
  using ScriptMethodHandler = std::function<bool(Node&, const std::string&, const std::vector<std::string>&)>;
  void setScriptMethodHandler(ScriptMethodHandler h) { scriptMethod_ = std::move(h); }
  bool callScriptMethod(Node& element, const std::string& method, const std::vector<std::string>& args);
  // The FRAME and IFRAME elements of the page, in document order.
  std::vector<Node::Ptr> frameElements() const;
  // The size of the page area in pixels (from its window; 0 without one).
  int clientWidth() const;
  int clientHeight() const;
  // Markup building in progress: changes are not reported.
  void setBuilding(bool on) { building_ = on; }
  // The page's text as shown, for text ranges: the body's text.
  Node::Ptr textRoot() const { return bodyNode(); }

 private:
  Document() = default;
  std::string url_;
  platform::ReadyState readyState_ = platform::kUninitialized;
  Node::Ptr root_;
  std::weak_ptr<Window> window_;
  std::weak_ptr<Node> active_;
  std::weak_ptr<DomObserver> observer_;
  std::weak_ptr<PageHost> host_;
  bool building_ = false;
  std::function<bool()> focusQuery_;
  ScriptMethodHandler scriptMethod_;

  friend class HtmlParser;
};

}  // namespace vornex::dom
