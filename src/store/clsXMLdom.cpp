#include "store/clsXMLdom.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// The longest a file name may be on the file systems we write to (NAME_MAX).
constexpr std::size_t kMaxFileNameBytes = 255;
// What the store adds around the user part of a document's file name at most: "_" + the longest
// document name + ".xml" (20), and then either the writer's temporary name ("." before,
// ".vornex-tmp-XXXXXX" after: 19) or a kept-aside suffix (".unreadable.9999": 16).
constexpr std::size_t kFileNameOverhead = 20 + 19;
constexpr std::size_t kMaxUserPartBytes = kMaxFileNameBytes - kFileNameOverhead;

// FNV-1a: a stable digest, so a shortened name stays the same from run to run.
std::uint64_t digest(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::string safeUserPart(const std::string& user) {
  std::string u = user.empty() ? std::string("anyuser") : user;
  // The user part of a file name never names another folder; a name that had to change carries
  // the digest, which an unchanged name (holding no "~") never does.
  const bool changed = u.find_first_of("/\\~") != std::string::npos;
  std::replace(u.begin(), u.end(), '/', '_');
  std::replace(u.begin(), u.end(), '\\', '_');
  if (u.size() <= kMaxUserPartBytes && !changed) return u;
  // Too long for a file name: the start of the name, never cut inside a character, and a digest
  // of the whole name, so that two long names that begin alike still name different files.
  char tail[18];
  std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(digest(user)));
  std::size_t keep = std::min(u.size(), kMaxUserPartBytes - (sizeof tail - 1));
  while (keep > 0 && (static_cast<unsigned char>(u[keep]) & 0xC0) == 0x80) --keep;
  return u.substr(0, keep) + tail;
}

namespace {

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool isBlankText(const xmlNode* n) {
  if (n == nullptr || n->type != XML_TEXT_NODE) return false;
  return isBlank(nodeText(n));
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
    std::string shared =
        joinPath(AppData_Get(context_.folders, context_.files, context_.platformClass, true), name + ".xml");
    if (context_.files.exists(shared)) return shared;
  }
  std::string folder = AppData_Get(context_.folders, context_.files, context_.platformClass, false);
  // A folder that could not be used (it belongs to someone else): no file, the documents live in
  // memory for the run.
  if (folder.empty()) return {};
  return joinPath(folder, safeUserPart(context_.userName) + "_" + name + ".xml");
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
  whyNotUsed_.clear();
  stillToKeepAside_.clear();
  // What an interrupted save left beside the file is litter, never the user's.
  if (!filePath_.empty()) context_.files.sweepTemporaries(filePath_);
  if (!useDefaults && !filePath_.empty() && context_.files.exists(filePath_)) {
    const char* reason = "unreadable";
    std::optional<std::uint64_t> size = context_.files.fileSize(filePath_);
    std::optional<std::string> text;
    if (!context_.files.ownedByUser(filePath_)) {
      // Put there by someone else (while the folder was open to others): never read as the user's.
      whyNotUsed_ = "belongs to another user";
    } else if (size && *size > kMaxDocumentBytes) {
      reason = "toolarge";
      whyNotUsed_ = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
    } else {
      text = context_.files.readFile(filePath_, kMaxDocumentBytes);
      if (!text) {
        // It may have grown past the limit since it was measured.
        size = context_.files.fileSize(filePath_);
        bool tooLarge = size && *size > kMaxDocumentBytes;
        reason = tooLarge ? "toolarge" : "unreadable";
        whyNotUsed_ = tooLarge ? "larger than " + std::to_string(kMaxDocumentBytes) + " bytes" : "can't be read";
      }
    }
    XmlDocPtr doc = text ? parseXml(*text, &whyNotUsed_) : nullptr;
    if (doc && hasAnyText(reinterpret_cast<xmlNode*>(doc.get()))) {
      live_ = std::make_shared<LiveDocument>(std::move(doc));
      MergeDefaults();
      return;
    }
    // The defaults take its place, but the file itself is kept where the user can find it.
    if (text && (doc || isBlank(*text))) {
      reason = "empty";
      whyNotUsed_ = "holds no text";
    }
    if (!KeepAside(reason)) {
      // Until it can be moved, the user's file is never written over (see Save).
      reportError("Load", kModule,
                  "cannot move " + filePath_ + " aside (" + whyNotUsed_ + "); using the defaults without writing them");
      stillToKeepAside_ = reason;
      LoadDefaults(false);
      return;
    }
    reportError("Load", kModule,
                filePath_ + " " + whyNotUsed_ + "; kept as " + keptAside_ + ", the defaults take its place");
  }
  LoadDefaults(true);
}

void clsXMLdom::LoadDefaults(bool writeFile) {
  XmlDocPtr doc = parseXml(LoadResourceXML(name_));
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
  XmlDocPtr defaults = parseXml(LoadResourceXML(name_));
  xmlDoc* doc = live_->doc();
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!defaults || root == nullptr) return;

  // Older ad-control files spelled the time field add_Time or Add_Time.
  if (name_ == "adcontrol" && (findFirstElement(doc, "add_Time") || findFirstElement(doc, "Add_Time"))) {
    for (xmlNode* rec = root->children; rec != nullptr; rec = rec->next) {
      if (rec->type != XML_ELEMENT_NODE || rec->children == nullptr) continue;
      xmlNode* old = firstElementChild(rec, "add_Time");
      if (old == nullptr) old = firstElementChild(rec, "Add_Time");
      if (old == nullptr) continue;
      xmlNode* fresh = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("add_time"), nullptr);
      if (fresh == nullptr) continue;
      live_->setText(fresh, nodeText(old));
      xmlReplaceNode(old, fresh);
      live_->retire(old);
    }
  }

  xmlNode* defRoot = xmlDocGetRootElement(defaults.get());
  if (defRoot == nullptr) return;
  for (xmlNode* s = defRoot->children; s != nullptr; s = s->next) {
    if (s->type != XML_ELEMENT_NODE) continue;
    const std::string sName = nodeName(s);
    if (findFirstElement(doc, sName) == nullptr) {
      appendFromDefault(root, s);
      continue;
    }
    if (childNodeCount(s) <= 1) continue;
    xmlNode* target = firstElementChild(root, sName.c_str());
    for (xmlNode* f = s->children; f != nullptr; f = f->next) {
      if (f->type != XML_ELEMENT_NODE || findFirstElement(doc, nodeName(f)) != nullptr) continue;
      if (target != nullptr) appendFromDefault(target, f);
    }
  }
}

std::string clsXMLdom::value(std::string_view tag) const { return nodeText(findFirstElement(live_->doc(), tag)); }

void clsXMLdom::value(std::string_view tag, const std::string& text) {
  xmlNode* n = findFirstElement(live_->doc(), tag);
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
  if (!snapshot_) snapshot_ = copyXml(live_->doc());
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
  // The user's rules and settings (the password guard's among them) are no one else's to read.
  if (!context_.files.writeFileAtomically(target, xmlText(live_->doc()), true)) {
    reportError("Save", kModule, "cannot write " + target);
    return false;
  }
  return true;
}

void clsXMLdom::LoadDocument(const xmlDoc* doc) {
  XmlDocPtr copy = copyXml(doc);
  live_ = copy ? std::make_shared<LiveDocument>(std::move(copy)) : emptyDocument();
}

}  // namespace vornex::store
