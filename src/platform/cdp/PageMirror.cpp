/*
 * Keeps one mirrored page tree per browser session. fetch asks for a session's whole document, and
 * rebuild turns the answer into nodes through buildDocument, build and buildOne, binding each node
 * to its node id and backend id. handleDomEvent then applies the browser's change events in place,
 * or marks the session dirty and fetches it again when a document changed. refresh forces
 * outstanding fetches to finish, top session first, and edits coming from the browser run inside
 * Quiet. byUid_ maps every bound node to its session and id, and graftFrames links frame elements
 * to windows whose documents live in other sessions.
 */
#include "platform/cdp/PageMirror.h"

#include "common/Text.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/HtmlParser.h"
#include "platform/dom/PageHost.h"

namespace vornex::cdp {

// Sets building on the node's document for the scope and clears it on exit, also on an early
// return; a node outside any document makes it do nothing.
struct PageMirror::Quiet {
  explicit Quiet(const dom::Node::Ptr& n) : doc(n ? n->document() : nullptr) {
    if (doc) doc->setBuilding(true);
  }
  ~Quiet() {
    if (doc) doc->setBuilding(false);
  }
  std::shared_ptr<dom::Document> doc;
};

PageMirror::PageMirror(CdpConnection& connection, std::shared_ptr<dom::Window> top, std::string topFrameId)
    : c_(connection), top_(std::move(top)), topFrameId_(std::move(topFrameId)) {}

void PageMirror::setHooks(std::weak_ptr<dom::DomObserver> observer, std::weak_ptr<dom::PageHost> host,
                          std::function<void(dom::Document&)> prepare) {
  observer_ = std::move(observer);
  host_ = std::move(host);
  prepare_ = std::move(prepare);
}

void PageMirror::addSession(const std::string& session, const std::string& rootFrameId) {
  // Adding a known session again keeps its nodes but marks it dirty; the last added session whose
  // root is the top frame becomes the top session.
  auto& s = sessions_[session];
  s.rootFrameId = rootFrameId;
  s.dirty = true;
  if (rootFrameId == topFrameId_) topSession_ = session;
}

void PageMirror::removeSession(const std::string& session) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  // Every node bound to the session loses its uid entry before the session goes, and the documents
  // it showed leave docs_; frame windows stay in frames_.
  for (auto& [id, n] : it->second.nodes) byUid_.erase(n->uid());
  sessions_.erase(it);
  std::erase_if(docs_, [&](const auto& e) { return e.second.first == session; });
}

void PageMirror::markDirty(const std::string& session) {
  // Unknown sessions are ignored; for a known one the document is requested at once, so the answer
  // may already be in when refresh wants it.
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  it->second.dirty = true;
  fetch(session);
}

void PageMirror::fetch(const std::string& session) {
  // An answer still on its way may hold the ids of the document that was just replaced: only the
  // latest request's answer is built.
  std::weak_ptr<PageMirror*> weak = self_;
  // The id sits in a shared slot because the callback is built before request has answered its id;
  // the callback compares it with the session's latest fetch, so an older answer, or one for a
  // removed session, is dropped.
  auto mine = std::make_shared<long long>(0);
  *mine = c_.request("DOM.getDocument", {{"depth", -1}, {"pierce", true}}, session,
                     [weak, session, mine](std::optional<Json> answer) {
                       // The lock only succeeds while the mirror's self_ pointer lives, so an
                       // answer after the mirror is destroyed does nothing.
                       auto self = weak.lock();
                       if (!self) return;
                       PageMirror& m = **self;
                       auto it = m.sessions_.find(session);
                       if (it == m.sessions_.end() || it->second.fetch != *mine) return;
                       // Clearing fetch marks the request answered; an answer that is missing or
                       // has no root leaves the old document and the dirty flag as they were.
                       it->second.fetch = 0;
                       if (answer && answer->contains("root")) m.rebuild(session, *answer);
                     });
  // Storing the newest id here makes any earlier request for the session stale.
  sessions_[session].fetch = *mine;
}

