#pragma once

namespace vornex::notifier {

// What a decision asks of the notifier: turn the records not yet shown into lines. While no
// notifier window exists the call does nothing.
class INotifierRefresh {
 public:
  virtual ~INotifierRefresh() = default;
  virtual void RefreshNotifier() = 0;
};

}  // namespace vornex::notifier
