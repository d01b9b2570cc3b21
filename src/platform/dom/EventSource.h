#pragma once
// Delivery of events to connected sinks. A Connection handed out by connect() disconnects its
// sink when dropped, even after the source is gone. Sinks connected or disconnected while an
// event is being delivered take effect at once: a sink disconnected meanwhile is not called.
#include <functional>
#include <memory>
#include <vector>

#include "platform/IBrowser.h"

namespace vornex::dom {

template <class Sink>
class EventSource {
 public:
  EventSource() : state_(std::make_shared<State>()) {}

  platform::Connection connect(Sink& sink) {
    auto id = ++state_->nextId;
    state_->sinks.push_back({id, &sink});
    return std::make_unique<Link>(state_, id);
  }

  // Calls f(sink) for every sink connected now and still connected when its turn comes.
  void fire(const std::function<void(Sink&)>& f) const {
    auto keep = state_;
    std::vector<std::uint64_t> ids;
    for (const auto& e : keep->sinks) ids.push_back(e.id);
    for (auto id : ids)
      for (const auto& e : keep->sinks)
        if (e.id == id) {
          Sink* s = e.sink;
          f(*s);
          break;
        }
  }

  std::size_t size() const { return state_->sinks.size(); }

 private:
  struct Entry {
    std::uint64_t id;
    Sink* sink;
  };
  struct State {
    std::vector<Entry> sinks;
    std::uint64_t nextId = 0;
  };
  class Link : public platform::IConnection {
   public:
    Link(const std::shared_ptr<State>& s, std::uint64_t id) : state_(s), id_(id) {}
    ~Link() override {
      if (auto s = state_.lock()) std::erase_if(s->sinks, [this](const Entry& e) { return e.id == id_; });
    }

   private:
    std::weak_ptr<State> state_;
    std::uint64_t id_;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vornex::dom
