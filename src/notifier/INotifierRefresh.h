#pragma once

namespace vornex::notifier {

// What a decision asks of the notifier: turn the records not yet shown into lines and show them
// (the notifier window is made when it is first needed). A program without a notifier does nothing.
class INotifierRefresh {
 public:
  virtual ~INotifierRefresh() = default;
  virtual void RefreshNotifier() = 0;
};

}  // namespace vornex::notifier