// True while any session waits for a new document, including one added but never fetched.
bool PageMirror::dirty() const {
  for (const auto& [id, s] : sessions_)
    if (s.dirty) return true;
  return false;
}

void PageMirror::refresh() {
  // The page first, so that frames from other sites find their elements.
  auto settle = [this](const std::string& id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end() || !it->second.dirty) return;
    // A request still pending is reused; a new one is sent only when there is none or the browser
    // already answered it.
    if (!it->second.fetch || !c_.pending(it->second.fetch)) fetch(id);
    // The connection waits on that request; when the answer comes its callback rebuilds the
    // document and clears dirty.
    if (long long f = sessions_[id].fetch) c_.settle(f);
    // No answer (the page went away, or the browser did not answer in time): the document stays
    // as it was, and is asked for again when next needed.
    if (auto again = sessions_.find(id); again != sessions_.end() && again->second.dirty) {
      // With fetch at zero, a late answer to the given-up request fails the check in fetch's
      // callback and is dropped.
      again->second.fetch = 0;
      again->second.dirty = false;
    }
  };
  if (!topSession_.empty()) settle(topSession_);
  // Ids are collected first because settling runs answer callbacks that can touch sessions_; the
  // top session, already settled, is no longer dirty and is skipped.
  std::vector<std::string> ids;
  for (const auto& [id, s] : sessions_)
    if (s.dirty) ids.push_back(id);
  for (const auto& id : ids) settle(id);
}

std::shared_ptr<dom::Window> PageMirror::frameWindow(const std::string& frameId) {
  // An empty frame id answers the top window like the top frame's id; any other id gets a new
  // empty window on first use, kept for later calls.
  if (frameId == topFrameId_ || frameId.empty()) return top_;
  auto& w = frames_[frameId];
  if (!w) w = std::make_shared<dom::Window>();
  return w;
}

std::optional<std::string> PageMirror::frameIdOf(const dom::Window& w) const {
  // Frame windows are searched by address; a window the mirror never made answers nothing.
  if (&w == top_.get()) return topFrameId_;
  for (const auto& [id, fw] : frames_)
    if (fw.get() == &w) return id;
  return std::nullopt;
}

void PageMirror::setReadyState(const std::string& frameId, platform::ReadyState state) {
  // The state is kept even before the frame has a window, so a document built later gets it; count
  // is checked first so no window is made for an unknown frame.
  states_[frameId] = state;
  auto w = frameId == topFrameId_ ? top_ : (frames_.count(frameId) ? frames_[frameId] : nullptr);
  if (w && w->doc()) w->doc()->setReadyState(state);
}

std::optional<PageMirror::NodeRef> PageMirror::refOf(const dom::Node& n) const {
  auto it = byUid_.find(n.uid());
  if (it == byUid_.end()) return std::nullopt;
  return it->second;
}

dom::Node::Ptr PageMirror::nodeOf(const std::string& session, long nodeId) const {
  auto s = sessions_.find(session);
  if (s == sessions_.end()) return nullptr;
  auto it = s->second.nodes.find(nodeId);
  return it == s->second.nodes.end() ? nullptr : it->second;
}

dom::Node::Ptr PageMirror::nodeOfBackend(const std::string& session, long backendNodeId) const {
  auto s = sessions_.find(session);
  if (s == sessions_.end()) return nullptr;
  auto it = s->second.backend.find(backendNodeId);
  // A backend id answers only while the node id it maps to is still bound in the session.
  return it == s->second.backend.end() ? nullptr : nodeOf(session, it->second);
}

std::optional<std::string> PageMirror::sessionOf(const dom::Document& d) const {
  auto it = docs_.find(&d);
  if (it == docs_.end()) return std::nullopt;
  return it->second.first;
}

std::optional<std::string> PageMirror::frameOf(const dom::Document& d) const {
  auto it = docs_.find(&d);
  if (it == docs_.end()) return std::nullopt;
  return it->second.second;
}

