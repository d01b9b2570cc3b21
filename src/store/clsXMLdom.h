#pragma once
// One named rule or settings document: finds its file, loads it (or creates it from the built-in
// default), brings a file of an older layout up to date, gives keyed access to single settings,
// and saves. All recordsets over one name share the one document held here.
#include <memory>
#include <string>
#include <string_view>

#include "store/LiveDocument.h"
#include "store/StoreContext.h"
#include "store/XmlDoc.h"

namespace vornex::store {

// The user part of a document's file name: the user name itself when it holds no "/", "\" or
// "~"; otherwise with "/" and "\" made "_" and a digest of the whole name after a "~", so that
// "a/b" and "a_b" never share a file. A name too long for a file name is shortened to its start
// and the digest.
std::string safeUserPart(const std::string& user);

class clsXMLdom {
 public:
  explicit clsXMLdom(const StoreContext& context);

  // Sets the name, computes the file path, loads, and turns a stored "dateaccessed" file stamp
  // of `options` into "datecreated".
  void Open(const std::string& name, bool useDefaults);
  // The file (brought up to date with the defaults) or, when asked, missing, empty or unparsable,
  // the built-in default, which is then written to the file at once. A file that could not be
  // used is first moved aside (see KeptAside).
  void Load(bool useDefaults);

  // Text of the first element named tag anywhere in the document; empty when there is none.
  std::string value(std::string_view tag) const;
  // Sets that element's text; nothing happens when there is none.
  void value(std::string_view tag, const std::string& text);

  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }
  const std::string& FilePath() const { return filePath_; }
  // The loaded document. Valid until the content is next replaced (Load, Rollback, LoadDocument).
  // Read it freely; change it only through Live(), which keeps the record index current (or
  // announce a direct edit with Live()->changed()).
  xmlDoc* Document() const { return live_->doc(); }
  // The document with its node bookkeeping, shared with the recordsets' selections.
  const std::shared_ptr<LiveDocument>& Live() const { return live_; }

  // Built-in resources: "xml" + name (default documents, "_addnew_" templates) and "xsl" + name
  // (the sort sheets), found without regard to case. Empty when there is none.
  static std::string LoadResourceXML(std::string_view name);
  static std::string LoadResourceXSL(std::string_view name);

  void Snapshot();
  void Rollback();
  bool HasSnapshot() const { return snapshot_ != nullptr; }
  // Writes the whole document to path (FilePath when empty), atomically; drops any snapshot.
  // False when it could not be written (the document stays in use). A document without a root is
  // never written. When Load could not move an unusable file aside, saving to FilePath first
  // tries again, and writes nothing while the file still can't be moved.
  bool Save(const std::string& path = {});
  // The content becomes a copy of doc.
  void LoadDocument(const xmlDoc* doc);

  // Where the last Load (or a later Save) moved a file it could not use; empty when it moved none.
  const std::string& KeptAside() const { return keptAside_; }
  // Why the last Load could not use the file ("not well-formed XML", "declares entities", ...);
  // empty when it used it or there was none.
  const std::string& WhyNotUsed() const { return whyNotUsed_; }
  // The file at FilePath could not be used and is still waiting to be moved aside.
  bool FileAwaitsKeepingAside() const { return !stillToKeepAside_.empty(); }

  // Where the document of that name lives for the context's user and platform class.
  std::string ComputeFilePath(const std::string& name) const;

 private:
  void MergeDefaults();
  void LoadDefaults(bool writeFile);
  bool KeepAside(const std::string& reason);

  const StoreContext& context_;
  std::string name_;
  std::string filePath_;
  std::shared_ptr<LiveDocument> live_;
  XmlDocPtr snapshot_;
  std::string keptAside_;
  std::string whyNotUsed_;
  // The reason ("empty", "unreadable", "toolarge") for a file that could not be moved aside yet.
  std::string stillToKeepAside_;
};

}  // namespace vornex::store
