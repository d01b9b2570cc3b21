// The record store's vocabulary: open the rule and settings documents as start-up does, show a
// document's text in memory and on disk, read and set settings, and drive named recordsets
// through every operation, printing each result.
#include <map>
#include <memory>
#include <string>

#include "common/Text.h"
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

std::string shown(Runner& r, const std::string& path) { return r.desk().sandbox().display(path); }

void printLines(Runner& r, const std::string& content) {
  auto lines = text::split(content, "\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const auto& l : lines) r.say("|", l);
}

void reportOpened(Runner& r, const store::clsXMLdom& d) {
  r.say("store", "opened " + d.Name() + " from " + shown(r, d.FilePath()));
  if (!d.KeptAside().empty())
    r.say("store", "the file of " + d.Name() + " could not be used; it is kept as " + shown(r, d.KeptAside()));
}

void storeCommand(Runner& r, const Statement& s) {
  needWords(s, 1, 5, "VERB ...");
  auto& st = r.ext<StoreState>();
  const std::string& verb = s.words[1];
  auto need = [&](std::size_t min, std::size_t max, const std::string& usage) { needWords(s, min, max, verb + " " + usage); };

  if (verb == "open") {
    need(1, 2, "[defaults]");
    bool defaults = s.words.size() == 3 && s.words[2] == "defaults";
    if (s.words.size() == 3 && !defaults) throw ScenarioError("usage: store open [defaults]");
    auto& col = st.fresh();
    r.say("store", "opening the documents for " + Transcript::quote(col.Context().userName) + " on platform class " +
                       std::to_string(col.Context().platformClass) + (defaults ? ", from the defaults" : ""));
    for (const char* name : store::kDocumentNames) reportOpened(r, col.Open(name, defaults));
  } else if (verb == "reopen") {
    need(2, 3, "NAME [defaults]");
    bool defaults = s.words.size() == 4 && s.words[3] == "defaults";
    reportOpened(r, st.opened().Open(s.words[2], defaults));
  } else if (verb == "user") {
    need(2, 2, "NAME");
    st.opened().SetUserName(s.words[2]);
    r.say("store", "file names now use " + Transcript::quote(s.words[2]));
  } else if (verb == "appdata") {
    need(1, 2, "[allusers]");
    bool all = s.words.size() == 3 && s.words[2] == "allusers";
    auto& desk = r.desk();
    r.say("store", std::string(all ? "all-users" : "per-user") + " application data folder " +
                       shown(r, store::AppData_Get(desk.folders(), desk.files(), desk.platformClass, all)));
  } else if (verb == "text") {
    need(2, 2, "NAME");
    std::string t = store::XmlText(st.doc(s.words[2]).Document());
    r.say("store", s.words[2] + " in memory (" + std::to_string(t.size()) + " bytes):");
    printLines(r, t);
  } else if (verb == "file") {
    need(2, 2, "NAME");
    const std::string& path = st.doc(s.words[2]).FilePath();
    auto content = r.desk().files().readFile(path);
    if (!content) {
      r.say("store", s.words[2] + " file " + shown(r, path) + " cannot be read");
      return;
    }
    r.say("store", s.words[2] + " file " + shown(r, path) + " (" + std::to_string(content->size()) + " bytes):");
    printLines(r, *content);
  } else if (verb == "compare") {
    need(2, 2, "NAME");
    auto& d = st.doc(s.words[2]);
    auto content = r.desk().files().readFile(d.FilePath());
    std::string verdict = !content ? "cannot be read"
                          : *content == store::clsXMLdom::LoadResourceXML(s.words[2]) ? "equals the built-in default"
                                                                                      : "differs from the built-in default";
    r.say("store", "the file of " + s.words[2] + " " + verdict);
  } else if (verb == "get") {
    need(3, 3, "NAME TAG");
    r.say("store", s.words[2] + " " + s.words[3] + " = " + Transcript::quote(st.doc(s.words[2]).value(s.words[3])));
  } else if (verb == "set") {
    need(4, 4, "NAME TAG VALUE");
    auto& d = st.doc(s.words[2]);
    if (!store::FindFirstElement(d.Document(), s.words[3])) {
      r.say("store", s.words[2] + " has no " + s.words[3] + "; nothing set");
      return;
    }
    d.value(s.words[3], s.words[4]);
    r.say("store", s.words[2] + " " + s.words[3] + " set to " + Transcript::quote(d.value(s.words[3])));
  } else if (verb == "save") {
    need(2, 3, "NAME [PATH]");
    std::string path = s.words.size() == 4 ? r.desk().sandbox().resolve(s.words[3]) : std::string();
    bool ok = st.doc(s.words[2]).Save(path);
    r.say("store", (ok ? "saved " : "could not save ") + s.words[2]);
  } else if (verb == "save-all") {
    need(1, 1, "");
    bool ok = st.opened().SaveAll();
    r.say("store", ok ? "saved every document" : "could not save every document");
  } else if (verb == "snapshot") {
    need(2, 2, "NAME");
    st.doc(s.words[2]).Snapshot();
    r.say("store", s.words[2] + " snapshot held");
  } else if (verb == "rollback") {
    need(2, 2, "NAME");
    auto& d = st.doc(s.words[2]);
    bool had = d.HasSnapshot();
    d.Rollback();
    r.say("store", s.words[2] + (had ? " rolled back to its snapshot" : " holds no snapshot; nothing rolled back"));
  } else if (verb == "sort") {
    need(5, 5, "NAME SHEET ORDER FIELD");
    auto sorted = store::ApplySortSheet(st.doc(s.words[2]).Document(), s.words[3], s.words[4], s.words[5]);
    if (!sorted) {
      r.say("store", "could not sort " + s.words[2] + " with " + s.words[3]);
      return;
    }
    std::string t = store::XmlText(sorted.get());
    r.say("store", s.words[2] + " sorted by " + s.words[3] + " " + s.words[4] + " " + s.words[5] + ":");
    printLines(r, t);
    std::vector<std::string> keys;
    xmlNode* root = xmlDocGetRootElement(sorted.get());
    for (xmlNode* rec = root ? root->children : nullptr; rec != nullptr; rec = rec->next)
      if (rec->type == XML_ELEMENT_NODE)
        keys.push_back(Transcript::quote(store::NodeText(store::FirstElementChild(rec, s.words[5].c_str()))));
    r.say("store", "order of " + s.words[5] + ": " + text::join(keys, ", "));
  } else if (verb == "quote") {
    need(2, 2, "TEXT");
    r.say("store", "literal " + store::XPathLiteral(s.words[2]));
  } else {
    throw ScenarioError("unknown store verb " + verb + " (see --help)");
  }
}

void recordsetCommand(Runner& r, const Statement& s) {
  needWords(s, 2, 1000, "NAME VERB ...");
  auto& st = r.ext<StoreState>();
  const std::string& name = s.words[1];
  const std::string& verb = s.words[2];
  const std::string who = "recordset " + name;
  auto need = [&](std::size_t min, std::size_t max, const std::string& usage) {
    needWords(s, min + 2, max + 2, name + " " + verb + " " + usage);
  };
  auto position = [&](store::clsXMLrecordset& rs) {
    return "position " + std::to_string(rs.Position()) + (rs.Eof() ? ", EOF" : "");
  };
  auto selected = [](store::clsXMLrecordset& rs) {
    int n = rs.RecordCount();
    return std::to_string(n) + (n == 1 ? " record" : " records");
  };

  if (verb == "source" || verb == "openxml") {
    auto& slot = st.recordsets[name];
    if (!slot) slot = std::make_unique<store::clsXMLrecordset>(st.opened());
    if (verb == "source") {
      need(1, 1, "DOCUMENT");
      slot->Source(s.words[3]);
      r.say(who, "source " + s.words[3] + ", record path " + Transcript::quote(slot->RecordPath()));
    } else {
      need(0, 1, "[TEXT] (or a body)");
      std::string xml = s.hasBody ? s.body : (s.words.size() == 4 ? s.words[3] : std::string());
      bool hadTemplate = slot->TemplateLoaded();
      slot->OpenXML(xml);
      if (hadTemplate)
        r.say(who, "a template is already loaded; nothing changed");
      else if (slot->Standalone())
        r.say(who, "standalone over its own document, records " + Transcript::quote(slot->Filter()));
      else
        r.say(who, slot->TemplateLoaded() ? "add-new template loaded" : "no add-new template for " + Transcript::quote(slot->Source()));
    }
    return;
  }

  auto& rs = st.recordset(name);
  if (verb == "filter") {
    std::string f = joinFrom(s, 3);
    rs.Filter(f);
    r.say(who, "filter " + Transcript::quote(rs.Filter()) + " selects " + selected(rs));
  } else if (verb == "where") {
    if (s.words.size() < 5 || (s.words.size() - 3) % 2 != 0) throw ScenarioError("usage: recordset NAME where FIELD VALUE [FIELD VALUE ...]");
    std::vector<std::string> parts;
    for (std::size_t i = 3; i + 1 < s.words.size(); i += 2) parts.push_back(s.words[i] + "=" + store::XPathLiteral(s.words[i + 1]));
    rs.Filter(text::join(parts, " and "));
    r.say(who, "filter " + Transcript::quote(rs.Filter()) + " selects " + selected(rs));
  } else if (verb == "first" || verb == "last" || verb == "next" || verb == "previous") {
    need(0, 0, "");
    if (verb == "first") rs.MoveFirst();
    else if (verb == "last") rs.MoveLast();
    else if (verb == "next") rs.MoveNext();
    else rs.MovePrevious();
    r.say(who, verb + " -> " + position(rs));
  } else if (verb == "get") {
    need(1, 1, "FIELD");
    r.say(who, s.words[3] + " = " + Transcript::quote(rs.GetField(s.words[3])));
  } else if (verb == "set") {
    need(2, 2, "FIELD VALUE");
    rs.SetField(s.words[3], s.words[4]);
    r.say(who, s.words[3] + " set to " + Transcript::quote(s.words[4]) + "; now " + Transcript::quote(rs.GetField(s.words[3])));
  } else if (verb == "addnew") {
    need(2, 2, "FIELD VALUE");
    rs.AddNew(s.words[3], s.words[4]);
    if (rs.CurrentInDocument())
      r.say(who, "added a first record with " + s.words[3] + " = " + Transcript::quote(s.words[4]));
    else if (!rs.Eof())
      r.say(who, "the template has no field " + s.words[3] + "; the new record stays outside the document");
    else
      r.say(who, "no record added");
  } else if (verb == "delete") {
    need(0, 0, "");
    bool result = rs.Delete();
    r.say(who, std::string("delete -> ") + (result ? "true" : "false") + "; " + selected(rs) + " selected, " + position(rs));
  } else if (verb == "update") {
    need(0, 0, "");
    bool changed = rs.Changed();
    rs.Update();
    r.say(who, changed ? "update: saved the document" : "update: nothing changed, nothing written");
  } else if (verb == "count") {
    need(0, 0, "");
    r.say(who, "RecordCount = " + std::to_string(rs.RecordCount()));
  } else if (verb == "eof") {
    need(0, 0, "");
    r.say(who, std::string("EOF = ") + (rs.Eof() ? "true" : "false"));
  } else if (verb == "bof") {
    need(0, 0, "");
    r.say(who, std::string("BOF = ") + (rs.Bof() ? "true" : "false"));
  } else if (verb == "contains") {
    need(1, 1, "TEXT");
    r.say(who, "contains " + Transcript::quote(s.words[3]) + " = " + (rs.Contains(s.words[3]) ? "true" : "false"));
  } else if (verb == "position") {
    need(0, 0, "");
    r.say(who, position(rs));
  } else if (verb == "filepath") {
    need(0, 0, "");
    r.say(who, "file " + shown(r, rs.FilePath()));
  } else if (verb == "walk") {
    need(1, 20, "FIELD...");
    int n = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n) {
      std::string line = "[" + std::to_string(n) + "]";
      for (std::size_t i = 3; i < s.words.size(); ++i) line += " " + s.words[i] + "=" + Transcript::quote(rs.GetField(s.words[i]));
      r.say(who, line);
    }
    r.say(who, "walked " + std::to_string(n) + (n == 1 ? " record" : " records"));
  } else if (verb == "copy-without-selection") {
    need(1, 1, "COPY");
    auto copy = rs.CopyWithoutSelection();
    xmlNode* root = copy ? xmlDocGetRootElement(copy.get()) : nullptr;
    int left = 0;
    for (xmlNode* c = root ? root->children : nullptr; c != nullptr; c = c->next)
      if (c->type == XML_ELEMENT_NODE) ++left;
    st.copies[s.words[3]] = std::move(copy);
    r.say(who, "copy " + s.words[3] + " made without the selected records; it keeps " + std::to_string(left) +
                   (left == 1 ? " record" : " records"));
  } else if (verb == "load-document") {
    need(1, 1, "COPY");
    auto it = st.copies.find(s.words[3]);
    if (it == st.copies.end()) throw ScenarioError("no copy named " + s.words[3]);
    rs.LoadDocument(it->second.get());
    r.say(who, "loaded copy " + s.words[3] + "; record path " + Transcript::quote(rs.RecordPath()));
  } else if (verb == "release") {
    need(0, 0, "");
    st.recordsets.erase(name);
    r.say(who, "released");
  } else {
    throw ScenarioError("unknown recordset verb " + verb + " (see --help)");
  }
}

}  // namespace

