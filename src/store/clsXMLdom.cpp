#include "store/clsXMLdom.h"

#include <algorithm>
#include <iterator>

#include "common/ErrorLog.h"
#include "common/Resources.h"
#include "common/Text.h"
#include "store/AppData.h"

namespace vornex::store {
namespace {

constexpr const char* kModule = "clsXMLdom";

std::shared_ptr<LiveDocument> emptyDocument() {
  return std::make_shared<LiveDocument>(XmlDocPtr(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))));
}

bool isPersistent(const std::string& name) {
  return std::any_of(std::begin(kDocumentNames), std::end(kDocumentNames), [&](const char* n) { return name == n; });
}

// The user part of a file name never names another folder.
std::string safeUserPart(const std::string& user) {
  std::string u = user.empty() ? std::string("anyuser") : user;
  std::replace(u.begin(), u.end(), '/', '_');
  std::replace(u.begin(), u.end(), '\\', '_');
  return u;
}

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool isBlankText(const xmlNode* n) {
  if (n == nullptr || n->type != XML_TEXT_NODE) return false;
  return isBlank(NodeText(n));
}

// Appends a copy of a default element to parent. Where the file is indented, the copy goes before
// the parent's closing white space with the indentation it has in the default, so the file stays
// readable; a file without white space stays without.
void appendFromDefault(xmlNode* parent, const xmlNode* fromDefault) {
  xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(fromDefault), parent->doc, 1);
  if (copy == nullptr) return;
  xmlNode* closing = isBlankText(parent->last) ? parent->last : nullptr;
  if (closing == nullptr) {
    if (xmlAddChild(parent, copy) == nullptr) xmlFreeNode(copy);
    return;
  }
  if (xmlAddPrevSibling(closing, copy) == nullptr) {
    xmlFreeNode(copy);
    return;
  }
  if (isBlankText(fromDefault->prev)) {
    xmlNode* indent = xmlDocCopyNode(fromDefault->prev, parent->doc, 1);
    if (indent != nullptr && xmlAddPrevSibling(copy, indent) == nullptr) xmlFreeNode(indent);
  }
}

std::size_t childNodeCount(const xmlNode* n) {
  std::size_t c = 0;
  for (const xmlNode* k = n->children; k != nullptr; k = k->next) ++c;
  return c;
}

}  // namespace

clsXMLdom::clsXMLdom(const StoreContext& context) : context_(context), live_(emptyDocument()) {}

std::string clsXMLdom::ComputeFilePath(const std::string& name) const {
  if (!isPersistent(name)) {
    std::string shared = JoinPath(AppData_Get(context_.folders, context_.files, context_.platformClass, true), name + ".xml");
    if (context_.files.exists(shared)) return shared;
  }
  std::string folder = AppData_Get(context_.folders, context_.files, context_.platformClass, false);
  return JoinPath(folder, safeUserPart(context_.userName) + "_" + name + ".xml");
}

void clsXMLdom::Open(const std::string& name, bool useDefaults) {
  name_ = name;
  filePath_ = ComputeFilePath(name);
  Load(useDefaults);
  // The stored default stamp never stays "dateaccessed"; the change reaches the file with the next save.
  if (name_ == "options" && value("tempfiles_stamp") == "dateaccessed") value("tempfiles_stamp", "datecreated");
}

void clsXMLdom::Load(bool useDefaults) {
  live_ = emptyDocument();
  snapshot_.reset();
  keptAside_.clear();
  stillToKeepAside_.clear();
  if (!useDefaults && !filePath_.empty() && context_.files.exists(filePath_)) {
    std::optional<std::string> text = context_.files.readFile(filePath_);
    XmlDocPtr doc = text ? ParseXml(*text) : nullptr;
    if (doc && !NodeText(reinterpret_cast<xmlNode*>(doc.get())).empty()) {
      live_ = std::make_shared<LiveDocument>(std::move(doc));
      MergeDefaults();
      return;
    }
    // The defaults take its place, but the file itself is kept where the user can find it.
    bool blank = text && (doc || isBlank(*text));
    const char* reason = blank ? "empty" : "unreadable";
    if (!KeepAside(reason)) {
      // Until it can be moved, the user's file is never written over (see Save).
      reportError("Load", kModule, "cannot move " + filePath_ + " aside; using the defaults without writing them");
      stillToKeepAside_ = reason;
      LoadDefaults(false);
      return;
    }
  }
  LoadDefaults(true);
}

void clsXMLdom::LoadDefaults(bool writeFile) {
  XmlDocPtr doc = ParseXml(LoadResourceXML(name_));
  if (!doc) {
    reportError("Load", kModule, "no built-in default for " + name_);
    return;
  }
  live_ = std::make_shared<LiveDocument>(std::move(doc));
  if (writeFile) Save();
}