void PageMirror::bind(Session& s, const std::string& session, const dom::Node::Ptr& n, long nodeId, long backendId) {
  // A node without a positive node id stays unbound and cannot be found by id; a missing backend
  // id still binds by node id.
  if (nodeId <= 0) return;
  s.nodes[nodeId] = n;
  if (backendId > 0) s.backend[backendId] = nodeId;
  byUid_[n->uid()] = {session, nodeId};
}

void PageMirror::unbindTree(const dom::Node& n) {
  // Walks the subtree with an explicit stack, removing each node's uid entry and its node id from
  // the session that held it.
  std::vector<const dom::Node*> stack{&n};
  while (!stack.empty()) {
    const dom::Node* x = stack.back();
    stack.pop_back();
    if (auto it = byUid_.find(x->uid()); it != byUid_.end()) {
      if (auto s = sessions_.find(it->second.session); s != sessions_.end()) s->second.nodes.erase(it->second.nodeId);
      byUid_.erase(it);
    }
    for (const auto& c : x->children()) stack.push_back(c.get());
  }
}

void PageMirror::forget(const dom::Node& n) { unbindTree(n); }

void PageMirror::leaveOut(const std::string& session, long backendNodeId) {
  auto sit = sessions_.find(session);
  if (sit == sessions_.end() || backendNodeId <= 0) return;
  // Recorded before the lookup, so any later build of the same backend id also skips it, because
  // buildOne answers null for it.
  sit->second.own.insert(backendNodeId);
  // Its insertion may have been told before the program knew the node as its own.
  if (auto n = nodeOfBackend(session, backendNodeId)) dropNode(n);
}

void PageMirror::dropNode(const dom::Node::Ptr& n) {
  // The subtree is unbound before it is removed; a node without a parent is only unbound.
  auto parent = n->parent();
  unbindTree(*n);
  if (!parent) return;
  Quiet q(parent);
  parent->removeChild(n);
}

dom::Node::Ptr PageMirror::buildOne(Session& s, const std::string& session, const Json& j,
                                    const std::shared_ptr<dom::Window>& owner) {
  // nodeType follows the DOM numbering, 1 element, 3 text and 8 comment; any other type, such as
  // document or doctype, answers null.
  int type = j.value("nodeType", 0);
  dom::Node::Ptr n;
  if (type == 1) {
    // An element the program owns answers null, so build skips its whole subtree.
    if (s.own.count(j.value("backendNodeId", 0L))) return nullptr;
    const Json* attrs = j.contains("attributes") ? &j["attributes"] : nullptr;
    n = dom::Node::makeElement(text::toUpper(j.value("nodeName", "")));
    // Attributes come as a flat name, value list; with five entries, pairs 0–1 and 2–3 are read
    // and entry 4 is dropped, and at most kMaxAttributes pairs are taken.
    if (attrs)
      for (std::size_t i = 0; i + 1 < attrs->size() && i < 2 * dom::HtmlParser::kMaxAttributes; i += 2)
        n->buildAttribute(text::toLower((*attrs)[i].get<std::string>()), (*attrs)[i + 1].get<std::string>(), true);
    // Only a frame's element holds a frame's window (the page's own element names its frame too).
    bool frameOwner = n->tag() == "IFRAME" || n->tag() == "FRAME";
    std::string frameId = frameOwner ? j.value("frameId", "") : std::string();
    // Only a frame element with its own frame id other than the top frame's gets a window here,
    // its parent being the element's owner window.
    if (!frameId.empty() && frameId != topFrameId_) {
      auto fw = frameWindow(frameId);
      if (auto* a = n->findAttribute("name")) fw->setName(a->value);
      fw->setParent(owner);
      if (auto cd = j.find("contentDocument"); cd != j.end()) buildDocument(s, session, *cd, frameId, owner);
      n->setContentWindow(fw);
    } else if (frameOwner) {
      unframed_[n->uid()] = n;
    }
  } else if (type == 3) {
    n = dom::Node::makeText(j.value("nodeValue", ""));
  } else if (type == 8) {
    n = dom::Node::makeComment(j.value("nodeValue", ""));
  } else {
    return nullptr;
  }
  // Text and comment nodes are bound like elements, so change events can reach them by node id.
  bind(s, session, n, j.value("nodeId", 0L), j.value("backendNodeId", 0L));
  return n;
}

