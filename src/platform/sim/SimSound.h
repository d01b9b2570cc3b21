/*
 * Implements the platform sound interface for the simulated desktop, holding a reference to the
 * SimDesktop it was built with, which must outlive it.
 */
#pragma once
#include <string>
#include "platform/ISound.h"

namespace vornex::sim {

class SimDesktop;

class SimSound : public platform::ISound {
 public:
  explicit SimSound(SimDesktop& d) : desk_(d) {}
  bool playFile(const std::string& path, bool asynchronous) override;
  void beep(int frequencyHz, int durationMs) override;

 private:
  SimDesktop& desk_;
};

}  // namespace vornex::sim
