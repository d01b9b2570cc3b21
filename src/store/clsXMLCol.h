#pragma once
// The document store: every open rule and settings document, keyed by name. The program keeps
// one for the whole run; a full settings load opens all eight documents afresh in it, and every
// recordset reaches its document through it by name, so they all share one copy in memory.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/StoreContext.h"
#include "store/clsXMLdom.h"

namespace vornex::store {

class clsXMLCol {
 public:
  explicit clsXMLCol(StoreContext context) : context_(std::move(context)) {}
  clsXMLCol(const clsXMLCol&) = delete;
  clsXMLCol& operator=(const clsXMLCol&) = delete;

  // Opens the eight documents in their start-up order (from their files, or all from the defaults).
  void OpenAll(bool useDefaults);
  // Opens (or opens again) one document under its name. The object for a name stays the same
  // across reopening, so a reference to it stays good.
  clsXMLdom& Open(const std::string& name, bool useDefaults);

  // The open document of that name; null when none is open.
  clsXMLdom* GetXMLDoc(const std::string& name);
  const clsXMLdom* GetXMLDoc(const std::string& name) const;
  // Every open document, by name, in the order they were first opened.
  std::vector<std::pair<std::string, xmlDoc*>> cXML() const;
  // Saves every open document, in that order. False when any could not be written.
  bool SaveAll();

  StoreContext& Context() { return context_; }
  const StoreContext& Context() const { return context_; }
  // The user part of the file names for documents opened from now on.
  void SetUserName(std::string user) { context_.userName = std::move(user); }

 private:
  StoreContext context_;
  std::vector<std::unique_ptr<clsXMLdom>> docs_;
};

}  // namespace vornex::store
