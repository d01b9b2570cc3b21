// The record store's vocabulary: open the rule and settings documents as start-up does, show a
// document's text in memory and on disk, read and set settings, and drive named recordsets
// through every operation, printing each result.
#include <map>
#include <memory>
#include <string>

#include "common/Text.h"
#include "scenario/Format.h"
#include "scenario/Runner.h"
#include "scenario/StoreState.h"
#include "store/AppData.h"
#include "store/SortSheets.h"
#include "store/XPathQuote.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::scenario {
namespace {

using sim::Transcript;

std::string shown(Runner& r, const std::string& path) { return shownPath(r, path); }

// Every open is reported. A non-empty KeptAside means the file could not be used, so the reason
// and the place the file is kept are printed too.
void reportOpened(Runner& r, const store::clsXMLdom& d) {
  r.say("store", "opened " + d.Name() + " from " + shown(r, d.FilePath()));
  if (!d.KeptAside().empty())
    r.say("store", "the file of " + d.Name() + " could not be used (" + d.WhyNotUsed() + "); it is kept as " +
                       shown(r, d.KeptAside()));
}

StoreState& stores(Runner& r) { return r.ext<StoreState>(); }

// The store forms; words[0] is "store", words[1] the verb, and arguments start at words[2].
std::vector<Form> storeForms() {
  return {
      {"open [defaults]",
       [](Runner& r, const Statement& s) {
         // A third word is allowed only as "defaults"; anything else is a usage error. A fresh
         // collection is taken, and every name in kDocumentNames is opened and reported in that
         // order.
         bool defaults = s.words.size() == 3;
         if (defaults && s.words[2] != "defaults") throw UsageError();
         auto& col = stores(r).fresh();
         r.say("store", "opening the documents for " + Transcript::quote(col.Context().userName) +
                            " on platform class " + std::to_string(col.Context().platformClass) +
                            (defaults ? ", from the defaults" : ""));
         for (const char* name : store::kDocumentNames) reportOpened(r, col.Open(name, defaults));
       }},
      {"reopen NAME [defaults]",
       [](Runner& r, const Statement& s) {
         // Defaults are used only when a fourth word is "defaults"; the document is reopened in
         // the collection already open.
         bool defaults = s.words.size() == 4 && s.words[3] == "defaults";
         reportOpened(r, stores(r).opened().Open(s.words[2], defaults));
       }},
      {"user NAME",
       [](Runner& r, const Statement& s) {
         stores(r).opened().SetUserName(s.words[2]);
         r.say("store", "file names now use " + Transcript::quote(s.words[2]));
       }},
      {"appdata [allusers]",
       [](Runner& r, const Statement& s) {
         // The folder comes from AppData_Get over the simulated folders and files and the
         // desktop's platform class; allusers picks the all-users folder.
         bool all = s.words.size() == 3 && s.words[2] == "allusers";
         auto& desk = r.desk();
         r.say("store", std::string(all ? "all-users" : "per-user") + " application data folder " +
                            shown(r, store::AppData_Get(desk.folders(), desk.files(), desk.platformClass, all)));
       }},
      {"text NAME",
       [](Runner& r, const Statement& s) {
         // The byte count is the size of the serialized text in memory, not of the file; "file
         // NAME" shows the file.
         std::string t = store::xmlText(stores(r).doc(s.words[2]).Document());
         r.say("store", s.words[2] + " in memory (" + std::to_string(t.size()) + " bytes):");
         sayLines(r, t);
       }},
      {"file NAME",
       [](Runner& r, const Statement& s) {
         // The document's FilePath is read from the simulated files; an unreadable file prints one
         // line and nothing else.
         const std::string& path = stores(r).doc(s.words[2]).FilePath();
         auto content = r.desk().files().readFile(path);
         if (!content) {
           r.say("store", s.words[2] + " file " + shown(r, path) + " cannot be read");
           return;
         }
         r.say("store", s.words[2] + " file " + shown(r, path) + " (" + std::to_string(content->size()) + " bytes):");
         sayLines(r, *content);
       }},
      {"compare NAME",
       [](Runner& r, const Statement& s) {
         // A byte-for-byte comparison with LoadResourceXML of the same name, so any difference in
         // spacing also counts as differing; an unreadable file gets a verdict of its own.
         auto content = r.desk().files().readFile(stores(r).doc(s.words[2]).FilePath());
         std::string verdict = !content ? "cannot be read"
                               : *content == store::clsXMLdom::LoadResourceXML(s.words[2])
                                   ? "equals the built-in default"
                                   : "differs from the built-in default";
         r.say("store", "the file of " + s.words[2] + " " + verdict);
       }},
      {"get NAME TAG",
       [](Runner& r, const Statement& s) {
         r.say("store",
               s.words[2] + " " + s.words[3] + " = " + Transcript::quote(stores(r).doc(s.words[2]).value(s.words[3])));
       }},
      {"set NAME TAG VALUE",
       [](Runner& r, const Statement& s) {
         // Writes only to a tag the document already has, checked with findFirstElement. A missing
         // tag prints a line and changes nothing, whereas program set writes without checking.
         auto& d = stores(r).doc(s.words[2]);
         if (!store::findFirstElement(d.Document(), s.words[3])) {
           r.say("store", s.words[2] + " has no " + s.words[3] + "; nothing set");
           return;
         }
         d.value(s.words[3], s.words[4]);
         r.say("store", s.words[2] + " " + s.words[3] + " set to " + Transcript::quote(d.value(s.words[3])));
       }},
      {"save NAME [PATH]",
       [](Runner& r, const Statement& s) {
         // PATH is resolved inside the sandbox; without it an empty string is passed, and Save
         // decides what that means.
         std::string path = s.words.size() == 4 ? r.desk().sandbox().resolve(s.words[3]) : std::string();
         bool ok = stores(r).doc(s.words[2]).Save(path);
         r.say("store", (ok ? "saved " : "could not save ") + s.words[2]);
       }},
      {"save-all",
       [](Runner& r, const Statement&) {
         bool ok = stores(r).opened().SaveAll();
         r.say("store", ok ? "saved every document" : "could not save every document");
       }},
      {"snapshot NAME",
       [](Runner& r, const Statement& s) {
         stores(r).doc(s.words[2]).Snapshot();
         r.say("store", s.words[2] + " snapshot held");
       }},
      {"rollback NAME",
       [](Runner& r, const Statement& s) {
         auto& d = stores(r).doc(s.words[2]);
         // Read before Rollback, so the message reflects whether a snapshot existed when the
         // rollback started.
         bool had = d.HasSnapshot();
         d.Rollback();
         r.say("store",
               s.words[2] + (had ? " rolled back to its snapshot" : " holds no snapshot; nothing rolled back"));
       }},
      {"sort NAME SHEET ORDER FIELD",
       [](Runner& r, const Statement& s) {
         // Words 3 to 5 are sheet, order and field. A null result prints one line. Otherwise the
         // whole sorted text is printed, then the field's text from each record element under the
         // root, in sorted order, so the order can be checked at a glance.
         auto sorted = store::applySortSheet(stores(r).doc(s.words[2]).Document(), s.words[3], s.words[4], s.words[5]);
         if (!sorted) {
           r.say("store", "could not sort " + s.words[2] + " with " + s.words[3]);
           return;
         }
         r.say("store", s.words[2] + " sorted by " + s.words[3] + " " + s.words[4] + " " + s.words[5] + ":");
         sayLines(r, store::xmlText(sorted.get()));
         std::vector<std::string> keys;
         xmlNode* root = xmlDocGetRootElement(sorted.get());
         // Only element children count as records; text nodes between them are skipped.
         for (xmlNode* rec = root ? root->children : nullptr; rec != nullptr; rec = rec->next)
           if (rec->type == XML_ELEMENT_NODE)
             keys.push_back(Transcript::quote(store::nodeText(store::firstElementChild(rec, s.words[5].c_str()))));
         r.say("store", "order of " + s.words[5] + ": " + text::join(keys, ", "));
       }},
      {"quote TEXT",
       [](Runner& r, const Statement& s) { r.say("store", "literal " + store::xpathLiteral(s.words[2])); }},
  };
}

// --- recordset NAME VERB ... -------------------------------------------------------------------

std::string who(const Statement& s) { return "recordset " + s.words[1]; }

// The current position, with ", EOF" added when Eof is true.
std::string position(store::clsXMLrecordset& rs) {
  return "position " + std::to_string(rs.Position()) + (rs.Eof() ? ", EOF" : "");
}

std::string selected(store::clsXMLrecordset& rs) {
  return counted(static_cast<std::size_t>(rs.RecordCount()), "record");
}

// A form over the named recordset, which must exist.
Handler onRecordset(std::function<void(Runner&, const Statement&, store::clsXMLrecordset&)> act) {
  return [act](Runner& r, const Statement& s) { act(r, s, stores(r).recordset(s.words[1])); };
}

// The named recordset over the open documents, made on first use.
store::clsXMLrecordset& slot(Runner& r, const Statement& s) {
  auto& st = stores(r);
  auto& slot = st.recordsets[s.words[1]];
  if (!slot) slot = std::make_unique<store::clsXMLrecordset>(st.opened());
  return *slot;
}

void sayFilter(Runner& r, const Statement& s, store::clsXMLrecordset& rs) {
  r.say(who(s), "filter " + Transcript::quote(rs.Filter()) + " selects " + selected(rs));
}

// Any verb other than first, last or next moves back; the form allows only those four.
void recordsetMove(Runner& r, const Statement& s, store::clsXMLrecordset& rs) {
  const std::string& verb = s.words[2];
  if (verb == "first") rs.MoveFirst();
  else if (verb == "last") rs.MoveLast();
  else if (verb == "next") rs.MoveNext();
  else rs.MovePrevious();
  r.say(who(s), verb + " -> " + position(rs));
}

// Walks from the first record, so the earlier position is lost and the walk ends at EOF. Each
// record prints its index and the fields named from word 3 on: "recordset r walk name url" prints
// lines like [0] name=... url=..., then the count walked.
void recordsetWalk(Runner& r, const Statement& s, store::clsXMLrecordset& rs) {
  int n = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n) {
    std::string line = "[" + std::to_string(n) + "]";
    for (std::size_t i = 3; i < s.words.size(); ++i)
      line += " " + s.words[i] + "=" + Transcript::quote(rs.GetField(s.words[i]));
    r.say(who(s), line);
  }
  r.say(who(s), "walked " + counted(static_cast<std::size_t>(n), "record"));
}

