/*
 * Classifies HTML tag names for the rest of the DOM code. elementTypeName maps a tag to the
 * object-model type name reported for it, and the predicates answer from seven tag lists merged
 * into one flag table. Every look-up compares exactly, so tags must arrive in upper case and
 * attribute names in lower case. A tag in no list gets "HTMLUnknownElement" and no flags. The flag
 * table is built on first use and reused for every later query.
 */
#include "platform/dom/ElementTypes.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace vornex::dom {
namespace {

// Searched by a linear scan in this order, then kMoreTypeNames. Several tags share one type name:
// all phrase tags report "HTMLPhraseElement", and APPLET reports the same type as OBJECT.
constexpr std::pair<std::string_view, std::string_view> kTypeNames[] = {
    {"A", "HTMLAnchorElement"},
    {"ABBR", "HTMLPhraseElement"},
    {"ACRONYM", "HTMLPhraseElement"},
    {"ADDRESS", "HTMLBlockElement"},
    {"APPLET", "HTMLObjectElement"},
    {"AREA", "HTMLAreaElement"},
    {"B", "HTMLPhraseElement"},
    {"BASE", "HTMLBaseElement"},
    {"BASEFONT", "HTMLBaseFontElement"},
    {"BDO", "HTMLPhraseElement"},
    {"BGSOUND", "HTMLBGsound"},
    {"BIG", "HTMLPhraseElement"},
    {"BLOCKQUOTE", "HTMLBlockElement"},
    {"BODY", "HTMLBody"},
    {"BR", "HTMLBRElement"},
    {"BUTTON", "HTMLButtonElement"},
    {"CAPTION", "HTMLTableCaption"},
    {"CENTER", "HTMLBlockElement"},
    {"CITE", "HTMLPhraseElement"},
    {"CODE", "HTMLPhraseElement"},
    {"COL", "HTMLTableCol"},
    {"COLGROUP", "HTMLTableCol"},
    {"DD", "HTMLDDElement"},
    {"DEL", "HTMLModElement"},
    {"DFN", "HTMLPhraseElement"},
    {"DIR", "HTMLDirectoryElement"},
    {"DIV", "HTMLDivElement"},
    {"DL", "HTMLDListElement"},
    {"DT", "HTMLDTElement"},
    {"EM", "HTMLPhraseElement"},
    {"EMBED", "HTMLEmbed"},
    {"FIELDSET", "HTMLFieldSetElement"},
    {"FONT", "HTMLFontElement"},
    {"FORM", "HTMLFormElement"},
    {"FRAME", "HTMLFrameElement"},
    {"FRAMESET", "HTMLFrameSetSite"},
    {"H1", "HTMLHeaderElement"},
    {"H2", "HTMLHeaderElement"},
    {"H3", "HTMLHeaderElement"},
    {"H4", "HTMLHeaderElement"},
    {"H5", "HTMLHeaderElement"},
    {"H6", "HTMLHeaderElement"},
    {"HEAD", "HTMLHeadElement"},
    {"HR", "HTMLHRElement"},
    {"HTML", "HTMLHtmlElement"},
    {"I", "HTMLPhraseElement"},
    {"IFRAME", "HTMLIFrame"},
    {"IMG", "HTMLImg"},
    {"INPUT", "HTMLInputElement"},
    {"INS", "HTMLModElement"},
    {"KBD", "HTMLPhraseElement"},
    {"LABEL", "HTMLLabelElement"},
    {"LEGEND", "HTMLLegendElement"},
    {"LI", "HTMLLIElement"},
    {"LINK", "HTMLLinkElement"},
    {"MAP", "HTMLMapElement"},
    {"MARQUEE", "HTMLMarqueeElement"},
    {"MENU", "HTMLMenuElement"},
    {"META", "HTMLMetaElement"},
    {"NOBR", "HTMLPhraseElement"},
    {"NOEMBED", "HTMLNoShowElement"},
    {"NOFRAMES", "HTMLNoShowElement"},
    {"NOSCRIPT", "HTMLNoShowElement"},
    {"OBJECT", "HTMLObjectElement"},
    {"OL", "HTMLOListElement"},
    {"OPTION", "HTMLOptionElement"},
    {"P", "HTMLParaElement"},
    {"PARAM", "HTMLParamElement"},
    {"PRE", "HTMLBlockElement"},
    {"Q", "HTMLPhraseElement"},
    {"S", "HTMLPhraseElement"},
    {"SAMP", "HTMLPhraseElement"},
    {"SCRIPT", "HTMLScriptElement"},
    {"SELECT", "HTMLSelectElement"},
    {"SMALL", "HTMLPhraseElement"},
    {"SPAN", "HTMLSpanElement"},
    {"STRIKE", "HTMLPhraseElement"},
    {"STRONG", "HTMLPhraseElement"},
    {"STYLE", "HTMLStyleElement"},
    {"SUB", "HTMLPhraseElement"},
    {"SUP", "HTMLPhraseElement"},
};
// The tags from TABLE on, searched only when kTypeNames has no match.
constexpr std::pair<std::string_view, std::string_view> kMoreTypeNames[] = {
    {"TABLE", "HTMLTable"},        {"TBODY", "HTMLTableSection"},
    {"TD", "HTMLTableCell"},       {"TEXTAREA", "HTMLTextAreaElement"},
    {"TFOOT", "HTMLTableSection"}, {"TH", "HTMLTableCell"},
    {"THEAD", "HTMLTableSection"}, {"TITLE", "HTMLTitleElement"},
    {"TR", "HTMLTableRow"},        {"TT", "HTMLPhraseElement"},
    {"U", "HTMLPhraseElement"},    {"UL", "HTMLUListElement"},
    {"VAR", "HTMLPhraseElement"},  {"WBR", "HTMLWBRElement"},
};

// One tag list per flag. A tag may sit in several lists, and its flags are combined. Some listed
// tags, such as XMP, ISINDEX, KEYGEN, SOURCE, TRACK, LISTING and PLAINTEXT, have no entry in the
// type tables and so report "HTMLUnknownElement".
constexpr std::string_view kVoid[] = {"AREA",  "BASE",  "BASEFONT", "BGSOUND", "BR",      "COL",    "EMBED",
                                      "FRAME", "HR",    "IMG",      "INPUT",   "ISINDEX", "KEYGEN", "LINK",
                                      "META",  "PARAM", "SOURCE",   "TRACK",   "WBR"};
// COL, FRAME, LINK, META, SCRIPT, STYLE and TITLE start a line without being block tags. HTML is a
// block tag that does not start a line.
constexpr std::string_view kLineStart[] = {
    "ADDRESS", "BLOCKQUOTE", "BODY",  "CAPTION", "CENTER",   "COL",      "COLGROUP", "DD",    "DIR",    "DIV", "DL",
    "DT",      "FIELDSET",   "FORM",  "FRAME",   "FRAMESET", "H1",       "H2",       "H3",    "H4",     "H5",  "H6",
    "HR",      "LI",         "LINK",  "MENU",    "META",     "NOFRAMES", "NOSCRIPT", "OL",    "OPTION", "P",   "PRE",
    "SCRIPT",  "STYLE",      "TABLE", "TBODY",   "TD",       "TFOOT",    "TH",       "THEAD", "TITLE",  "TR",  "UL"};
// OPTION is listed among the block tags as well as the line-starting ones.
constexpr std::string_view kBlock[] = {
    "ADDRESS",  "BLOCKQUOTE", "BODY", "CAPTION", "CENTER", "DD", "DIR",   "DIV", "DL",    "DT", "FIELDSET", "FORM",
    "FRAMESET", "H1",         "H2",   "H3",      "H4",     "H5", "H6",    "HR",  "HTML",  "LI", "MENU",     "NOFRAMES",
    "OL",       "P",          "PRE",  "TABLE",   "TBODY",  "TD", "TFOOT", "TH",  "THEAD", "TR", "UL",       "OPTION"};
constexpr std::string_view kInline[] = {"A",      "ABBR", "ACRONYM",  "B",      "BASEFONT", "BDO",   "BIG",    "BR",
                                        "BUTTON", "CITE", "CODE",     "DFN",    "EM",       "EMBED", "FONT",   "I",
                                        "IFRAME", "IMG",  "INPUT",    "KBD",    "LABEL",    "MAP",   "NOBR",   "OBJECT",
                                        "Q",      "S",    "SAMP",     "SELECT", "SMALL",    "SPAN",  "STRIKE", "STRONG",
                                        "SUB",    "SUP",  "TEXTAREA", "TT",     "U",        "VAR"};
// SCRIPT, STYLE and XMP are both raw and blank-keeping. PLAINTEXT and NOEMBED are raw only, and
// PRE, TEXTAREA and LISTING only keep blanks.
constexpr std::string_view kRaw[] = {"SCRIPT", "STYLE", "XMP", "PLAINTEXT", "NOEMBED"};
constexpr std::string_view kKeepBlanks[] = {"PRE", "TEXTAREA", "SCRIPT", "STYLE", "XMP", "LISTING"};
// HEAD, TITLE, NOSCRIPT and NOFRAMES hide their text without being raw tags.
constexpr std::string_view kHiddenText[] = {"SCRIPT", "STYLE", "HEAD", "TITLE", "NOSCRIPT", "NOEMBED", "NOFRAMES"};

}  // namespace

