// Loading a rule or settings document from any file content, with the upgrade merge, then working
// on it as the program does (records walked, added, deleted; the document saved). Whatever the
// file held, the document in use must be one that saves to a file that loads again, and comes to
// rest: loaded and saved once more, it stays as it is.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFiles.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

using namespace vornex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string name = store::kDocumentNames[data[0] % 8];
  fuzz::MemoryFiles files;
  fuzz::MemoryFolders folders;
  store::clsXMLCol col(store::StoreContext{files, folders, 2, "jo"});
  const std::string path = "/data/Ad Vornex/jo_" + name + ".xml";
  files.files[path] = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

  store::clsXMLdom& d = col.Open(name, false);
  (void)d.value("tempfiles_stamp");

  store::clsXMLrecordset rs(col);
  rs.Source(name);
  rs.Filter("");
  for (int guard = 0; !rs.Eof() && guard < 1000; ++guard) {
    (void)rs.GetField("link");
    rs.MoveNext();
  }
  rs.AddNew("link", "fuzz.example/a'b\"c");
  rs.Filter("");
  if (rs.RecordCount() > 1) {
    rs.MoveLast();
    rs.Delete();
  }
  rs.SetField("temp", "Yes");
  rs.Update();

  // What was saved loads again: nothing set aside. Loading brings it up to date with the defaults
  // once (a field that went with a deleted record comes back); after that, loading and saving
  // changes nothing.
  if (!d.Save()) __builtin_trap();
  store::clsXMLdom& again = col.Open(name, false);
  if (!again.KeptAside().empty() || !again.Save()) __builtin_trap();
  const std::string settled = files.files[path];
  store::clsXMLdom& third = col.Open(name, false);
  if (!third.KeptAside().empty() || !third.Save()) __builtin_trap();
  if (files.files[path] != settled) __builtin_trap();
  return 0;
}
