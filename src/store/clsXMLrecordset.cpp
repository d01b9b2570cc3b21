#include "store/clsXMLrecordset.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::store {
namespace {

constexpr const char* kModule = "clsXMLrecordset";

std::int32_t saturate(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The record name of the built-in default of a document: the first element under its root.
std::string defaultRecordName(const std::string& documentName) {
  XmlDocPtr d = parseXml(clsXMLdom::LoadResourceXML(documentName));
  if (!d) return {};
  return nodeName(firstElementChild(xmlDocGetRootElement(d.get())));
}

}  // namespace

// The records chosen by one filter, with the expression and the document they came from. While
// it lives, the document keeps every node of it that it takes out (see LiveDocument).
struct clsXMLrecordset::Selection {
  Selection() = default;
  ~Selection() { clear(); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  void take(std::shared_ptr<LiveDocument> d, const std::string& expr, std::vector<xmlNode*> found, bool byIndex) {
    doc = std::move(d);
    expression.assign(expr);
    nodes = std::move(found);
    version = doc->version();
    indexed = byIndex;
    doc->hold(nodes);
  }
  // Lets go of the nodes and the document; the buffers stay for the next selection.
  void clear() {
    if (doc) doc->release(nodes);
    doc.reset();
    nodes.clear();
  }

  // Still exactly what its expression selects: the index chose it (each record was selected for
  // its own content alone) and the document has not changed since.
  bool current() const { return indexed && version == doc->version(); }

  std::shared_ptr<LiveDocument> doc;
  std::string expression;
  std::vector<xmlNode*> nodes;
  std::uint64_t version = 0;
  bool indexed = false;
};

clsXMLrecordset::clsXMLrecordset(clsXMLCol& store) : store_(store) {}

clsXMLrecordset::~clsXMLrecordset() {
  SetCurrent(nullptr);
  selection_.reset();
}

clsXMLdom* clsXMLrecordset::Named() const { return store_.GetXMLDoc(source_); }

void clsXMLrecordset::Source(const std::string& name) {
  source_ = name;
  InitRecordPath();
}

void clsXMLrecordset::InitRecordPath() {
  if (standalone_) {
    recordPath_ = source_;
    position_ = 0;
    return;
  }
  recordPath_.clear();
  clsXMLdom* d = Named();
  if (d == nullptr) return;
  // The root element and its first element child, whatever comments, processing instructions
  // or white space come before them.
  xmlNode* root = xmlDocGetRootElement(d->Document());
  if (root == nullptr) return;
  std::string record = nodeName(firstElementChild(root));
  // A list emptied of every record still filters by its record name.
  if (record.empty()) record = defaultRecordName(d->Name());
  recordPath_ = nodeName(root) + "/" + (record.empty() ? std::string("*") : record);
}

void clsXMLrecordset::SetCurrent(xmlNode* node) {
  if (detached_ && detached_.get() != node) detached_.reset();
  // The current record is held like a selected one: a record AddNew made current is in no
  // selection, and another recordset may take it out of the document while it is current.
  std::shared_ptr<LiveDocument> doc;
  if (node != nullptr && node != detached_.get() && selection_) doc = selection_->doc;
  if (doc) doc->hold(node);
  if (heldCurrent_ != nullptr) heldDoc_->release(heldCurrent_);
  heldCurrent_ = doc ? node : nullptr;
  heldDoc_ = std::move(doc);
  current_ = node;
}

xmlNode* clsXMLrecordset::At(std::int64_t position) const {
  if (!selection_ || position < 0 || position >= static_cast<std::int64_t>(selection_->nodes.size())) return nullptr;
  return selection_->nodes[static_cast<std::size_t>(position)];
}

void clsXMLrecordset::Select(std::shared_ptr<LiveDocument> doc, const std::string& expression,
                             std::vector<xmlNode*> nodes, bool indexed) {
  // The new selection holds its nodes before the old one lets go of anything.
  std::unique_ptr<Selection> fresh = spare_ ? std::move(spare_) : std::make_unique<Selection>();
  fresh->take(std::move(doc), expression, std::move(nodes), indexed);
  SetCurrent(nullptr);
  std::swap(selection_, fresh);
  if (fresh) {
    fresh->clear();
    spare_ = std::move(fresh);
  }
}

void clsXMLrecordset::Filter(const std::string& filter) {
  position_ = 0;
  SetCurrent(nullptr);
  const std::string* expression = &filter;
  if (text::startsWith(filter, recordPath_)) {
    expression = &filter;
  } else if (filter.empty()) {
    expression = &recordPath_;
  } else {
    expression_.assign(recordPath_);
    expression_ += '[';
    expression_ += filter;
    expression_ += ']';
    expression = &expression_;
  }
  if (!standalone_) Evaluate(*expression);
  SetCurrent(At(0));
}

void clsXMLrecordset::Evaluate(const std::string& expression) {
  clsXMLdom* d = Named();
  if (d == nullptr) {
    SetCurrent(nullptr);
    selection_.reset();
    return;
  }
  if (useIndex_) {
    if (auto indexed = d->Live()->select(expression)) {
      Select(d->Live(), expression, std::move(*indexed), true);
      return;
    }
  }
  auto found = selectNodes(d->Document(), expression);
  if (!found) reportError("Filter", kModule, "not a valid filter: " + expression);
  // A filter that is not valid XPath selects nothing rather than keeping an older selection.
  Select(d->Live(), expression, found ? std::move(*found) : std::vector<xmlNode*>(), false);
}

std::vector<const xmlNode*> clsXMLrecordset::Selected() const {
  if (!selection_) return {};
  return {selection_->nodes.begin(), selection_->nodes.end()};
}

std::string clsXMLrecordset::Filter() const { return selection_ ? selection_->expression : std::string(); }

std::int32_t clsXMLrecordset::RecordCount() {
  if (!selection_) Filter("");
  return selection_ ? saturate(static_cast<std::int64_t>(selection_->nodes.size())) : 0;
}

bool clsXMLrecordset::Bof() const { return !selection_ || selection_->nodes.empty(); }

void clsXMLrecordset::MoveFirst() {
  position_ = 0;
  SetCurrent(At(position_));
}

void clsXMLrecordset::MoveLast() {
  position_ = saturate(static_cast<std::int64_t>(selection_ ? selection_->nodes.size() : 0) - 1);
  SetCurrent(At(position_));
}

void clsXMLrecordset::MoveNext() {
  position_ = saturate(static_cast<std::int64_t>(position_) + 1);
  SetCurrent(At(position_));
}

void clsXMLrecordset::MovePrevious() {
  position_ = saturate(static_cast<std::int64_t>(position_) - 1);
  SetCurrent(At(position_));
}

std::string clsXMLrecordset::GetField(std::string_view field) const {
  if (current_ == nullptr) return {};
  return nodeText(firstElementChild(current_, std::string(field).c_str()));
}

void clsXMLrecordset::SetField(std::string_view field, const std::string& value) {
  changed_ = true;
  if (current_ == nullptr) return;
  xmlNode* child = firstElementChild(current_, std::string(field).c_str());
  if (child == nullptr) return;
  LiveDocument* owner = current_ == detached_.get() ? nullptr : (selection_ ? selection_->doc.get() : nullptr);
  setNodeText(child, value, owner);
}

void clsXMLrecordset::AddMissingField(std::string_view field) {
  if (current_ == nullptr || field.empty()) return;
  const std::string name(field);
  if (firstElementChild(current_, name.c_str()) != nullptr) return;
  xmlNode* added = xmlNewDocNode(current_->doc, nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
  if (added == nullptr) return;
  // Indented like the record's other fields: the white space before its last field comes first.
  xmlNode* last = current_->last;
  while (last != nullptr && last->type != XML_ELEMENT_NODE) last = last->prev;
  xmlNode* indent = last != nullptr && last->prev != nullptr && xmlIsBlankNode(last->prev) ? last->prev : nullptr;
  if (last == nullptr) {
    xmlAddChild(current_, added);
  } else {
    xmlNode* at = last;
    if (indent != nullptr) {
      xmlNode* copy = xmlDocCopyNode(indent, current_->doc, 1);
      if (copy != nullptr && xmlAddNextSibling(at, copy) != nullptr) at = copy;
      else if (copy != nullptr) xmlFreeNode(copy);
    }
    xmlAddNextSibling(at, added);
  }
  changed_ = true;
  // The record index learns of the new field.
  if (current_ != detached_.get() && selection_ && selection_->doc) selection_->doc->changed();
}

bool clsXMLrecordset::LoadTemplate() {
  XmlDocPtr t = parseXml(clsXMLdom::LoadResourceXML("_addnew_" + source_));
  if (!t) {
    reportError("AddNew", kModule, "no add-new template for " + source_);
    return false;
  }
  template_ = std::move(t);
  return true;
}

void clsXMLrecordset::AddNew(std::string_view field, const std::string& value) { AddNew({FieldText{field, value}}); }

void clsXMLrecordset::AddNew(std::span<const FieldText> fields) {
  if (fields.empty()) return;
  if (!template_ && !LoadTemplate()) return;
  // Never filtered: the records are those of the whole document.
  if (!selection_ && !standalone_) Filter("");
  // The shared document was replaced since the last filter (a reload, a rollback, a bulk removal):
  // the new record must go into the document in use, not into the one that was dropped.
  if (selection_ && !standalone_) {
    clsXMLdom* d = Named();
    if (d != nullptr && d->Live() != selection_->doc) {
      std::int32_t keep = position_;
      Evaluate(selection_->expression);
      position_ = keep;
    }
  }
  xmlNode* record = xmlDocGetRootElement(template_.get());
  if (record == nullptr) return;
  XmlNodePtr copy(xmlDocCopyNode(record, nullptr, 1));
  if (!copy) return;
  SetCurrent(nullptr);
  current_ = copy.get();
  detached_ = std::move(copy);

  // The other fields are filled in on the copy whether or not it is taken in, as SetField would
  // fill them on the current record.
  bool first = true;
  bool placed = false;
  for (const FieldText& f : fields) {
    xmlNode* child = firstElementChild(current_, std::string(f.field).c_str());
    if (first) {
      first = false;
      placed = child != nullptr;
    } else {
      changed_ = true;
    }
    if (child != nullptr) setNodeText(child, f.value, nullptr);
  }
  // Without the first field the copy stays current, in no document.
  if (!placed || !selection_) return;
  // Once the document takes the copy, the document owns it.
  if (selection_->doc->insertFirst(current_)) SetCurrent(detached_.release());
}

bool clsXMLrecordset::Delete() {
  if (!selection_) return true;
  std::string expression = selection_->expression;
  std::shared_ptr<LiveDocument> doc = selection_->doc;
  // A selection the index chose, with nothing changed since, is what filtering again would give
  // once the records taken out leave it: no need to select anew.
  const bool current = selection_->current() && !standalone_;
  if (current_ != nullptr && current_->type == XML_ELEMENT_NODE) doc->markDeleted(current_);
  // A standalone list's records sit under its own root, named as its selection says.
  const std::string path = standalone_ ? expression : recordPath_;
  std::optional<std::vector<xmlNode*>> marked;
  // A standalone list's own document answers from an index of its own just the same.
  if (useIndex_) marked = doc->markedDeleted(path);
  if (!marked) marked = selectNodes(doc->doc(), path + "[@deleted = 'Yes']");
  // The selection still holds the current record, so the records taken out stay valid until the
  // selection lets them go below.
  if (marked) doc->retireAll(*marked);
  if (current && marked && Named() != nullptr && Named()->Live() == doc) {
    SetCurrent(nullptr);
    auto& nodes = selection_->nodes;
    for (xmlNode* gone : *marked) {
      // The current record sits at the position; others marked deleted anywhere.
      auto at = position_ >= 0 && static_cast<std::size_t>(position_) < nodes.size() &&
                        nodes[static_cast<std::size_t>(position_)] == gone
                    ? nodes.begin() + position_
                    : std::find(nodes.begin(), nodes.end(), gone);
      if (at == nodes.end()) continue;
      nodes.erase(at);
      doc->release(gone);
    }
    selection_->version = doc->version();
    position_ = 0;
    SetCurrent(At(0));
    return true;
  }
  // A standalone selection is never evaluated again by Filter, so it must let go of what went.
  if (standalone_) Requery();
  Filter(expression);
  return true;
}

void clsXMLrecordset::Requery() {
  if (!standalone_ || !own_) return;
  std::string expression = selection_ ? selection_->expression : std::string();
  xmlNode* root = xmlDocGetRootElement(own_->doc());
  xmlNode* first = firstElementChild(root);
  std::vector<xmlNode*> records;
  for (xmlNode* n = first; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, first->name)) records.push_back(n);
  if (expression.empty() && first != nullptr) expression = nodeName(root) + "/" + nodeName(first);
  Select(own_, expression, std::move(records), false);
  position_ = 0;
  SetCurrent(At(0));
}

bool clsXMLrecordset::Contains(std::string_view text) const {
  // The current record answers first; a record that lacks the text does not end the search, so
  // a list walked to any record still finds an entry anywhere in its document.
  if (current_ != nullptr && nodeXml(current_).find(text) != std::string::npos) return true;
  if (Bof()) return false;
  return nodeXml(reinterpret_cast<const xmlNode*>(selection_->doc->doc())).find(text) != std::string::npos;
}

void clsXMLrecordset::Update() {
  if (!changed_) return;
  changed_ = false;
  if (standalone_) return;  // a standalone document is never saved
  if (clsXMLdom* d = Named()) d->Save();
}

std::string clsXMLrecordset::FilePath() const {
  const clsXMLdom* d = Named();
  return d ? d->FilePath() : std::string();
}

XmlDocPtr clsXMLrecordset::CopyWithoutSelection() const {
  const xmlDoc* source = nullptr;
  if (standalone_) source = own_ ? own_->doc() : nullptr;
  else if (const clsXMLdom* d = Named()) source = d->Document();
  XmlDocPtr copy = copyXml(source);
  if (!copy || !selection_) return copy;
  auto found = selectNodes(copy.get(), selection_->expression);
  if (found) {
    // Nobody else holds nodes of the fresh copy: what is taken out is freed at once.
    LiveDocument scratch(nullptr);
    scratch.retireAll(*found);
  }
  return copy;
}

void clsXMLrecordset::LoadDocument(const xmlDoc* doc) {
  if (clsXMLdom* d = Named(); d != nullptr && !standalone_) d->LoadDocument(doc);
  InitRecordPath();
}

void clsXMLrecordset::OpenXML(const std::string& xml) {
  if (template_) return;
  if (xml.empty()) {
    LoadTemplate();
    return;
  }
  XmlDocPtr parsed = parseXml(xml);
  if (!parsed) {
    reportError("OpenXML", kModule, "not well-formed XML");
    parsed.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  }
  own_ = std::make_shared<LiveDocument>(std::move(parsed));
  standalone_ = true;
  xmlNode* root = xmlDocGetRootElement(own_->doc());
  xmlNode* first = firstElementChild(root);
  std::vector<xmlNode*> records;
  for (xmlNode* n = first; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, first->name)) records.push_back(n);
  Select(own_, nodeName(root) + "/" + nodeName(first), std::move(records), false);
  position_ = 0;
  if (first != nullptr) {
    template_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* copy = xmlDocCopyNode(first, template_.get(), 1);
    if (copy != nullptr) xmlDocSetRootElement(template_.get(), copy);
  }
}

}  // namespace vornex::store
