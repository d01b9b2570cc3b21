#include "platform/dom/Style.h"

#include <cctype>

#include "common/Text.h"
#include "platform/dom/Node.h"

namespace vornex::dom {
namespace {

// Properties whose script name is one word of run-together parts, read without regard to case.
constexpr std::pair<std::string_view, std::string_view> kCompound[] = {
    {"zindex", "z-index"},
    {"fontsize", "font-size"},
    {"fontfamily", "font-family"},
    {"fontweight", "font-weight"},
    {"fontstyle", "font-style"},
    {"backgroundcolor", "background-color"},
    {"backgroundimage", "background-image"},
    {"textalign", "text-align"},
    {"textdecoration", "text-decoration"},
    {"lineheight", "line-height"},
    {"verticalalign", "vertical-align"},
    {"margintop", "margin-top"},
    {"marginleft", "margin-left"},
    {"marginright", "margin-right"},
    {"marginbottom", "margin-bottom"},
    {"paddingtop", "padding-top"},
    {"paddingleft", "padding-left"},
    {"paddingright", "padding-right"},
    {"paddingbottom", "padding-bottom"},
    {"borderwidth", "border-width"},
    {"bordercolor", "border-color"},
    {"borderstyle", "border-style"},
    {"overflowx", "overflow-x"},
    {"overflowy", "overflow-y"},
    {"pagebreakbefore", "page-break-before"},
    {"pagebreakafter", "page-break-after"},
};

}  // namespace

std::string cssPropertyName(std::string_view name) {
  std::string n = text::trim(name);
  if (n.find('-') != std::string::npos) return text::toLower(n);
  std::string lower = text::toLower(n);
  for (const auto& [script, css] : kCompound)
    if (lower == script) return std::string(css);
  // Other script names: a capital inside the name starts a new part ("borderTopWidth").
  std::string out;
  for (std::size_t i = 0; i < n.size(); ++i) {
    char c = n[i];
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(n[i - 1])))
      out += '-';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

namespace {

// Whether cssPropertyName(raw) is want, without making the name: most declarations a look-up
// meets are not the one it wants.
bool cssNameIs(std::string_view raw, std::string_view want) {
  std::size_t b = 0, e = raw.size();
  while (b < e && (raw[b] == ' ' || raw[b] == '\t')) ++b;
  while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\t')) --e;
  const std::string_view n = raw.substr(b, e - b);
  constexpr std::size_t kShort = 40;
  if (n.size() > kShort) return cssPropertyName(raw) == want;
  char lower[kShort];
  bool hyphen = false, camel = false;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const auto c = static_cast<unsigned char>(n[i]);
    hyphen = hyphen || c == '-';
    camel = camel || (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(n[i - 1])));
    lower[i] = static_cast<char>(std::tolower(c));
  }
  const std::string_view l(lower, n.size());
  if (hyphen) return l == want;
  for (const auto& [script, css] : kCompound)
    if (l == script) return css == want;
  // Only a capital after a small letter starts a new part ("borderTopWidth"); a name written in
  // one case throughout ("LEFT", the browser's own form) is its own CSS name in small letters.
  if (!camel) return l == want;
  return cssPropertyName(raw) == want;
}

// Calls take(name, value) for each declaration of a style text in order, the text split at ";"
// outside quotes and brackets; a part without ":" is passed over. Name and value are as written.
template <class Take>
void eachDeclaration(std::string_view text, Take take) {
  char quote = 0;
  int depth = 0;
  std::size_t start = 0;
  auto part = [&](std::size_t end) {
    std::string_view p = text.substr(start, end - start);
    auto colon = p.find(':');
    if (colon != std::string_view::npos) take(p.substr(0, colon), p.substr(colon + 1));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ';' && depth == 0) {
      part(i);
      start = i + 1;
    }
  }
  part(text.size());
}

// A declaration's value: line breaks read as blanks, blanks around it dropped.
std::string cssValue(std::string_view raw) {
  std::string v(raw);
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  return text::trim(v);
}

}  // namespace

std::vector<CssDeclaration> parseCss(std::string_view textIn) {
  std::vector<CssDeclaration> out;
  eachDeclaration(textIn, [&](std::string_view rawName, std::string_view rawValue) {
    std::string name = cssPropertyName(rawName);
    std::string value = cssValue(rawValue);
    if (name.empty() || value.empty()) return;
    bool replaced = false;
    for (auto& d : out)
      if (d.name == name) {
        d.value = value;
        replaced = true;
      }
    if (!replaced) out.push_back({name, value});
  });
  return out;
}

std::string writeCss(const std::vector<CssDeclaration>& decls) {
  std::string s;
  for (const auto& d : decls) {
    if (!s.empty()) s += "; ";
    s += text::toUpper(d.name) + ": " + d.value;
  }
  return s;
}

std::string Style::get(const std::string& property) const {
  auto el = element_.lock();
  if (!el || el->nodeType() != platform::NodeType::Element) return {};
  const Attribute* attr = el->findAttribute("style");
  if (attr == nullptr) return {};
  std::string want = cssPropertyName(property);
  // As parseCss reads the text, without building every declaration: the last one of the property
  // with a value is the one in force.
  std::string found;
  eachDeclaration(attr->value, [&](std::string_view rawName, std::string_view rawValue) {
    if (!cssNameIs(rawName, want)) return;
    if (std::string value = cssValue(rawValue); !value.empty()) found = std::move(value);
  });
  return found;
}

bool Style::set(const std::string& property, const std::string& value) {
  auto el = element_.lock();
  if (!el || el->nodeType() != platform::NodeType::Element) return false;
  std::string name = cssPropertyName(property);
  if (name.empty()) return false;
  auto decls = parseCss(el->getAttribute("style", 2).value_or(""));
  std::string v = text::trim(value);
  bool found = false;
  for (auto it = decls.begin(); it != decls.end(); ++it)
    if (it->name == name) {
      found = true;
      if (v.empty()) decls.erase(it);
      else it->value = v;
      break;
    }
  if (!found && !v.empty()) decls.push_back({name, v});
  return el->setAttribute("style", writeCss(decls));
}

std::string Style::cssText() const {
  auto el = element_.lock();
  if (!el) return {};
  return writeCss(parseCss(el->getAttribute("style", 2).value_or("")));
}

}  // namespace vornex::dom
