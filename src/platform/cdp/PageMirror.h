#pragma once
// Our page tree as a live mirror of a real page: built from the browser's whole document (all
// depths, frames included, also frames from other sites that live in sessions of their own),
// kept current from the browser's DOM change events, and rebuilt when a document is replaced.
// Changes that come from the browser go into the tree without being reported back; the nodes
// remember their ids in the browser so that the program's own edits can be forwarded.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/ReadyState.h"
#include "platform/cdp/CdpConnection.h"
#include "platform/dom/Document.h"
#include "platform/dom/Window.h"

namespace vornex::dom {
class DomObserver;
class PageHost;
}  // namespace vornex::dom

namespace vornex::cdp {

class PageMirror {
 public:
  struct NodeRef {
    std::string session;
    long nodeId = 0;
  };

  PageMirror(CdpConnection& connection, std::shared_ptr<dom::Window> top, std::string topFrameId);

  // Documents the mirror makes are watched by observer and answered for by host.
  void setHooks(std::weak_ptr<dom::DomObserver> observer, std::weak_ptr<dom::PageHost> host,
                std::function<void(dom::Document&)> prepare);

  // A session that shows the document of frame rootFrameId (the page itself, or a frame from
  // another site).
  void addSession(const std::string& session, const std::string& rootFrameId);
  void removeSession(const std::string& session);
  bool hasSession(const std::string& session) const { return sessions_.count(session) > 0; }
  const std::string& topSession() const { return topSession_; }
  // The session's document was replaced: its new one is asked for at once, without waiting, and
  // built when the answer comes in its place among the page's events, or earlier, when someone
  // needs it (refresh).
  void markDirty(const std::string& session);
  bool dirty() const;
  // Builds every replaced document again, waiting for the answers not in yet.
  void refresh();
  // A DOM event of a session.
  void handleDomEvent(const std::string& session, const std::string& method, const Json& params);

  // The window of a frame (the top window for the page's own frame id), made when first asked.
  std::shared_ptr<dom::Window> frameWindow(const std::string& frameId);
  std::optional<std::string> frameIdOf(const dom::Window& w) const;
  // The loading state of a frame's document.
  void setReadyState(const std::string& frameId, platform::ReadyState state);

  std::optional<NodeRef> refOf(const dom::Node& n) const;
  dom::Node::Ptr nodeOf(const std::string& session, long nodeId) const;
  dom::Node::Ptr nodeOfBackend(const std::string& session, long backendNodeId) const;
  // The session that shows the document.
  std::optional<std::string> sessionOf(const dom::Document& d) const;
  std::optional<std::string> frameOf(const dom::Document& d) const;
  // The node and everything in it are no longer in the page.
  void forget(const dom::Node& n);
  // An element the program itself put into the session's page (the status text), known by the
  // browser's id of that very node: it and what it holds stay out of the mirror. Nothing the page
  // can write into its own elements makes one of them count as the program's.
  void leaveOut(const std::string& session, long backendNodeId);
  // A node the program made itself was put into the page; its id is learnt from the echo.
  std::size_t size() const { return byUid_.size(); }

 private:
  struct Session {
    std::string rootFrameId;
    bool dirty = true;
    long long fetch = 0;  // the request for the document that replaced the last one
    // The ids of the frames' documents in it: the browser tells of a new document in a frame only
    // as a change of that node, whose content the mirror then asks for as a whole.
    std::set<long> documents;
    bool incomplete = false;  // a frame's document came without its content
    std::unordered_map<long, dom::Node::Ptr> nodes;
    std::unordered_map<long, long> backend;  // backend node id -> node id
    std::set<long> own;                      // backend node ids of the program's own elements
  };

  // The node j describes and everything below it, without recursion; below the simulated page's
  // depth the rest goes flat, in document order, into the element there.
  dom::Node::Ptr build(Session& s, const std::string& session, const Json& j,
                       const std::shared_ptr<dom::Window>& owner);
  // The node j describes, without its children.
  dom::Node::Ptr buildOne(Session& s, const std::string& session, const Json& j,
                          const std::shared_ptr<dom::Window>& owner);
  std::shared_ptr<dom::Document> buildDocument(Session& s, const std::string& session, const Json& docNode,
                                               const std::string& frameId, const std::shared_ptr<dom::Window>& parent);
  void bind(Session& s, const std::string& session, const dom::Node::Ptr& n, long nodeId, long backendId);
  void unbindTree(const dom::Node& n);
  // Takes a node the page no longer shows out of the mirror, without telling the page.
  void dropNode(const dom::Node::Ptr& n);
  // Asks for the session's document without waiting.
  void fetch(const std::string& session);
  // Builds the session's document from the browser's answer.
  void rebuild(const std::string& session, const Json& answer);
  void graftFrames();
  // A change the browser reported in a document the mirror holds.
  void handleChange(Session& s, const std::string& session, const std::string& method, const Json& p);
  // While the browser's own changes go in, nothing is reported back.
  struct Quiet;

  CdpConnection& c_;
  std::shared_ptr<dom::Window> top_;
  std::string topFrameId_;
  std::string topSession_;
  std::map<std::string, Session> sessions_;
  std::map<std::string, std::shared_ptr<dom::Window>> frames_;                // frame id -> its window
  std::map<std::string, platform::ReadyState> states_;                        // frame id -> ready state
  std::map<const dom::Document*, std::pair<std::string, std::string>> docs_;  // -> session, frame
  std::unordered_map<std::uint64_t, NodeRef> byUid_;
  // Frame elements whose frame lives in another session, until it is found.
  std::map<std::uint64_t, std::weak_ptr<dom::Node>> unframed_;
  std::weak_ptr<dom::DomObserver> observer_;
  std::weak_ptr<dom::PageHost> host_;
  std::function<void(dom::Document&)> prepare_;
  // Answers that arrive after the mirror is gone are dropped.
  std::shared_ptr<PageMirror*> self_ = std::make_shared<PageMirror*>(this);
};

}  // namespace vornex::cdp