bool clsXMLdom::KeepAside(const std::string& reason) {
  std::string target = filePath_ + "." + reason;
  for (int n = 2; context_.files.exists(target); ++n) {
    if (n > 9999) return false;
    target = filePath_ + "." + reason + "." + std::to_string(n);
  }
  if (!context_.files.moveFile(filePath_, target)) return false;
  keptAside_ = target;
  return true;
}

void clsXMLdom::MergeDefaults() {
  XmlDocPtr defaults = ParseXml(LoadResourceXML(name_));
  xmlDoc* doc = live_->doc();
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!defaults || root == nullptr) return;

  // Older ad-control files spelled the time field add_Time or Add_Time.
  if (name_ == "adcontrol" && (FindFirstElement(doc, "add_Time") || FindFirstElement(doc, "Add_Time"))) {
    for (xmlNode* rec = root->children; rec != nullptr; rec = rec->next) {
      if (rec->type != XML_ELEMENT_NODE || rec->children == nullptr) continue;
      xmlNode* old = FirstElementChild(rec, "add_Time");
      if (old == nullptr) old = FirstElementChild(rec, "Add_Time");
      if (old == nullptr) continue;
      xmlNode* fresh = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("add_time"), nullptr);
      if (fresh == nullptr) continue;
      live_->setText(fresh, NodeText(old));
      xmlReplaceNode(old, fresh);
      live_->retire(old);
    }
  }

  xmlNode* defRoot = xmlDocGetRootElement(defaults.get());
  if (defRoot == nullptr) return;
  for (xmlNode* s = defRoot->children; s != nullptr; s = s->next) {
    if (s->type != XML_ELEMENT_NODE) continue;
    const std::string sName = NodeName(s);
    if (FindFirstElement(doc, sName) == nullptr) {
      appendFromDefault(root, s);
      continue;
    }
    if (childNodeCount(s) <= 1) continue;
    xmlNode* target = FirstElementChild(root, sName.c_str());
    for (xmlNode* f = s->children; f != nullptr; f = f->next) {
      if (f->type != XML_ELEMENT_NODE || FindFirstElement(doc, NodeName(f)) != nullptr) continue;
      if (target != nullptr) appendFromDefault(target, f);
    }
  }
}

std::string clsXMLdom::value(std::string_view tag) const { return NodeText(FindFirstElement(live_->doc(), tag)); }

void clsXMLdom::value(std::string_view tag, const std::string& text) {
  xmlNode* n = FindFirstElement(live_->doc(), tag);
  if (n != nullptr) live_->setText(n, text);
}

std::string clsXMLdom::LoadResourceXML(std::string_view name) {
  auto r = resources::find("xml/" + text::toLower(name) + ".xml");
  return r ? std::string(*r) : std::string();
}

std::string clsXMLdom::LoadResourceXSL(std::string_view name) {
  auto r = resources::find("xsl/" + text::toLower(name) + ".xsl");
  return r ? std::string(*r) : std::string();
}

void clsXMLdom::Snapshot() {
  if (!snapshot_) snapshot_ = CopyXml(live_->doc());
}

void clsXMLdom::Rollback() {
  if (!snapshot_) return;
  live_ = std::make_shared<LiveDocument>(std::move(snapshot_));
  snapshot_.reset();
}

bool clsXMLdom::Save(const std::string& path) {
  snapshot_.reset();
  const std::string& target = path.empty() ? filePath_ : path;
  if (target.empty()) return false;
  // A document without a root (nothing loaded, no default) would write a file that holds nothing.
  if (xmlDocGetRootElement(live_->doc()) == nullptr) {
    reportError("Save", kModule, "nothing to write for " + name_);
    return false;
  }
  // The file this document's defaults replaced in memory could not be moved aside when it was
  // loaded: it is moved now, or it is left as it is and nothing is written.
  if (!stillToKeepAside_.empty() && target == filePath_) {
    if (context_.files.exists(filePath_) && !KeepAside(stillToKeepAside_)) {
      reportError("Save", kModule, "cannot move " + filePath_ + " aside; not writing over it");
      return false;
    }
    stillToKeepAside_.clear();
  }
  if (!context_.files.writeFileAtomically(target, XmlText(live_->doc()), false)) {
    reportError("Save", kModule, "cannot write " + target);
    return false;
  }
  return true;
}

void clsXMLdom::LoadDocument(const xmlDoc* doc) {
  XmlDocPtr copy = CopyXml(doc);
  live_ = copy ? std::make_shared<LiveDocument>(std::move(copy)) : emptyDocument();
}

}  // namespace vornex::store