dom::Node::Ptr PageMirror::build(Session& s, const std::string& session, const Json& j,
                                 const std::shared_ptr<dom::Window>& owner) {
  // A root that buildOne rejects answers null with nothing below it built.
  dom::Node::Ptr top = buildOne(s, session, j, owner);
  // Script can nest a page far deeper than its markup could: each node's children are walked
  // from a list of what is still to do, never by recursion.
  struct Step {
    const Json* j;
    dom::Node::Ptr n;
    std::size_t depth;
  };
  std::vector<Step> todo;
  // The root has depth 1, and a child pushed from depth d gets d + 1.
  if (top) todo.push_back({&j, top, 1});
  while (!todo.empty()) {
    Step at = std::move(todo.back());
    todo.pop_back();
    auto ch = at.j->find("children");
    if (ch == at.j->end()) continue;
    // If kMaxDepth were 3, the children of a depth-3 element and all their descendants would
    // become its direct children in document order, each with no children of its own.
    if (at.depth >= dom::HtmlParser::kMaxDepth) {
      // Everything below, in document order, straight into this element.
      std::vector<std::pair<const Json*, std::size_t>> walk{{&*ch, 0}};
      while (!walk.empty()) {
        // next is advanced before push_back, which can move walk and leave this reference
        // dangling; a child list pushed ahead of the remaining siblings keeps document order.
        auto& [list, next] = walk.back();
        if (next >= list->size()) {
          walk.pop_back();
          continue;
        }
        const Json& c = (*list)[next++];
        auto k = buildOne(s, session, c, owner);
        // A rejected node's children are skipped with it.
        if (!k) continue;
        at.n->buildAppend(k);
        if (auto below = c.find("children"); below != c.end()) walk.push_back({&*below, 0});
      }
      continue;
    }
    for (const auto& c : *ch)
      if (auto k = buildOne(s, session, c, owner)) {
        at.n->buildAppend(k);
        todo.push_back({&c, k, at.depth + 1});
      }
  }
  return top;
}

std::shared_ptr<dom::Document> PageMirror::buildDocument(Session& s, const std::string& session, const Json& docNode,
                                                         const std::string& frameId,
                                                         const std::shared_ptr<dom::Window>& parent) {
  // The frame's window is made or reused first, so its elements are built with that window as
  // owner.
  auto w = frameWindow(frameId);
  dom::Node::Ptr root;
  if (auto ch = docNode.find("children"); ch != docNode.end())
    for (const auto& c : *ch)
      if (c.value("nodeType", 0) == 1 && !root) root = build(s, session, c, w);
  // The document node's id is kept so that a later change event naming it makes handleDomEvent
  // fetch the session again.
  if (long id = docNode.value("nodeId", 0L); id > 0) s.documents.insert(id);
  // Children reported but none sent means a partial answer; the next handled event fetches the
  // session again.
  if (docNode.value("childNodeCount", 0) > 0 && !docNode.contains("children")) s.incomplete = true;
  auto doc = dom::Document::fromTree(root, docNode.value("documentURL", ""));
  // docs_ is keyed by document address and answers sessionOf and frameOf until the session is
  // rebuilt or removed.
  docs_[doc.get()] = {session, frameId};
  auto st = states_.find(frameId);
  // A frame whose state was never set counts as complete.
  doc->setReadyState(st != states_.end() ? st->second : platform::kComplete);
  doc->setObserver(observer_);
  doc->setHost(host_);
  // prepare_ runs after observer and host are attached and before the window holds the document;
  // the top window is never reparented.
  if (prepare_) prepare_(*doc);
  if (parent && w != top_) w->setParent(parent);
  w->setDocument(doc);
  return doc;
}

