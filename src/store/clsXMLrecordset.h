#pragma once
// A record cursor over one named document, shaped like a database recordset: a filter (an XPath
// predicate over the record's fields) selects records, one record is current, its fields are read
// and written by name, records come from the built-in add-new template, deleted records go, and
// Update writes the document back. The document is reached through the store by name at every
// step, so every recordset over one name works on the same document.
//
// A standalone recordset (OpenXML with a text) works on a document of its own that is never saved.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/LiveDocument.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"

namespace vornex::store {

class clsXMLrecordset {
 public:
  explicit clsXMLrecordset(clsXMLCol& store);
  ~clsXMLrecordset();
  clsXMLrecordset(const clsXMLrecordset&) = delete;
  clsXMLrecordset& operator=(const clsXMLrecordset&) = delete;

  // The document name; finds the record path.
  void Source(const std::string& name);
  const std::string& Source() const { return source_; }
  // Empty text: loads the add-new template of the source. Otherwise the recordset becomes
  // standalone over its own document made from the text. Nothing when a template is loaded.
  void OpenXML(const std::string& xml);

  // Selects records. Empty: all records; a text beginning with the record path: used as it is;
  // anything else: record path + "[" + text + "]". The first selected record becomes current.
  // Values spliced into a filter go through xpathLiteral.
  void Filter(const std::string& filter);
  // The expression of the current selection (empty before the first filter).
  std::string Filter() const;

  // Selected records; applies an empty filter first when none was ever applied.
  std::int32_t RecordCount();
  // No current record ("EOF" and "BOF" are taken by the C library's macros).
  bool Eof() const { return current_ == nullptr; }
  // The selection holds no record.
  bool Bof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();

  // Text of the current record's child element `field`; empty when there is none.
  std::string GetField(std::string_view field) const;
  // Sets that child's text (nothing when it is missing) and marks the recordset changed.
  void SetField(std::string_view field, const std::string& value);
  // Gives the current record an empty child `field`, after its last child, when it has none (a
  // record written by an older version that lacks a newer field).
  void AddMissingField(std::string_view field);
  // A copy of the template record becomes current; with `field` set to `value` it is inserted as
  // the first record of the selection's document (evaluated again first when the named document
  // was replaced since). When the template has no such field the copy stays current, in no
  // document.
  void AddNew(std::string_view field, const std::string& value);
  // A field of a record and its text.
  struct FieldText {
    std::string_view field;
    const std::string& value;
  };
  // The same record, in the same place, as AddNew with the first field followed by SetField of
  // each other one, made in one step: the fields are filled in before the record goes into the
  // document, which then takes it in once. Fields the template lacks are passed over, and with
  // more than one field the recordset counts as changed, as SetField would leave it.
  void AddNew(std::initializer_list<FieldText> fields) {
    AddNew(std::span<const FieldText>(fields.begin(), fields.size()));
  }
  void AddNew(std::span<const FieldText> fields);
  // Removes the current record (and any other record marked deleted) and filters again with the
  // same expression. Always true.
  bool Delete();
  // A standalone list: selects every record its own document holds now, those added since it was
  // opened included, and makes the first current. A list that collects entries (the float lists
  // of the page walk) is walked this way; a recordset over a named document filters again instead.
  void Requery();
  // True when the current record's XML text contains `text`; otherwise false when the selection
  // is empty, else whether the XML text of the whole document the selection came from holds it.
  bool Contains(std::string_view text) const;
  // Saves the named document when a field was set since the last Update.
  void Update();
  std::string FilePath() const;

  // A copy of the whole document without the records of the current selection.
  XmlDocPtr CopyWithoutSelection() const;
  // The named document's content becomes a copy of doc; the record path is found again.
  void LoadDocument(const xmlDoc* doc);

  // Read-outs for tests and the scenario runner.
  const std::string& RecordPath() const { return recordPath_; }
  std::int32_t Position() const { return position_; }
  bool Changed() const { return changed_; }
  bool Standalone() const { return standalone_; }
  bool TemplateLoaded() const { return template_ != nullptr; }
  // A current record that sits in a document (not an AddNew copy that no document took).
  bool CurrentInDocument() const { return current_ != nullptr && current_ != detached_.get(); }
  const xmlNode* Current() const { return current_; }
  // The selected nodes (empty before the first filter).
  std::vector<const xmlNode*> Selected() const;
  // Whether filters of the shapes the record index knows are answered from it (the default), or
  // every filter goes to XPath (to compare the two).
  void UseIndex(bool on) { useIndex_ = on; }
  bool UsesIndex() const { return useIndex_; }

 private:
  struct Selection;

  clsXMLdom* Named() const;
  void InitRecordPath();
  void SetCurrent(xmlNode* node);
  xmlNode* At(std::int64_t position) const;
  bool LoadTemplate();
  void Evaluate(const std::string& expression);
  void Select(std::shared_ptr<LiveDocument> doc, const std::string& expression, std::vector<xmlNode*> nodes,
              bool indexed);

  clsXMLCol& store_;
  std::string source_;
  std::string recordPath_;
  std::unique_ptr<Selection> selection_;
  std::unique_ptr<Selection> spare_;  // the previous selection's buffers, for the next filter
  std::string expression_;            // the expression a filter text makes
  xmlNode* current_ = nullptr;
  std::int32_t position_ = 0;
  bool changed_ = false;
  XmlDocPtr template_;
  bool standalone_ = false;
  std::shared_ptr<LiveDocument> own_;
  // An AddNew copy that no document took belongs to the recordset while it is current.
  XmlNodePtr detached_;
  // The current record as held in its document (see SetCurrent).
  xmlNode* heldCurrent_ = nullptr;
  std::shared_ptr<LiveDocument> heldDoc_;
  bool useIndex_ = true;
};

}  // namespace vornex::store
