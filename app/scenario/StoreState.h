#pragma once
// The record store a scenario works on, shared by the commands of every subsystem that reads or
// changes documents: opened by "store open", reached by name.
#include <map>
#include <memory>
#include <string>

#include "scenario/Runner.h"
#include "store/AppData.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::scenario {

struct StoreState {
  explicit StoreState(Runner& r) : runner(r) {}
  Runner& runner;
  // Declared before the recordsets and copies, so it outlives them.
  std::unique_ptr<store::clsXMLCol> col;
  std::map<std::string, std::unique_ptr<store::clsXMLrecordset>> recordsets;
  std::map<std::string, store::XmlDocPtr> copies;

  // The store as the desktop is now: its login name and platform class.
  store::clsXMLCol& fresh() {
    auto& desk = runner.desk();
    if (!col) {
      col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), desk.platformClass,
                                                                   store::fileUserName(desk.system().loginName())});
    } else {
      col->Context().platformClass = desk.platformClass;
      col->SetUserName(store::fileUserName(desk.system().loginName()));
    }
    return *col;
  }
  store::clsXMLCol& opened() {
    if (!col) throw ScenarioError("no documents are open (use \"store open\" first)");
    return *col;
  }
  store::clsXMLdom& doc(const std::string& name) {
    store::clsXMLdom* d = opened().GetXMLDoc(name);
    if (!d) throw ScenarioError("no open document named " + name);
    return *d;
  }
  store::clsXMLrecordset& recordset(const std::string& name) {
    auto it = recordsets.find(name);
    if (it == recordsets.end()) throw ScenarioError("no recordset named " + name + " (give it a source first)");
    return *it->second;
  }
};

}  // namespace vornex::scenario