// The first match wins and case matters: "DIV" gives "HTMLDivElement", while "div" gives
// "HTMLUnknownElement".
std::string elementTypeName(std::string_view tag) {
  for (const auto& [t, n] : kTypeNames)
    if (t == tag) return std::string(n);
  for (const auto& [t, n] : kMoreTypeNames)
    if (t == tag) return std::string(n);
  return "HTMLUnknownElement";
}

namespace {

// Each flag is its own bit, so one unsigned holds every list a tag is in. SCRIPT is line-starting,
// raw, blank-keeping and hidden-text: 2|16|32|64 = 114.
enum TagFlag : unsigned {
  kVoidTag = 1,
  kLineStartTag = 2,
  kBlockTag = 4,
  kInlineTag = 8,
  kRawTag = 16,
  kKeepBlanksTag = 32,
  kHiddenTextTag = 64
};

// Every list above as one table, built once: writing a page out asks several of these for each
// element, and a hash look-up beats walking the lists.
const std::unordered_map<std::string_view, unsigned>& tagFlags() {
  // The table is a function-local static, so it is built on the first call, and the language
  // guarantees this happens once even with concurrent first calls. The string_view keys point at
  // the lists' string literals, which live for the whole program.
  static const std::unordered_map<std::string_view, unsigned> table = [] {
    std::unordered_map<std::string_view, unsigned> t;
    auto mark = [&t](const auto& list, unsigned flag) {
      // operator[] inserts a zero entry for a tag seen for the first time, and |= adds the bit to
      // whatever earlier lists set.
      for (std::string_view tag : list) t[tag] |= flag;
    };
    mark(kVoid, kVoidTag);
    mark(kLineStart, kLineStartTag);
    mark(kBlock, kBlockTag);
    mark(kInline, kInlineTag);
    mark(kRaw, kRawTag);
    mark(kKeepBlanks, kKeepBlanksTag);
    mark(kHiddenText, kHiddenTextTag);
    return t;
  }();
  return table;
}

bool hasFlag(std::string_view tag, unsigned flag) {
  const auto& t = tagFlags();
  // A tag absent from every list has no entry and so no flag.
  auto it = t.find(tag);
  return it != t.end() && (it->second & flag) != 0;
}

}  // namespace

// Each predicate tests one bit of the same table entry.
bool isVoidElement(std::string_view tag) { return hasFlag(tag, kVoidTag); }
bool startsLine(std::string_view tag) { return hasFlag(tag, kLineStartTag); }
bool isBlockElement(std::string_view tag) { return hasFlag(tag, kBlockTag); }
bool isInlineElement(std::string_view tag) { return hasFlag(tag, kInlineTag); }
bool isRawTextElement(std::string_view tag) { return hasFlag(tag, kRawTag); }
bool keepsWhitespace(std::string_view tag) { return hasFlag(tag, kKeepBlanksTag); }
bool isHiddenTextElement(std::string_view tag) { return hasFlag(tag, kHiddenTextTag); }

// Expects the name already in lower case: "href" is an address attribute, but "HREF" is not. The
// tag table plays no part here.
bool isAddressAttribute(std::string_view lowerName) {
  return lowerName == "href" || lowerName == "src" || lowerName == "action" || lowerName == "background" ||
         lowerName == "codebase" || lowerName == "data" || lowerName == "lowsrc" || lowerName == "dynsrc";
}

}  // namespace vornex::dom
