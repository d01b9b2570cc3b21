// The most memory loading a rule or settings document takes, against the size of its file: the
// document is opened from its file as at start-up (read, checked, brought up to date) and a
// recordset lists its records, which builds the record index. Measured for a document of each
// shape the program ships (its default grown to the size by repeating what its root holds), for
// rule lists as the program fills them, and for the densest documents the store still accepts;
// then for settings files (.reg) of ordinary and of the densest accepted shapes.
//
// peak_per_byte is the peak the work adds (in a child process of its own) over loading the shipped
// default, divided by the file's size; a bound that holds keeps it about the same at both sizes.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "PeakMemory.h"
#include "platform/posix/RegText.h"
#include "platform/sim/SimDesktop.h"
#include "store/XmlDoc.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace {

using namespace vornex;

// The default document with what its root holds repeated until the text reaches `size`.
std::string grown(const std::string& name, std::size_t size) {
  const std::string t = store::clsXMLdom::LoadResourceXML(name);
  const std::size_t open = t.find('>', t.find("<" + name));
  const std::size_t close = t.rfind("</" + name);
  const std::string body = t.substr(open + 1, close - open - 1);
  std::string out = t.substr(0, open + 1);
  while (out.size() < size) out += body;
  return out + t.substr(close);
}

std::string repeated(const std::string& head, std::size_t size, const std::function<std::string(std::size_t)>& round,
                     const std::string& tail) {
  std::string out = head;
  for (std::size_t i = 0; out.size() + tail.size() < size; ++i) out += round(i);
  return out + tail;
}

// A learned rule as the program writes one: a full link, its site, a count and a time.
std::string learnedRule(std::size_t i) {
  const std::string site = "site" + std::to_string(i % 97) + ".example";
  return "\t<links>\n\t\t<link>" + site + "/ads/popup" + std::to_string(i) +
         ".html?from=banner</link>\n\t\t<type>PopUp</type>\n\t\t<site>" + site +
         "</site>\n\t\t<count>3</count>\n\t\t<add_time>10/1/2026 9:15:00 AM</add_time>\n\t\t<auto_added>Yes"
         "</auto_added>\n\t\t<action>Block</action>\n\t\t<all_links/>\n\t\t<password/>\n\t\t<annoyance/>\n\t\t"
         "<temp>Yes</temp>\n\t</links>\n";
}

struct Shape {
  const char* label;
  const char* document;  // the document it is opened as
  std::function<std::string(std::size_t)> make;
};

const Shape kShapes[] = {
    {"passwordcontrol", "passwordcontrol", [](std::size_t s) { return grown("passwordcontrol", s); }},
    {"stats", "stats", [](std::size_t s) { return grown("stats", s); }},
    {"options", "options", [](std::size_t s) { return grown("options", s); }},
    {"configure", "configure", [](std::size_t s) { return grown("configure", s); }},
    {"adcontrol", "adcontrol", [](std::size_t s) { return grown("adcontrol", s); }},
    {"cookiecontrol", "cookiecontrol", [](std::size_t s) { return grown("cookiecontrol", s); }},
    {"offendingsites", "offendingsites", [](std::size_t s) { return grown("offendingsites", s); }},
    {"offendingwords", "offendingwords", [](std::size_t s) { return grown("offendingwords", s); }},
    {"adcontrol learned rules", "adcontrol",
     [](std::size_t s) {
       return repeated("<?xml version=\"1.0\"?>\n<adcontrol>\n", s, learnedRule, "</adcontrol>\n");
     }},
    // The densest the store accepts: as many nodes as the bound lets through, each as cheap in text
    // as it can be (one text somewhere, or the document would be set aside as empty): empty
    // elements of two-letter names, elements with one attribute, indented empty elements.
    {"densest elements", "options",
     [](std::size_t s) {
       return repeated(
           "<?xml version=\"1.0\"?><options><t>x</t>", s, [](std::size_t) { return std::string("<ab/>"); },
           "</options>");
     }},
    {"densest attributes", "options",
     [](std::size_t s) {
       return repeated(
           "<?xml version=\"1.0\"?><options><t>x</t>", s, [](std::size_t) { return std::string("<a b='123456'/>"); },
           "</options>");
     }},
    {"densest indented", "options",
     [](std::size_t s) {
       return repeated(
           "<?xml version=\"1.0\"?><options><t>x</t>", s, [](std::size_t) { return std::string("\n\t<abcde/>"); },
           "\n</options>");
     }},
};

