// The error routine: reports go where the innermost capture sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ErrorLog.h"

namespace vornex {
namespace {

TEST(ErrorLog, CapturesNestAndGiveWayWhenTheyEnd) {
  std::vector<std::string> outer, inner;
  auto into = [](std::vector<std::string>& v) {
    return [&v](std::string_view procedure, std::string_view module, std::string_view what) {
      v.push_back(std::string(module) + "." + std::string(procedure) + ": " + std::string(what));
    };
  };
  {
    ErrorSinkScope a(into(outer));
    reportError("Load", "clsXMLdom", "one");
    {
      ErrorSinkScope b(into(inner));
      reportError("Save", "clsXMLdom", "two");
    }
    reportError("Load", "clsXMLdom", "three");
  }
  // Without a capture the report goes to the debug log (off here): nothing is captured.
  reportError("Load", "clsXMLdom", "four");
  EXPECT_EQ(outer, (std::vector<std::string>{"clsXMLdom.Load: one", "clsXMLdom.Load: three"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"clsXMLdom.Save: two"}));
}

}  // namespace
}  // namespace vornex