void PageMirror::rebuild(const std::string& session, const Json& answer) {
  auto& s = sessions_[session];
  s.dirty = false;
  // All bindings and document records of the session are cleared before building, so ids from the
  // replaced document reach no old node.
  for (auto& [id, n] : s.nodes) byUid_.erase(n->uid());
  s.nodes.clear();
  s.backend.clear();
  s.documents.clear();
  std::erase_if(docs_, [&](const auto& e) { return e.second.first == session; });
  // The root window of a frame from another site keeps the parent already set on it; the top
  // session's document has none.
  auto parentOfRoot = s.rootFrameId == topFrameId_ ? nullptr : frameWindow(s.rootFrameId)->parent();
  buildDocument(s, session, answer["root"], s.rootFrameId,
                parentOfRoot ? std::static_pointer_cast<dom::Window>(parentOfRoot) : nullptr);
  // Grafting after each rebuild links waiting frame elements to a session whose document has just
  // arrived.
  graftFrames();
}

void PageMirror::graftFrames() {
  // A frame from another site lives in a session of its own: its element in the parent page
  // gets the frame's window once both are known.
  if (sessions_.size() < 2) return;
  // Entries whose element is gone or already has a window are dropped first, including those
  // grafted by the previous call.
  std::erase_if(unframed_, [](const auto& e) {
    auto n = e.second.lock();
    return !n || n->contentWindow();
  });
  for (auto& [uid, weak] : unframed_) {
    auto n = weak.lock();
    auto ref = n ? refOf(*n) : std::nullopt;
    if (!ref) continue;
    // The element's frame id is asked for through its own session; a failed call leaves the
    // element waiting for a later graft.
    auto d = c_.call("DOM.describeNode", {{"nodeId", ref->nodeId}}, ref->session);
    std::string frameId = d ? (*d)["node"].value("frameId", "") : std::string();
    // The element gets the window only when some session's root is that frame; the window's parent
    // becomes the element's document's window.
    for (auto& [osid, os] : sessions_)
      if (!frameId.empty() && os.rootFrameId == frameId) {
        auto fw = frameWindow(frameId);
        if (auto doc = n->document()) fw->setParent(doc->window());
        if (auto* a = n->findAttribute("name")) fw->setName(a->value);
        n->setContentWindow(fw);
      }
  }
}

void PageMirror::handleDomEvent(const std::string& session, const std::string& method, const Json& p) {
  auto sit = sessions_.find(session);
  // Events of unknown sessions are ignored.
  if (sit == sessions_.end()) return;
  Session& s = sit->second;
  // This check comes before the dirty check, so a new fetch is sent even while one is waiting,
  // which makes the older answer stale.
  if (method == "DOM.documentUpdated") {
    markDirty(session);
    return;
  }
  if (s.dirty) return;  // the whole document is read again anyway
  // A frame's document got its content, or was replaced: the whole is read again.
  for (const char* key : {"parentId", "parentNodeId", "nodeId"})
    if (long id = p.value(key, 0L); id > 0 && s.documents.count(id)) {
      markDirty(session);
      return;
    }
  handleChange(s, session, method, p);
  // A partial answer met while applying this change is repaired by fetching the whole session.
  if (s.incomplete) {
    s.incomplete = false;
    markDirty(session);
  }
}

