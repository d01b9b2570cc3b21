#pragma once
// A fresh sandbox with a document store for the user "jo" on platform class 2, and helpers to
// put raw bytes into the files and read them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::store::testing {

class StoreTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  clsXMLCol col{StoreContext{desk.files(), desk.folders(), 2, "jo"}};

  std::string dataFolder() const { return desk.sandbox().userData() + "/Ad Vornex"; }
  std::string pathOf(const std::string& name) const { return dataFolder() + "/jo_" + name + ".xml"; }

  static void writeRaw(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  static std::string readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }
  static std::string resource(const std::string& name) { return clsXMLdom::LoadResourceXML(name); }

  // Writes a document's file and opens it.
  clsXMLdom& openWith(const std::string& name, const std::string& content) {
    writeRaw(pathOf(name), content);
    return col.Open(name, false);
  }
  // How many file writes the desktop has recorded so far.
  std::size_t writes() {
    const std::string& t = desk.transcript().text();
    std::size_t n = 0;
    for (std::size_t p = t.find("file: wrote "); p != std::string::npos; p = t.find("file: wrote ", p + 1)) ++n;
    return n;
  }
};

}  // namespace vornex::store::testing
