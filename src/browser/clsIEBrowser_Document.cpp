// The page walk of a window's handler: when a page or frame has loaded, its document is walked
// and the visual annoyances go: Flash movies, floating layers and web bugs. Every candidate is put
// to the ad-control decision first, so the user's rules win over the built-in tests; each removal
// is counted and shown in the status bar.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "browser/basAddress.h"
#include "browser/clsIEBrowser.h"
#include "common/ErrorLog.h"
#include "common/Text.h"

namespace vornex::browser {
namespace {

constexpr const char* kModule = "Browser";

// The float lists' own document: one template record with an empty url.
constexpr const char* kFloatControlXml =
    "<?xml version=\"1.0\"?><floatcontrol><floats><url/><temp/></floats></floatcontrol>";

// The leading numeric value of a style or attribute text: 120 for "120px", 0 for "auto".
double LeadingValue(const std::string& s) { return text::leadingNumber(s); }

bool IsTag(const platform::ElementPtr& e, std::initializer_list<const char*> tags) {
  if (!e) return false;
  std::string t = e->tagName();
  for (const char* want : tags)
    if (t == want) return true;
  return false;
}

bool IsElement(const platform::ElementPtr& e) { return e && e->nodeType() == platform::NodeType::Element; }

// The element itself when it is one, else none: a text node in a place where an element is
// looked for counts as nothing there.
platform::ElementPtr AsElement(platform::ElementPtr e) { return IsElement(e) ? e : nullptr; }

bool LowerEquals(const std::string& value, const char* want) { return text::toLower(text::trim(value)) == want; }

// The loading states in which an element is examined: fully there, or any state on a browser of
// version 6 or later.
bool ReadyForRemoval(const platform::ElementPtr& e, bool ie6OrLater) {
  if (ie6OrLater) return true;
  return e->readyStateValue() > 2 && text::toLower(e->readyState()) != "loading";
}

// A float list entry: id, top, left, width and height as read from the page.
struct FloatEntry {
  std::string id;
  double top = 0, left = 0, width = 0, height = 0;
};

FloatEntry ParseFloatEntry(const std::string& url) {
  auto parts = text::split(url, ",");
  FloatEntry e;
  e.id = parts[0];
  if (parts.size() > 1) e.top = LeadingValue(parts[1]);
  if (parts.size() > 2) e.left = LeadingValue(parts[2]);
  if (parts.size() > 3) e.width = LeadingValue(parts[3]);
  if (parts.size() > 4) e.height = LeadingValue(parts[4]);
  return e;
}

// Every entry of a float list, the template's empty one left out.
std::vector<std::string> FloatEntries(store::clsXMLrecordset& set) {
  std::vector<std::string> out;
  set.Requery();
  for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
    std::string url = set.GetField("url");
    if (!url.empty()) out.push_back(url);
  }
  return out;
}

// Still part of the document: its topmost ancestor is the document's root.
bool InPage(const platform::ElementPtr& element, const platform::DocumentPtr& document) {
  platform::ElementPtr top = element;
  while (platform::ElementPtr up = top->parentElement()) top = up;
  return top == document->documentElement();
}

// The elements of a page by id, for the many look-ups of one float removal (every area meets every
// layer), answered as getElementById answers: the first element still in the page whose id is the
// id exactly, else whose id is it in other letter case, else whose name is it (letter case aside).
// One pass over the page finds every candidate of every id wanted; a look-up then only passes over
// the candidates that have left the page since.
class ElementsById {
 public:
  ElementsById(platform::DocumentPtr document, const std::set<std::string>& wanted) : document_(std::move(document)) {
    std::map<std::string, std::vector<std::string>> byLower;  // lower-cased id -> the ids wanted
    for (const auto& id : wanted)
      if (!id.empty()) byLower[text::toLower(id)].push_back(id);
    if (byLower.empty()) return;
    for (const auto& e : document_->all()) {
      std::string id = e->id();
      if (!id.empty())
        if (auto it = byLower.find(text::toLower(id)); it != byLower.end())
          for (const auto& w : it->second) candidates_[w][w == id ? kExact : kOtherCase].push_back(e);
      if (auto name = e->getAttribute("name"); name && !name->empty())
        if (auto it = byLower.find(text::toLower(*name)); it != byLower.end())
          for (const auto& w : it->second) candidates_[w][kName].push_back(e);
    }
  }
  platform::ElementPtr Find(const std::string& id) const {
    auto it = candidates_.find(id);
    if (it == candidates_.end()) return nullptr;
    for (const auto& tier : it->second)
      for (const auto& e : tier)
        if (InPage(e, document_)) return e;
    return nullptr;
  }

