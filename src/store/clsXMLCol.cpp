/*
 * Holds the open documents in one list and finds each by a linear search on its name; reopening a
 * name already held reloads the same object, so earlier references stay good.
 */
#include "store/clsXMLCol.h"

namespace vornex::store {

void clsXMLCol::OpenAll(bool useDefaults) {
  for (const char* name : kDocumentNames) Open(name, useDefaults);
}

clsXMLdom& clsXMLCol::Open(const std::string& name, bool useDefaults) {
  clsXMLdom* d = GetXMLDoc(name);
  // A name not yet held gets a new object appended, which sets the order cXML and SaveAll follow.
  if (d == nullptr) {
    docs_.push_back(std::make_unique<clsXMLdom>(context_));
    d = docs_.back().get();
  }
  d->Open(name, useDefaults);
  return *d;
}

clsXMLdom* clsXMLCol::GetXMLDoc(const std::string& name) {
  for (auto& d : docs_)
    if (d->Name() == name) return d.get();
  return nullptr;
}

const clsXMLdom* clsXMLCol::GetXMLDoc(const std::string& name) const {
  for (const auto& d : docs_)
    if (d->Name() == name) return d.get();
  return nullptr;
}

std::vector<std::pair<std::string, xmlDoc*>> clsXMLCol::cXML() const {
  std::vector<std::pair<std::string, xmlDoc*>> out;
  out.reserve(docs_.size());
  for (const auto& d : docs_) out.emplace_back(d->Name(), d->Document());
  return out;
}

bool clsXMLCol::SaveAll() {
  bool ok = true;
  // Save comes first so one failure never skips the remaining documents.
  for (auto& d : docs_) ok = d->Save() && ok;
  return ok;
}

}  // namespace vornex::store
