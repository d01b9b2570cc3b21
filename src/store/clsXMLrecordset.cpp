#include "store/clsXMLrecordset.h"

#include <limits>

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
  XmlDocPtr d = ParseXml(clsXMLdom::LoadResourceXML(documentName));
  if (!d) return {};
  return NodeName(FirstElementChild(xmlDocGetRootElement(d.get())));
}

}  // namespace

// The records chosen by one filter, with the expression and the document they came from. While
// it lives, the document keeps every node of it that it takes out (see LiveDocument).
struct clsXMLrecordset::Selection {
  Selection(std::shared_ptr<LiveDocument> d, std::string expr, std::vector<xmlNode*> found)
      : doc(std::move(d)), expression(std::move(expr)), nodes(std::move(found)) {
    doc->hold(&nodes);
  }
  ~Selection() { doc->release(&nodes); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  std::shared_ptr<LiveDocument> doc;
  std::string expression;
  const std::vector<xmlNode*> nodes;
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
  std::string record = NodeName(FirstElementChild(root));
  // A list emptied of every record still filters by its record name.
  if (record.empty()) record = defaultRecordName(d->Name());
  recordPath_ = NodeName(root) + "/" + (record.empty() ? std::string("*") : record);
}

void clsXMLrecordset::SetCurrent(xmlNode* node) {
  if (detached_ != nullptr && detached_ != node) {
    xmlFreeNode(detached_);
    detached_ = nullptr;
  }
  current_ = node;
}

xmlNode* clsXMLrecordset::At(std::int64_t position) const {
  if (!selection_ || position < 0 || position >= static_cast<std::int64_t>(selection_->nodes.size())) return nullptr;
  return selection_->nodes[static_cast<std::size_t>(position)];
}

void clsXMLrecordset::Select(std::shared_ptr<LiveDocument> doc, std::string expression, std::vector<xmlNode*> nodes) {
  // The new selection holds its nodes before the old one lets go of anything.
  auto fresh = std::make_unique<Selection>(std::move(doc), std::move(expression), std::move(nodes));
  SetCurrent(nullptr);
  selection_ = std::move(fresh);
}

void clsXMLrecordset::Filter(const std::string& filter) {
  position_ = 0;
  SetCurrent(nullptr);
  std::string expression;
  if (text::startsWith(filter, recordPath_)) expression = filter;
  else if (filter.empty()) expression = recordPath_;
  else expression = recordPath_ + "[" + filter + "]";
  if (!standalone_) Evaluate(expression);
  SetCurrent(At(0));
}

void clsXMLrecordset::Evaluate(const std::string& expression) {
  clsXMLdom* d = Named();
  if (d == nullptr) {
    SetCurrent(nullptr);
    selection_.reset();
    return;
  }
  auto found = SelectNodes(d->Document(), expression);
  if (!found) reportError("Filter", kModule, "not a valid filter: " + expression);
  // A filter that is not valid XPath selects nothing rather than keeping an older selection.
  Select(d->Live(), expression, found ? std::move(*found) : std::vector<xmlNode*>());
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
  return NodeText(FirstElementChild(current_, std::string(field).c_str()));
}

void clsXMLrecordset::SetField(std::string_view field, const std::string& value) {
  changed_ = true;
  if (current_ == nullptr) return;
  xmlNode* child = FirstElementChild(current_, std::string(field).c_str());
  if (child == nullptr) return;
  LiveDocument* owner = current_ == detached_ ? nullptr : (selection_ ? selection_->doc.get() : nullptr);
  SetNodeText(child, value, owner);
}

bool clsXMLrecordset::LoadTemplate() {
  XmlDocPtr t = ParseXml(clsXMLdom::LoadResourceXML("_addnew_" + source_));
  if (!t) {
    reportError("AddNew", kModule, "no add-new template for " + source_);
    return false;
  }
  template_ = std::move(t);
  return true;
}

void clsXMLrecordset::AddNew(std::string_view field, const std::string& value) {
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
  xmlNode* copy = xmlDocCopyNode(record, nullptr, 1);
  if (copy == nullptr) return;
  SetCurrent(nullptr);
  detached_ = copy;
  current_ = copy;

  xmlNode* target = FirstElementChild(copy, std::string(field).c_str());
  if (target == nullptr) return;  // the copy stays current, in no document
  SetNodeText(target, value, nullptr);

  if (!selection_) return;
  xmlNode* root = xmlDocGetRootElement(selection_->doc->doc());
  if (root == nullptr) return;
  xmlNode* placed = root->children != nullptr ? xmlAddPrevSibling(root->children, copy) : xmlAddChild(root, copy);
  if (placed != nullptr) detached_ = nullptr;
}

bool clsXMLrecordset::Delete() {
  if (!selection_) return true;
  std::string expression = selection_->expression;
  std::shared_ptr<LiveDocument> doc = selection_->doc;
  if (current_ != nullptr && current_->type == XML_ELEMENT_NODE)
    xmlSetProp(current_, reinterpret_cast<const xmlChar*>("deleted"), reinterpret_cast<const xmlChar*>("Yes"));
  // A standalone list's records sit under its own root, named as its selection says.
  auto marked = SelectNodes(doc->doc(), (standalone_ ? expression : recordPath_) + "[@deleted = 'Yes']");
  // The selection still holds the current record, so the records taken out stay valid until Filter
  // below replaces it.
  if (marked) doc->retireAll(*marked);
  // A standalone selection is never evaluated again by Filter, so it must let go of what went.
  if (standalone_) Requery();
  Filter(expression);
  return true;
}

void clsXMLrecordset::Requery() {
  if (!standalone_ || !own_) return;
  std::string expression = selection_ ? selection_->expression : std::string();
  xmlNode* root = xmlDocGetRootElement(own_->doc());
  xmlNode* first = FirstElementChild(root);
  std::vector<xmlNode*> records;
  for (xmlNode* n = first; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, first->name)) records.push_back(n);
  if (expression.empty() && first != nullptr) expression = NodeName(root) + "/" + NodeName(first);
  Select(own_, std::move(expression), std::move(records));
  position_ = 0;
  SetCurrent(At(0));
}

bool clsXMLrecordset::Contains(std::string_view text) const {
  // The current record answers first; a record that lacks the text does not end the search, so
  // a list walked to any record still finds an entry anywhere in its document.
  if (current_ != nullptr && NodeXml(current_).find(text) != std::string::npos) return true;
  if (Bof()) return false;
  return NodeXml(reinterpret_cast<const xmlNode*>(selection_->doc->doc())).find(text) != std::string::npos;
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
  XmlDocPtr copy = CopyXml(source);
  if (!copy || !selection_) return copy;
  auto found = SelectNodes(copy.get(), selection_->expression);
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
  XmlDocPtr parsed = ParseXml(xml);
  if (!parsed) {
    reportError("OpenXML", kModule, "not well-formed XML");
    parsed.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  }
  own_ = std::make_shared<LiveDocument>(std::move(parsed));
  standalone_ = true;
  xmlNode* root = xmlDocGetRootElement(own_->doc());
  xmlNode* first = FirstElementChild(root);
  std::vector<xmlNode*> records;
  for (xmlNode* n = first; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, first->name)) records.push_back(n);
  Select(own_, NodeName(root) + "/" + NodeName(first), std::move(records));
  position_ = 0;
  if (first != nullptr) {
    template_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* copy = xmlDocCopyNode(first, template_.get(), 1);
    if (copy != nullptr) xmlDocSetRootElement(template_.get(), copy);
  }
}

}  // namespace vornex::store