 private:
  enum Tier { kExact, kOtherCase, kName, kTiers };
  platform::DocumentPtr document_;
  std::map<std::string, std::array<platform::ElementList, kTiers>> candidates_;
};

// Adds an entry to a float list unless the list holds it already. The list's entries are also
// kept as a set beside it, so the test is exact (one entry is never taken for part of a longer
// one) and costs no writing out of the list.
void AddFloatEntry(store::clsXMLrecordset& set, std::set<std::string>& entries, const std::string& record) {
  if (entries.insert(record).second) set.AddNew("url", record);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The load events
// ---------------------------------------------------------------------------------------------

void clsIEBrowser::DocumentComplete(const std::shared_ptr<platform::IBrowserObject>& pDisp, const std::string& url) {
  auto self = weak_from_this().lock();
  if (url.empty() || downloadNavigation) return;
  if (Suspended() && !newWindowPending) return;
  if (IsWebAddress(url)) {
    HomePageLoading = kLoadBegun;
    if (m_shvIE) {
      if (url != "about:blank") {
        // The top page itself is walked when its download completes; a frame from another site
        // is walked as it arrives.
        if (filterPending || forceProcess) ProcessDocument(pDisp, false, false);
        else if (!IsSameSite(url)) ProcessDocument(pDisp, false, false);
      }
      RecordWindowSize(true);
      lastDocumentUrl = url;
      // The window's first page: the pop-up check of a new window runs now (with the cookie
      // engine's first look at the site).
      if (newWindowPending) FirstPageCheck(url);
      platform::DocumentPtr top = m_shvIE ? m_shvIE->document() : nullptr;
      pageDomain = top ? top->domain() : std::string();
      if (ctx_.state.crunchCookies) ctx_.cookies.CheckCookies(url, smartSite, pageDomain);
      ctx_.popup.PopupOpenerDocument.reset();
      topDocument.reset();
    }
    newWindowPending = false;
    pageClicked = false;
    downloadNavigation = false;
  }
  ctx_.popup.QuickDisabled = false;
  if (flogin) flogin->Focus();
  LetMessagesRun();
  yieldCounter = 0;
}

void clsIEBrowser::ProcessDocument(const platform::DocumentPtr& target, bool keepStatus, bool evenWhileLoading) {
  auto self = weak_from_this().lock();
  if (Suspended() || !target) return;
  platform::DocumentPtr doc = GetDocument(target);
  if (!doc) return;

  const std::string state = doc->readyState();
  if (state == "uninitialized" || (state == "loading" && !evenWhileLoading)) {
    // Flash movies are often put in while the page loads; they go at once, the rest waits.
    RemoveFlash(doc);
    lastProcessedHref.clear();
    return;
  }
  if (!filterPending && doc->locationHref() == lastProcessedHref && IsSameSite(doc->domain())) {
    RemoveFlash(doc);
    return;
  }
  forceProcess = false;

  auto walk = [this](const platform::DocumentPtr& d) {
    RemoveFlash(d);
    if (!Suspended() && (Enabled(state::kFloat) || Enabled(state::kWebBug))) ScanImages(d);
    ScanScripts(d);
    CheckFloatingLists(d);
    if (filterPending) CheckContent(d);
  };
  auto frames = doc->frames();
  if (frames.size() >= 2) {
    for (const auto& frame : frames) {
      platform::DocumentPtr fd = frame ? frame->document() : nullptr;
      if (fd) walk(fd);
    }
    RemoveFlash(doc);
  } else if (doc->locationHref() != lastProcessedHref) {
    // The document's own address, not the window's: a frame from another site that arrives after
    // the top page was walked is a document of its own, and is walked when it completes.
    walk(doc);
  }
  if (!keepStatus && m_shvIE) m_shvIE->setStatusText("");
  lastProcessedHref = doc->locationHref();
  filterPending = false;
}

// ---------------------------------------------------------------------------------------------
// Flash movies (kind 1)
// ---------------------------------------------------------------------------------------------

void clsIEBrowser::RemoveFlash(const platform::DocumentPtr& document) {
  if (!Enabled(state::kFlash) || Suspended() || !document) return;
  if (text::toLower(document->typeName()) != "htmldocument") return;
  const bool ie6 = ctx_.state.ie6OrLater;
  // Every element loop lets messages run now and then, whether or not it removes anything, so a
  // long page keeps the browser answering.
  for (const auto& embed : document->getElementsByTagName("EMBED")) {
    YieldToMessages();
    if (!embed) continue;
    if (!ie6 && text::toLower(embed->readyState()) == "loading") continue;
    if (!text::contains(embed->outerHTML(), "application/x-shockwave-flash")) continue;
    std::string movie = embed->property("value").value_or("");
    if (movie.empty()) movie = embed->property("src").value_or("");
    auto style = embed->style();
    if (!ie6 && style && LowerEquals(style->visibility(), "hidden")) continue;
    RemoveAnnoyance(state::kFlash, movie, embed, document->locationHref(), document->domain());
  }
  for (const auto& object : document->getElementsByTagName("OBJECT")) {
    YieldToMessages();
    if (object) CheckFlashObject(object);
  }
}

void clsIEBrowser::CheckFlashObject(const platform::ElementPtr& element) {
  if (!element) return;
  auto self = weak_from_this().lock();
  const bool ie6 = ctx_.state.ie6OrLater;
  for (const auto& param : element->getElementsByTagName("PARAM")) {
    YieldToMessages();
    std::string name = text::toLower(param->property("Name").value_or(""));
    if (name != "movie" && name != "embedmovie") continue;
    if (!ReadyForRemoval(element, ie6)) continue;
    std::string movie = param->property("value").value_or("");
    if (movie.empty()) movie = GetAttributeText(param, "src", "", 0);
    auto style = element->style();
    bool hidden = style && LowerEquals(style->visibility(), "hidden");
    if (!hidden || ie6) {
      platform::DocumentPtr owner = element->ownerDocument();
      RemoveAnnoyance(state::kFlash, movie, element, owner ? owner->locationHref() : std::string(),
                      owner ? owner->domain() : std::string());
    }
  }
}

void clsIEBrowser::CheckAdNetworkScripts(const platform::DocumentPtr& document) {
  if (!document) return;
  auto self = weak_from_this().lock();
  platform::ElementPtr root = document->documentElement();
  const std::string& name = ctx_.state.adNetworkName;
  const std::string& domain = ctx_.state.adNetworkDomain;
  // Without a domain every script with an address would count as the network's, the page's own
  // among them.
  if (!root || name.empty() || domain.empty() || !root->outerHTMLContains(name)) return;
  for (const auto& element : document->scripts()) {
    if (IsTag(element, {"A", "IMG", "SCRIPT"})) {
      std::string attribute = "src";
      std::string link = GetAttributeText(element, "src", domain, 0);
      if (link.empty()) {
        attribute = "href";
        link = GetAttributeText(element, "href", domain, 0);
      }
      if (!link.empty() &&
          ctx_.Allowed(document->locationHref(), document->domain(), "Block", "1^" + link) != kAllowedByRule) {
        ShowActionStatus(state::kFlash, m_shvIE);
        element->setAttribute(attribute, "");
        element->removeNode(true);
      }
    }
    YieldToMessages();
  }
}

// ---------------------------------------------------------------------------------------------
// Floating layers (kind 2) and web bugs (kind 6)
// ---------------------------------------------------------------------------------------------

void clsIEBrowser::CheckFloatingLists(const platform::DocumentPtr& document) {
  if (!Enabled(state::kFloat) || Suspended() || !document) return;
  auto self = weak_from_this().lock();
  platform::ElementPtr root = document->documentElement();
  if (!root) return;
  if (text::toLower(root->readyState()) == "loading" && !ctx_.state.ie6OrLater) return;
  // The layers are looked for in the document being walked, so frames and a window's first page
  // are covered as well as the page that made the last pop-up request.
  for (const auto& dd : document->getElementsByTagName("DD")) {
    YieldToMessages();
    platform::ElementPtr layer = dd->parentElement();
    while (layer && layer->id().empty()) layer = layer->parentElement();
    if (!layer) continue;
    auto style = layer->style();
    if (!style || LeadingValue(style->left()) <= 0 || LeadingValue(style->top()) <= 0) continue;
    const std::string id = layer->id();
    if (!text::contains(dd->outerHTML(), id + "=")) continue;
    RemoveAnnoyance(state::kFloat, id, layer, document->locationHref(), document->domain());
  }
}

void clsIEBrowser::ScanImages(const platform::DocumentPtr& document) {
  if (!document) return;
  auto self = weak_from_this().lock();
  platform::ElementList images = document->images();
  if (images.empty()) return;
  if (!floatStore_)
    floatStore_ = std::make_unique<store::clsXMLCol>(store::StoreContext{ctx_.platform.files, ctx_.platform.folders});
  auto makeSet = [this] {
    auto set = std::make_unique<store::clsXMLrecordset>(*floatStore_);
    set->OpenXML(kFloatControlXml);
    set->Source("floatcontrol");
    return set;
  };
  if (!floatSetA) {
    floatSetA = makeSet();
    floatEntriesA_.clear();
  }
  if (!floatSetB) {
    floatSetB = makeSet();
    floatEntriesB_.clear();
  }

  // A walk of this window started while this one lets messages run shares the sets and drops
  // them when it ends; this walk keeps its own share and puts them back, so it never works on sets
  // that are gone. The sets stay the window's, though: candidates this walk recorded before the
  // other one ended were taken out (and looked for in its document) by that walk, not this one.
  std::shared_ptr<store::clsXMLrecordset> setA = floatSetA, setB = floatSetB;
  for (const auto& image : images) {
    currentImage = image;
    if (!currentImage || Suspended()) break;
    YieldToMessages();
    if (!floatSetA) floatSetA = setA;
    if (!floatSetB) floatSetB = setB;
    TrackImageContainers(image);
    if (Enabled(state::kWebBug)) CheckWebBug(document, image);
  }

  if (!floatSetA) floatSetA = setA;
  if (!floatSetB) floatSetB = setB;
  RemoveFloatingElements(document);
  if (floatSetA == setA) floatSetA.reset();
  if (floatSetB == setB) floatSetB.reset();
  currentImage.reset();
}

void clsIEBrowser::CheckWebBug(const platform::DocumentPtr& document, const platform::ElementPtr& image) {
  const std::string src = GetAttributeText(image, "src", "", 0);
  std::string width, height, top, left;
  GetElementRect(image, width, height, top, left);
  // An explicit size of zero (or less) marks an image no one is meant to see.
  bool candidate = (!height.empty() && LeadingValue(height) <= 0) || (!width.empty() && LeadingValue(width) <= 0);
  // An image still on its way whose address carries a query: a counter being told something.
  bool complete = LowerEquals(image->property("complete").value_or(""), "true");
  for (char mark : {'?', ';'}) {
    if (candidate || complete) break;
    if (auto p = src.find(mark); p != std::string::npos) candidate = p + 1 < src.size();
  }
  if (!candidate || src.empty() || !IsWebAddress(src) || IsSameSite(src)) return;
  platform::DocumentPtr top2 = m_shvIE ? m_shvIE->document() : nullptr;
  if (ctx_.Allowed(document->locationHref(), top2 ? top2->domain() : std::string(), "Block", "6^" + src) ==
      kAllowedByRule)
    return;
  image->removeNode(true);
  ShowActionStatus(state::kWebBug, m_shvIE);
}

void clsIEBrowser::TrackImageContainers(const platform::ElementPtr& image) {
  if (!Enabled(state::kFloat) || !image) return;
  platform::ElementPtr current;
  platform::ElementPtr previous = AsElement(image->previousSibling());
  if (IsTag(previous, {"DIV", "IFRAME"})) {
    current = previous;
  } else {
    current = image->parentElement();
    if (!IsTag(current, {"DIV", "IFRAME"})) current = current ? current->parentElement() : nullptr;
    if (!IsTag(current, {"DIV", "IFRAME"})) return;
  }
  while (IsTag(current, {"DIV", "IFRAME"})) {
    RecordFloatCandidate(current);
    // The node before it, which must itself be a layer for the climb to go on; only a layer that
    // comes first climbs to its parent.
    platform::ElementPtr before = current->previousSibling();
    platform::ElementPtr next = before ? AsElement(before) : current->parentElement();
    if (!next || GetAttributeText(next, "id", "", 0).empty() || !IsTag(next, {"DIV", "IFRAME"}) ||
        !next->getElementsByTagName("IMG").empty())
      break;
    current = next;
  }
}

void clsIEBrowser::RecordFloatCandidate(const platform::ElementPtr& element) {
  if (!element || !floatSetA || !floatSetB) return;
  const std::string id = element->id();
  // The markup is written out only for an element that gets that far.
  std::optional<std::string> markup;
  auto outer = [&]() -> const std::string& {
    if (!markup) markup = element->outerHTML();
    return *markup;
  };
  bool noId = false;
  if (id.empty())
    noId = (text::contains(outer(), "MAP name=") || !element->getElementsByTagName("SCRIPT").empty()) &&
           !element->getElementsByTagName("TBODY").empty();
  if (id.empty() && !noId) return;

  std::string width, height, top, left;
  GetElementRect(element, width, height, top, left);
  auto style = element->style();
  std::string position = style ? style->position() : std::string();
  std::string zIndex = style ? style->zIndex() : std::string();
  bool positioned = LowerEquals(position, "absolute") || !zIndex.empty() || noId;
  bool iframe = element->tagName() == "IFRAME";
  if (!iframe && !positioned) return;

  if (text::contains(outer(), "onload=" + id)) noId = true;
  bool hiddenish = text::toLower(element->tagName()) != "div" ||
                   (style && LowerEquals(style->visibility(), "hidden")) ||
                   (style && LowerEquals(style->display(), "none"));
  const std::string record = id + "," + top + "," + left + "," + width + "," + height;

  bool shown = (zIndex.empty() && left.empty() && top.empty()) ? !(hiddenish && noId) : !hiddenish;
  if (!text::contains(outer(), "IFRAME") && !text::contains(outer(), "MAP name=") && shown) {
    AddFloatEntry(*floatSetB, floatEntriesB_, record);
  } else if ((!height.empty() || !width.empty() || !left.empty() || !top.empty()) &&
             (iframe || element->readyState() != "uninitialized")) {
    AddFloatEntry(*floatSetA, floatEntriesA_, record);
  }
  YieldToMessages();
}

void clsIEBrowser::RemoveFloatingElements(const platform::DocumentPtr& document) {
  if (!document || !floatSetA || !floatSetB) return;
  auto self = weak_from_this().lock();
  // Removing a layer lets messages run: another walk may drop the members meanwhile.
  std::shared_ptr<store::clsXMLrecordset> setA = floatSetA, setB = floatSetB;
  std::vector<std::string> areas = FloatEntries(*setA);
  std::vector<std::string> layers = FloatEntries(*setB);
  if (areas.empty() || layers.empty()) return;

  auto removeLayer = [this](const platform::ElementPtr& element, const std::string& id) {
    platform::DocumentPtr owner = element->ownerDocument();
    RemoveAnnoyance(state::kFloat, id, element, owner ? owner->locationHref() : std::string(),
                    owner ? owner->domain() : std::string());
  };
  std::vector<FloatEntry> shown;
  std::set<std::string> ids;
  for (const auto& layerText : layers) {
    shown.push_back(ParseFloatEntry(layerText));
    ids.insert(shown.back().id);
  }
  for (const auto& areaText : areas) ids.insert(ParseFloatEntry(areaText).id);
  ElementsById byId(document, ids);
  // A shown layer inside the area of a hidden or framed one goes for each image of it that runs
  // a script when it arrives.
  for (const auto& areaText : areas) {
    FloatEntry a = ParseFloatEntry(areaText);
    for (const auto& b : shown) {
      bool inside = (b.top >= a.top || b.left >= a.left) && a.top + a.height >= b.top + b.height && b.left >= a.left;
      if (!inside) continue;
      platform::ElementPtr element = byId.Find(b.id);
      if (!element) {
        // A layer recorded without an id, or gone since: this pair is passed over.
        reportError("RFE", kModule, "no element with the id \"" + b.id + "\"");
        continue;
      }
      for (const auto& img : element->getElementsByTagName("IMG")) {
        YieldToMessages();
        if (!img->property("onload").value_or("").empty()) removeLayer(element, b.id);
      }
    }
  }
  // Every hidden or framed layer goes.
  setA->Requery();
  setA->MoveFirst();
  while (!setA->Eof()) {
    std::string url = setA->GetField("url");
    if (url.empty()) {
      setA->MoveNext();
      continue;
    }
    FloatEntry a = ParseFloatEntry(url);
    if (platform::ElementPtr element = byId.Find(a.id)) removeLayer(element, a.id);
    setA->Delete();
    // The list no longer holds it: the same layer met again (by a walk that shares the lists) is
    // recorded again.
    floatEntriesA_.erase(url);
  }
}

// ---------------------------------------------------------------------------------------------
// The removal step and the shared helpers
// ---------------------------------------------------------------------------------------------

bool clsIEBrowser::RemoveAnnoyance(std::int32_t kind, const std::string& item, const platform::ElementPtr& element,
                                   const std::string& location, const std::string& domain) {
  if (!Enabled(kind)) return false;
  if (!element) {
    reportError("RP", kModule, "no element to remove for \"" + std::to_string(kind) + "^" + item + "\"");
    return false;
  }
  auto self = weak_from_this().lock();
  if (!ReadyForRemoval(element, ctx_.state.ie6OrLater)) return false;
  if (ctx_.Allowed(location, domain, "Block", std::to_string(kind) + "^" + item) == kAllowedByRule) return false;
  if (kind == state::kFlash) {
    // The movie stops before it goes, so it does not play on from the browser's memory.
    if (text::toUpper(element->tagName()) == "OBJECT") element->callMethod("LoadMovie", {"0", ""});
    if (auto style = element->style()) {
      style->set("visibility", "hidden");
      style->set("display", "none");
      style->set("zIndex", "0");
    }
  }
  element->removeNode(true);
  ShowActionStatus(kind, m_shvIE);
  YieldToMessages();
  return true;
}

bool clsIEBrowser::IsSameSite(const std::string& address) {
  auto noSlash = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '/'), s.end());
    return s;
  };
  platform::DocumentPtr doc = m_shvIE ? m_shvIE->document() : nullptr;
  std::string a = noSlash(HostOf(address, false));
  std::string b = noSlash(HostOf(doc ? doc->domain() : std::string(), false));
  if (a.size() > b.size()) std::swap(a, b);
  return text::endsWith(b, a);
}