void BM_LoadDocument(benchmark::State& state) {
  const Shape& shape = kShapes[state.range(0)];
  const std::string text = shape.make(static_cast<std::size_t>(state.range(1)) * 1024);
  state.SetLabel(shape.label);
  sim::SimDesktop desk;
  store::StoreContext context{desk.files(), desk.folders(), 2, "bench"};
  const std::string path = desk.sandbox().userData() + "/Ad Vornex/bench_" + std::string(shape.document) + ".xml";
  desk.files().createFolder(desk.sandbox().userData() + "/Ad Vornex", true);
  bool loaded = false;
  std::size_t records = 0;
  auto load = [&](const std::string& content) {
    desk.files().writeFileAtomically(path, content, true);
    store::clsXMLCol col(context);
    store::clsXMLdom& d = col.Open(shape.document, false);
    loaded = d.KeptAside().empty();
    store::clsXMLrecordset rs(col);
    rs.Source(shape.document);
    rs.Filter("");
    records = static_cast<std::size_t>(rs.RecordCount());
  };
  for (auto _ : state) load(text);
  // What loading costs whatever the size (the libraries' first use, the defaults, the store):
  // the same work on the shipped default, taken off.
  const std::string shipped = store::clsXMLdom::LoadResourceXML(shape.document);
  const double base = vornex::bench::peakMegabytes([&] { load(shipped); });
  const double mb = vornex::bench::peakMegabytes([&] { load(text); });
  state.counters["loaded"] = loaded ? 1 : 0;
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_MB"] = mb;
  state.counters["peak_per_byte"] = (mb - base) * 1024 * 1024 / static_cast<double>(text.size());
}
BENCHMARK(BM_LoadDocument)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kShapes) - 1, 1), {256, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

struct RegShape {
  const char* label;
  std::function<std::string(std::size_t)> make;
};

const RegShape kRegShapes[] = {
    // As the program writes them: window places and switches, a few keys with several values.
    {"settings",
     [](std::size_t s) {
       return repeated(
           "Windows Registry Editor Version 5.00\n", s,
           [](std::size_t i) {
             const std::string k = std::to_string(i);
             return "\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Ad Vornex\\Settings" + k +
                    "]\n\"frmPopQ_top\"=\"1200\"\n\"frmPopQ_left\"=\"9000\"\n\"CookieWarning\"=\"False\"\n";
           },
           "");
     }},
    // Keys alone, each a new key of short names.
    {"densest keys",
     [](std::size_t s) {
       return repeated(
           "Windows Registry Editor Version 5.00\n", s,
           [](std::size_t i) { return "[HKEY_CURRENT_USER\\" + std::to_string(i) + "]\n"; }, "");
     }},
    // Values alone, each a new value of a short name under one key.
    {"densest values",
     [](std::size_t s) {
       return repeated(
           "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n", s,
           [](std::size_t i) { return "\"" + std::to_string(i) + "\"=\"\"\n"; }, "");
     }},
};

void BM_LoadSettingsFile(benchmark::State& state) {
  const RegShape& shape = kRegShapes[state.range(0)];
  const std::string text = shape.make(static_cast<std::size_t>(state.range(1)) * 1024);
  state.SetLabel(shape.label);
  bool used = false;
  auto load = [&] {
    posix::RegKey tree;
    std::string why;
    used = posix::parseReg(platform::RegRoot::CurrentUser, text, tree, why);
  };
  for (auto _ : state) load();
  state.counters["used"] = used ? 1 : 0;
  const double mb = vornex::bench::peakMegabytes(load);
  state.counters["peak_MB"] = mb;
  state.counters["peak_per_byte"] = mb * 1024 * 1024 / static_cast<double>(text.size());
}
BENCHMARK(BM_LoadSettingsFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kRegShapes) - 1, 1), {256, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