void registerStoreCommands(Registry& reg) {
  reg.add("store",
          "open [defaults] | reopen NAME [defaults] | user NAME | appdata [allusers] | text NAME | file NAME | compare NAME | "
          "get NAME TAG | set NAME TAG VALUE | save NAME [PATH] | save-all | snapshot NAME | rollback NAME | "
          "sort NAME SHEET ORDER FIELD | quote TEXT",
          "The rule and settings documents: opens the eight as start-up does (for the login name and platform "
          "class set now), prints a document's text in memory or in its file, compares the file with the "
          "built-in default, reads and sets a setting, saves, "
          "snapshots and rolls back, sorts with a sort sheet, or shows the filter literal for a text.",
          storeCommand);
  reg.add("recordset",
          "NAME source DOC | NAME openxml [TEXT] | NAME filter [TEXT...] | NAME where FIELD VALUE... | "
          "NAME first|last|next|previous | NAME get FIELD | NAME set FIELD VALUE | NAME addnew FIELD VALUE | "
          "NAME delete | NAME update | NAME count | NAME eof | NAME bof | NAME contains TEXT | NAME position | "
          "NAME filepath | NAME walk FIELD... | NAME copy-without-selection COPY | NAME load-document COPY | NAME release",
          "Drives a named recordset over an open document through every record operation and prints each "
          "result; where builds the filter with quoted values.",
          recordsetCommand);
}

}  // namespace vornex::scenario