void PageMirror::handleChange(Session& s, const std::string& session, const std::string& method, const Json& p) {
  if (method == "DOM.setChildNodes") {
    // The browser sends the full child list, so the existing children are unbound and removed from
    // the back, then built again with the document's window as owner.
    auto parent = nodeOf(session, p.value("parentId", 0L));
    if (!parent) return;
    Quiet q(parent);
    while (!parent->children().empty()) {
      auto c = parent->children().back();
      unbindTree(*c);
      parent->removeChild(c);
    }
    auto owner = q.doc ? q.doc->window() : nullptr;
    for (const auto& j : p["nodes"])
      if (auto k = build(s, session, j, owner)) parent->appendChild(k);
    graftFrames();
  } else if (method == "DOM.childNodeInserted") {
    auto parent = nodeOf(session, p.value("parentNodeId", 0L));
    if (!parent) return;
    const Json& j = p["node"];
    std::size_t index = 0;
    // A previousNodeId of 0 means insertion at the front; a previous node that is unknown or under
    // another parent drops the event.
    if (long prev = p.value("previousNodeId", 0L); prev != 0) {
      auto pn = nodeOf(session, prev);
      if (!pn || pn->parent() != parent) return;
      index = pn->indexInParent() + 1;
    }
    Quiet q(parent);
    // What the program put in itself comes back under the browser's id: the node is there
    // already and learns its id.
    const auto& kids = parent->children();
    // An unbound node at the insertion index is taken as the program's own; when its tag, or a
    // non-element's node name, matches case-insensitively, it is bound to the event's ids instead
    // of being built twice.
    if (index < kids.size() && !refOf(*kids[index])) {
      auto mine = kids[index];
      std::string name = j.value("nodeName", "");
      bool same = (j.value("nodeType", 0) == 1 && text::iequals(mine->tag(), name)) ||
                  (j.value("nodeType", 0) != 1 && text::iequals(mine->nodeName(), name));
      if (same) {
        bind(s, session, mine, j.value("nodeId", 0L), j.value("backendNodeId", 0L));
        // The children are asked for so that they get bound too; they come back as setChildNodes,
        // which rebuilds them.
        if (j.value("childNodeCount", 0) > 0 || mine->hasChildNodes())
          c_.send("DOM.requestChildNodes", {{"nodeId", j.value("nodeId", 0L)}, {"depth", -1}, {"pierce", true}},
                  session);
        return;
      }
    }
    auto owner = q.doc ? q.doc->window() : nullptr;
    auto k = build(s, session, j, owner);
    if (!k) return;
    parent->insertChild(k, index);
    // A node sent without the children it has gets them requested; they arrive as setChildNodes.
    if (j.value("childNodeCount", 0) > 0 && !j.contains("children"))
      c_.send("DOM.requestChildNodes", {{"nodeId", j.value("nodeId", 0L)}, {"depth", -1}, {"pierce", true}}, session);
    graftFrames();
  } else if (method == "DOM.childNodeRemoved") {
    // The whole subtree is unbound as it goes; an unknown node id is ignored.
    if (auto n = nodeOf(session, p.value("nodeId", 0L))) dropNode(n);
  } else if (method == "DOM.attributeModified") {
    // Attribute and text changes apply only to known nodes, each under Quiet.
    auto n = nodeOf(session, p.value("nodeId", 0L));
    if (!n) return;
    Quiet q(n);
    n->setAttribute(p.value("name", ""), p.value("value", ""));
  } else if (method == "DOM.attributeRemoved") {
    auto n = nodeOf(session, p.value("nodeId", 0L));
    if (!n) return;
    Quiet q(n);
    n->removeAttribute(p.value("name", ""));
  } else if (method == "DOM.characterDataModified") {
    auto n = nodeOf(session, p.value("nodeId", 0L));
    if (!n) return;
    Quiet q(n);
    n->setNodeValue(p.value("characterData", ""));
  } else if (method == "DOM.childNodeCountUpdated") {
    // Only a count is reported, so the children are requested and arrive as setChildNodes.
    if (nodeOf(session, p.value("nodeId", 0L)))
      c_.send("DOM.requestChildNodes", {{"nodeId", p.value("nodeId", 0L)}, {"depth", -1}, {"pierce", true}}, session);
  } else if (method == "DOM.inlineStyleInvalidated") {
    // The event names nodes but not their new style, so each node's attributes are fetched and its
    // style attribute set, or removed when absent; unknown nodes and failed calls are skipped.
    for (const auto& idj : p["nodeIds"]) {
      long id = idj.get<long>();
      auto n = nodeOf(session, id);
      if (!n) continue;
      auto r = c_.call("DOM.getAttributes", {{"nodeId", id}}, session);
      if (!r) continue;
      const auto& a = (*r)["attributes"];
      std::optional<std::string> style;
      // Every pair is scanned, so if several names match, the last one's value wins.
      for (std::size_t i = 0; i + 1 < a.size(); i += 2)
        if (text::iequals(a[i].get<std::string>(), "style")) style = a[i + 1].get<std::string>();
      Quiet q(n);
      if (style) n->setAttribute("style", *style);
      else n->removeAttribute("style");
    }
  }
}

}  // namespace vornex::cdp
