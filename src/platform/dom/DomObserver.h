#pragma once
// Told of every change made to a page's tree through the tree's own methods, after the change.
// A browser that mirrors a real page forwards each change to it; the simulated browser records
// them. Changes made while a page is being built from its markup are not reported.
#include <optional>
#include <string>

namespace vornex::dom {

class Node;
class Document;

class DomObserver {
 public:
  virtual ~DomObserver() = default;
  // node was put into parent at index.
  virtual void nodeInserted(Node& /*parent*/, Node& /*node*/, std::size_t /*index*/) {}
  // node was taken out of parent, where it was at index.
  virtual void nodeRemoved(Node& /*parent*/, Node& /*node*/, std::size_t /*index*/) {}
  // An attribute was set (value) or removed (nullopt). Style changes arrive as "style".
  virtual void attributeChanged(Node& /*element*/, const std::string& /*name*/,
                                const std::optional<std::string>& /*value*/) {}
  // The text of a text or comment node changed.
  virtual void textChanged(Node& /*node*/) {}
  // A method of an element was called (a Flash object's LoadMovie, a page script's method).
  virtual void methodCalled(Node& /*element*/, const std::string& /*method*/) {}
  virtual void titleChanged(Document& /*document*/) {}
};

}  // namespace vornex::dom