// The copy is stored under its name, replacing any earlier copy of that name; a null copy is
// stored too and counts zero records.
void recordsetCopy(Runner& r, const Statement& s, store::clsXMLrecordset& rs) {
  auto copy = rs.CopyWithoutSelection();
  xmlNode* root = copy ? xmlDocGetRootElement(copy.get()) : nullptr;
  std::size_t left = 0;
  for (xmlNode* c = root ? root->children : nullptr; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) ++left;
  stores(r).copies[s.words[3]] = std::move(copy);
  r.say(who(s), "copy " + s.words[3] + " made without the selected records; it keeps " + counted(left, "record"));
}

std::vector<Form> recordsetForms() {
  using RS = store::clsXMLrecordset;
  return {
      {"NAME source DOCUMENT",
       [](Runner& r, const Statement& s) {
         // Names the source document and prints the record path that results from it.
         auto& rs = slot(r, s);
         rs.Source(s.words[3]);
         r.say(who(s), "source " + s.words[3] + ", record path " + Transcript::quote(rs.RecordPath()));
       }},
      {"NAME openxml [TEXT] [<<END ... END]",
       [](Runner& r, const Statement& s) {
         auto& rs = slot(r, s);
         // A heredoc body takes precedence over inline text; with neither, the XML is empty.
         // hadTemplate is read first because an already loaded template makes OpenXML change
         // nothing, and the message then says so.
         std::string xml = s.hasBody ? s.body : (s.words.size() == 4 ? s.words[3] : std::string());
         bool hadTemplate = rs.TemplateLoaded();
         rs.OpenXML(xml);
         if (hadTemplate) r.say(who(s), "a template is already loaded; nothing changed");
         else if (rs.Standalone())
           r.say(who(s), "standalone over its own document, records " + Transcript::quote(rs.Filter()));
         else
           r.say(who(s), rs.TemplateLoaded() ? "add-new template loaded"
                                             : "no add-new template for " + Transcript::quote(rs.Source()));
       }},
      {"NAME filter [TEXT...]", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // All words from 3 on are joined into one filter expression.
         rs.Filter(joinFrom(s, 3));
         sayFilter(r, s, rs);
       })},
      {"NAME where FIELD VALUE [FIELD VALUE...]", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // Fields and values come in pairs after word 2, so the count of words past it must be
         // even. "where name A enabled 1" becomes name= and enabled= tests joined by " and ", each
         // value quoted by xpathLiteral.
         if ((s.words.size() - 3) % 2 != 0) throw UsageError("a value for every field");
         std::vector<std::string> parts;
         for (std::size_t i = 3; i + 1 < s.words.size(); i += 2)
           parts.push_back(s.words[i] + "=" + store::xpathLiteral(s.words[i + 1]));
         rs.Filter(text::join(parts, " and "));
         sayFilter(r, s, rs);
       })},
      {"NAME first|last|next|previous", onRecordset(recordsetMove)},
      {"NAME get FIELD", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         r.say(who(s), s.words[3] + " = " + Transcript::quote(rs.GetField(s.words[3])));
       })},
      {"NAME set FIELD VALUE", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // The value read back may differ from the one written, and both are printed.
         rs.SetField(s.words[3], s.words[4]);
         r.say(who(s), s.words[3] + " set to " + Transcript::quote(s.words[4]) + "; now " +
                           Transcript::quote(rs.GetField(s.words[3])));
       })},
      {"NAME addnew FIELD VALUE", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // Three outcomes: the new record joined the document; it was made but stays outside the
         // document because the template lacks the field; or nothing was added and the recordset
         // is at EOF.
         rs.AddNew(s.words[3], s.words[4]);
         if (rs.CurrentInDocument())
           r.say(who(s), "added a first record with " + s.words[3] + " = " + Transcript::quote(s.words[4]));
         else if (!rs.Eof())
           r.say(who(s), "the template has no field " + s.words[3] + "; the new record stays outside the document");
         else r.say(who(s), "no record added");
       })},
      {"NAME delete", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         bool result = rs.Delete();
         r.say(who(s), "delete -> " + yes(result) + "; " + selected(rs) + " selected, " + position(rs));
       })},
      {"NAME update", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // Read before Update, since the message reports whether there was a change to write.
         bool changed = rs.Changed();
         rs.Update();
         r.say(who(s), changed ? "update: saved the document" : "update: nothing changed, nothing written");
       })},
      {"NAME count", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         r.say(who(s), "RecordCount = " + std::to_string(rs.RecordCount()));
       })},
      {"NAME eof", onRecordset([](Runner& r, const Statement& s, RS& rs) { r.say(who(s), "EOF = " + yes(rs.Eof())); })},
      {"NAME bof", onRecordset([](Runner& r, const Statement& s, RS& rs) { r.say(who(s), "BOF = " + yes(rs.Bof())); })},
      {"NAME contains TEXT", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         r.say(who(s), "contains " + Transcript::quote(s.words[3]) + " = " + yes(rs.Contains(s.words[3])));
       })},
      {"NAME position", onRecordset([](Runner& r, const Statement& s, RS& rs) { r.say(who(s), position(rs)); })},
      {"NAME filepath",
       onRecordset([](Runner& r, const Statement& s, RS& rs) { r.say(who(s), "file " + shown(r, rs.FilePath())); })},
      {"NAME walk FIELD...", onRecordset(recordsetWalk)},
      {"NAME copy-without-selection COPY", onRecordset(recordsetCopy)},
      {"NAME load-document COPY", onRecordset([](Runner& r, const Statement& s, RS& rs) {
         // The copy stays owned by the copies map; the recordset receives only its raw pointer.
         auto& copies = stores(r).copies;
         auto it = copies.find(s.words[3]);
         if (it == copies.end()) throw ScenarioError("no copy named " + s.words[3]);
         rs.LoadDocument(it->second.get());
         r.say(who(s), "loaded copy " + s.words[3] + "; record path " + Transcript::quote(rs.RecordPath()));
       })},
      {"NAME release",
       [](Runner& r, const Statement& s) {
         // Looked up first only for its error, so releasing an unknown name fails instead of doing
         // nothing.
         stores(r).recordset(s.words[1]);
         stores(r).recordsets.erase(s.words[1]);
         r.say(who(s), "released");
       }},
  };
}

}  // namespace

void registerStoreCommands(Registry& reg) {
  reg.add("store",
          "The rule and settings documents: opens the eight as start-up does (for the login name and platform "
          "class set now), prints a document's text in memory or in its file, compares the file with the "
          "built-in default, reads and sets a setting, saves, "
          "snapshots and rolls back, sorts with a sort sheet, or shows the filter literal for a text.",
          storeForms());
  reg.add("recordset",
          "Drives a named recordset over an open document through every record operation and prints each "
          "result; where builds the filter with quoted values.",
          recordsetForms());
}

}  // namespace vornex::scenario
