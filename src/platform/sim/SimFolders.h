/*
 * Folder queries for the simulated program, answered from the desktop's sandbox and script
 * settings.
 */
#pragma once
#include <string>
#include "platform/IFolders.h"

namespace vornex::sim {

class SimDesktop;

class SimFolders : public platform::IFolders {
 public:
  explicit SimFolders(const SimDesktop& d) : desk_(d) {}
  std::string specialFolder(int id) const override;
  std::string tempFolder() const override;
  std::string programFolder() const override;
  // The executable name is fixed, whatever the sandbox.
  std::string executableName() const override { return "vornex"; }
  std::string userConfigFolder() const override;
  std::string machineConfigFolder() const override;

 private:
  const SimDesktop& desk_;
};

}  // namespace vornex::sim