void clsIEBrowser::GetElementRect(const platform::ElementPtr& element, std::string& width, std::string& height,
                                  std::string& top, std::string& left) {
  width.clear();
  height.clear();
  top.clear();
  left.clear();
  if (!element) {
    reportError("RE", kModule, "no element to measure");
    return;
  }
  auto style = element->style();
  struct Side {
    std::string& out;
    const char* styleName;
    const char* attribute;
  };
  for (Side side : {Side{width, "width", "Width"}, Side{height, "height", "Height"}, Side{top, "top", "Top"},
                    Side{left, "left", "Left"}}) {
    side.out = style ? style->get(side.styleName) : std::string();
    std::string attribute = GetAttributeText(element, side.attribute, "", 2);
    // An attribute stands in for a style that says nothing, so a size of 0 given only by the
    // attributes is seen; otherwise it counts when it is the larger.
    if (!attribute.empty() && (side.out.empty() || LeadingValue(attribute) > LeadingValue(side.out)))
      side.out = attribute;
  }
}

void clsIEBrowser::YieldToMessages() {
  if (yieldCounter > 10 || ctx_.platform.input.inputPending()) {
    LetMessagesRun();
    yieldCounter = 0;
  }
  yieldCounter += 1;
}

std::string clsIEBrowser::GetAttributeText(const platform::ElementPtr& element, const std::string& name,
                                           const std::string& mustContain, int flags) {
  if (!element) return {};
  // Whether the attribute is there does not depend on flags 2 (the text as written): one look-up
  // answers both questions then.
  std::optional<std::string> found = element->getAttribute(name, flags);
  if ((flags & ~2) != 0) {
    if (!element->getAttribute(name, 2)) return {};
  } else if (!found) {
    return {};
  }
  std::string value = found.value_or("");
  if (value.empty()) return {};
  if (!mustContain.empty() && !text::contains(value, mustContain)) return {};
  return value;
}

}  // namespace vornex::browser
