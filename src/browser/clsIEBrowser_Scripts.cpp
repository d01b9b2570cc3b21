// The script half of the page walk: advertising driven by script rather than sitting in the page
// as an element. A page that sends itself elsewhere after a few seconds is sent there at once, a
// setTimeout of a few seconds is cut to one, dialogs are no longer opened, and handlers that raise
// message boxes are emptied. Every candidate is put to the ad-control decision first.
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "browser/basAddress.h"
#include "browser/clsIEBrowser.h"
#include "common/Text.h"

namespace vornex::browser {
namespace {

constexpr std::size_t npos = std::string::npos;

// Text as the numeric reading of the time took it: a number in full, blanks around it allowed.
bool IsNumeric(const std::string& s) {
  std::string t = text::trim(text::replaceAll(text::replaceAll(s, "\r", " "), "\n", " "));
  if (t.empty()) return false;
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return false;
  // strtod also reads "inf", "nan" and hexadecimal; a delay is written in decimal digits.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  return true;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

// The first line break at or after from; npos when there is none.
std::size_t NextLineBreak(const std::string& s, std::size_t from) { return s.find_first_of("\r\n", from); }

// The last segment of an address's path, lower-cased: "index.html" for "http://h/d/index.html?x".
std::string FileNameOf(const std::string& address) {
  std::string a = address.substr(0, address.find_first_of("?#"));
  auto scheme = a.find("://");
  std::size_t from = scheme == npos ? 0 : scheme + 3;
  auto slash = a.rfind('/');
  if (slash == npos || slash < from) return {};
  return text::toLower(a.substr(slash + 1));
}

// The refresh stays on the page when the target, scheme aside, begins with the page's own address.
// A target written relative to the page always begins so once resolved ("next.html" from
// "http://h/d/" is "http://h/d/next.html"): it stays only when what follows is no more than a query
// or a fragment.
bool SamePage(const std::string& pageAddress, const std::string& target, bool relative) {
  std::string page = StripScheme(pageAddress);
  std::string to = StripScheme(target);
  if (!text::startsWith(to, page)) return false;
  if (!relative || page.empty()) return true;
  std::string after = to.substr(page.size());
  return after.empty() || after[0] == '?' || after[0] == '#';
}

// Where a page may send its window on its own: web addresses only. A refresh to file:, javascript:
// or the browser's own pages is the page's business, never a navigation the program starts for it.
bool IsWebTarget(const std::string& target) {
  return text::istartsWith(target, "http://") || text::istartsWith(target, "https://");
}

// The element's innerHTML is empty: it holds nothing, or only empty text. Asked without writing
// the markup out, which for a body is the whole page.
bool EmptyMarkup(const platform::ElementPtr& element) {
  for (platform::ElementPtr child = element->firstChild(); child; child = child->nextSibling())
    if (child->nodeType() != platform::NodeType::Text || !child->nodeValue().empty()) return false;
  return true;
}

// A refresh address as written: blanks and one pair of quotes around it dropped.
std::string CleanRefreshTarget(std::string target) {
  target = text::trim(target);
  if (target.size() >= 2 && (target.front() == '\'' || target.front() == '"') && target.back() == target.front())
    target = target.substr(1, target.size() - 2);
  else if (!target.empty() && (target.front() == '\'' || target.front() == '"')) target = target.substr(1);
  return text::trim(target);
}

}  // namespace

void clsIEBrowser::ScanScripts(const platform::DocumentPtr& document) {
  if (!document) return;
  if (!Enabled(state::kTimer) && !Enabled(state::kDialog) && !Enabled(state::kMsgBox)) return;
  if (scriptScanGuard || Suspended()) return;
  auto self = weak_from_this().lock();
  ScanScriptsBody(document);
  scriptScanGuard = false;
}

void clsIEBrowser::ScanScriptsBody(const platform::DocumentPtr& document) {
  const std::string location = document->locationHref();
  const std::string domain = document->domain();
  platform::ElementPtr body = document->body();

  // A timed refresh that leaves the page: followed at once.
  if (Enabled(state::kTimer) && body) {
    std::string previousStripped;
    for (const auto& head : document->getElementsByTagName("HEAD")) {
      for (const auto& meta : head->getElementsByTagName("META")) {
        YieldToMessages();
        if (text::toLower(meta->property("httpEquiv").value_or("")) != "refresh") continue;
        // A page that is nothing but a redirect is left alone, and nothing else in it is scanned.
        if (EmptyMarkup(body)) return;
        const std::string content = meta->property("content").value_or("");
        std::size_t semicolon = content.find(';');
        double delay = semicolon != npos && semicolon >= 1 ? text::leadingNumber(content.substr(0, semicolon))
                                                           : (semicolon == npos ? 0 : 1);
        if (!(delay > 1 && delay < 15)) continue;

        std::string target;
        if (auto u = text::toLower(content).find("url="); u != npos) target = content.substr(u + 4);
        else if (semicolon != npos) target = content.substr(semicolon + 1);
        target = CleanRefreshTarget(target);
        // A target given relative to the page is completed as a browser does: against the page's
        // own address.
        const bool relative = !text::istartsWith(target, "htt");
        if (relative) target = resolveAddress(location, target);
        if (!IsWebTarget(target)) continue;

        const std::string browserUrl = m_shvIE ? m_shvIE->locationURL() : std::string();
        if (location == browserUrl || (browserUrl + "/") == previousStripped) {
          // The site's index page is the page itself.
          std::string file = FileNameOf(target);
          if ((file == "index.html" || file == "index.htm") &&
              text::iequals(HostOf(target, true), HostOf(location, true)))
            target = location;
        }
        std::string stripped = StripScheme(target);
        previousStripped = stripped;
        if (domain == stripped || domain + "/" == stripped) target = location;

        if (SamePage(location, target, relative)) continue;
        if (meta->readyState() != "complete") continue;

        // The frame the page sits in, so the target loads where the page was.
        std::string frameName;
        platform::DocumentPtr top = m_shvIE ? m_shvIE->document() : nullptr;
        platform::WindowPtr own = document->parentWindow();
        std::string ownName = own ? own->name() : std::string();
        if (top) {
          auto frames = top->frames();
          if (frames.size() == 1) {
            frameName = ownName;
          } else if (frames.size() > 1 && !ownName.empty()) {
            for (const auto& f : frames)
              if (f && f->name() == ownName) frameName = ownName;
          }
        }
        if (ctx_.Allowed(location, domain, "Block", "3^" + stripped) != kAllowedByRule) {
          scriptScanGuard = true;
          if (m_shvIE) {
            m_shvIE->setStatusText("Ad Vornex cancelling timer ad...");
            m_shvIE->navigate2(target, "", frameName);
          }
          ShowActionStatus(state::kTimer, m_shvIE);
          return;
        }
      }
    }
  }

  // Only a page whose markup names one of the kinds (or whose body has a handler that may raise a
  // message box) is scanned further. The markup is searched for all of them at once, and written
  // out only as far as the first one found.
  platform::ElementPtr root = document->documentElement();
  auto bodyHandler = [&](const char* name) { return body ? body->property(name) : std::nullopt; };
  bool candidate =
      Enabled(state::kMsgBox) && (bodyHandler("onload") || bodyHandler("onunload") || bodyHandler("onbeforeunload"));
  std::vector<std::string_view> marks;
  if (Enabled(state::kTimer)) marks.push_back("setTimeout(");
  if (Enabled(state::kDialog)) marks.insert(marks.end(), {"showModelessDialog(", "showModalDialog("});
  if (Enabled(state::kMsgBox)) marks.push_back("SCRIPT event=");
  if (!candidate) candidate = root && !marks.empty() && root->outerHTMLContainsAny(marks);
  if (!candidate) return;

  std::string handled;  // every handled call text, each followed by "^"
  auto checkBodyHandlers = [&](const platform::ElementPtr& script) {
    static constexpr std::pair<const char*, const char*> kHandlers[] = {
        {"onLoad", "onload"}, {"onUnload", "onunload"}, {"onBeforeUnload", "onbeforeunload"}};
    for (const auto& [handlerName, property] : kHandlers) {
      if (!body) break;
      std::string code = body->property(property).value_or("");
      if (CheckMessageBoxHandler(handlerName, script, document, code)) body->setProperty(property, "");
    }
  };

  platform::ElementList scripts = document->scripts();
  for (const auto& script : scripts) {
    YieldToMessages();
    if (!script || script->readyState() == "loading") continue;

    if (Enabled(state::kDialog)) {
      for (const char* dialog : {"showModelessDialog", "showModalDialog"}) {
        std::string source = script->property("text").value_or("");
        if (!text::contains(source, dialog)) continue;
        if (ctx_.Allowed(location, domain, "Block", "4^" + source) == kAllowedByRule) continue;
        script->setProperty("text", text::replaceAll(source, dialog, "onError"));
        ShowActionStatus(state::kDialog, m_shvIE);
      }
    }

    if (Enabled(state::kTimer)) {
      // The text is read afresh for each call: a cut timer has changed it.
      auto text = [&] { return script->property("text").value_or(""); };
      for (std::size_t p = text().find("setTimeout("); p != npos; p = text().find("setTimeout(", p + 1))
        if (!CutTimer(script, p, location, domain, handled)) break;
    }

    if (Enabled(state::kMsgBox)) {
      checkBodyHandlers(script);
      std::string event = text::toLower(script->property("event").value_or(""));
      if (event == "onunload" || event == "onload" || event == "onbeforeunload" || event == "onclick") {
        const std::string source = script->property("text").value_or("");
        std::string code = source;
        CheckMessageBoxHandler(source, script, document, code);
      }
    }
  }
  // The body's handlers are the page's own: a page without any script element would otherwise keep
  // an onload alert that the same page with one script loses.
  if (scripts.empty() && Enabled(state::kMsgBox)) checkBodyHandlers(nullptr);
}

bool clsIEBrowser::CutTimer(const platform::ElementPtr& script, std::size_t p, const std::string& location,
                            const std::string& domain, std::string& handled) {
  const std::string source = script->property("text").value_or("");
  // The first argument, quoted or not, and the comma after it.
  const std::size_t argStart = p + 11;
  std::string quote;
  std::size_t comma = npos;  // where the quote text ends and the comma begins
  char c = argStart < source.size() ? source[argStart] : '\0';
  if (c == '"' || c == '\'' || c == '\\') {
    quote = std::string(1, c);
    comma = source.find(quote + ",", argStart);
    if (comma == npos) {
      quote = std::string(1, c) + "'";
      comma = source.find(quote + ",", argStart);
    }
  } else {
    comma = source.find(',', argStart);
  }
  if (comma == npos) return false;

  std::int32_t commaPos = static_cast<std::int32_t>(comma);
  std::int32_t delay = 0;
  GetTimeout(script, static_cast<std::int32_t>(p), commaPos, quote, delay);
  while (delay == 0) {
    // A comma inside the first argument: the next one on the same line is tried.
    std::size_t from = static_cast<std::size_t>(commaPos) + quote.size() + 1;
    std::size_t next = source.find(',', from);
    std::size_t lineEnd = NextLineBreak(source, from);
    if (next == npos || (lineEnd != npos && next > lineEnd)) {
      delay = 1;
      break;
    }
    commaPos = static_cast<std::int32_t>(next - quote.size());
    GetTimeout(script, static_cast<std::int32_t>(p), commaPos, quote, delay);
  }

  std::size_t close = source.find(')', static_cast<std::size_t>(commaPos) + quote.size());
  if (close == npos) return true;
  const std::string call = source.substr(p, close - p + 1);
  if (text::contains(handled, call + "^")) return true;
  handled += call + "^";

  // Looked up without learning: a timer no rule allows is cut, unless the rule the look-up ended
  // on was last used more than ten seconds ago.
  std::string none;
  if (ctx_.Allowed(location, domain, none, "3^" + call) == kAllowedByRule) return true;
  bool toCut = true;
  if (store::clsXMLrecordset* rs = ctx_.host.AdRecordset(); rs && !rs->Eof()) {
    if (auto stamp = DateTime::parse(rs->GetField("add_time")))
      if (*stamp < ctx_.platform.clock.now().addSeconds(-10)) toCut = false;
  }

  std::string d = GetTimeout(script, static_cast<std::int32_t>(p), commaPos, quote, delay);
  std::string rewritten = text::replaceAll(call, "," + d + ")", ",1000)");
  rewritten = text::replaceAll(rewritten, ", " + d + ")", ",1000)");

  if (toCut && delay >= 2000 && delay <= 19000) {
    bool cut = false;
    platform::DocumentPtr owner = script->ownerDocument();
    bool loading = owner && owner->readyState() == "loading";
    if (!loading) {
      script->setProperty("defer", "True");
      std::string now = script->property("text").value_or("");
      cut = script->setProperty("text", text::replaceAll(now, call, rewritten));
      handled += rewritten + "^";
    }
    if (cut || loading) {
      ctx_.Allowed(location, domain, "Block", "3^" + call);
      ShowActionStatus(state::kTimer, m_shvIE);
    }
  } else if (toCut && !text::contains(handled, rewritten + "^")) {
    // Outside the range a timer is no ad: that is remembered, so it is decided by rule next time.
    ctx_.Allowed(location, domain, "Allow", "3^" + call);
  }
  return true;
}

std::string clsIEBrowser::GetTimeout(const platform::ElementPtr& script, std::int32_t /*start*/, std::int32_t& commaPos,
                                     const std::string& quote, std::int32_t& delay) {
  if (!script) return {};
  const std::string source = script->property("text").value_or("");
  if (commaPos < 0) return {};
  auto after = [&](std::int32_t pos) { return static_cast<std::size_t>(pos) + quote.size() + 1; };
  std::size_t close = source.find(')', after(commaPos));
  // A ")" inside a quoted string belongs to the string, not to the call.
  while (close != npos && close + 1 < source.size() && source[close + 1] == '"') {
    commaPos = static_cast<std::int32_t>(close + 1);
    close = source.find(')', after(commaPos));
  }
  if (close == npos) return {};
  std::size_t from = after(commaPos);
  std::string arg = from <= close ? source.substr(from, close - from) : std::string();
  if (delay != 0) return arg;

  double value = text::leadingNumber(WithoutBlanks(arg));
  bool failed = false;
  if (!IsNumeric(arg)) {
    // A delay held in a page variable, or a product, sum or difference of numbers and variables.
    platform::DocumentPtr owner = script->ownerDocument();
    platform::WindowPtr window = owner ? owner->parentWindow() : nullptr;
    auto operand = [&](const std::string& text, bool& ok) -> double {
      std::string t = WithoutBlanks(text);
      if (IsNumeric(t)) return std::strtod(t.c_str(), nullptr);
      std::optional<double> v = window ? window->scriptVariable(t) : std::nullopt;
      if (!v) ok = false;
      return v.value_or(0);
    };
    bool ok = true;
    double variable = operand(arg, ok);
    if (ok) value = variable;
    failed = !ok;
    if (value == 0) {
      for (char op : {'*', '+', '-'}) {
        std::size_t at = arg.find(op);
        if (at == npos) continue;
        bool both = true;
        double left = operand(arg.substr(0, at), both);
        double right = operand(arg.substr(at + 1), both);
        // An operand that can't be read leaves the delay unread.
        if (both) value = op == '*' ? left * right : op == '+' ? left + right : left - right;
        failed = !both;
        break;
      }
    }
  }
  if (value > 2147483647.0) value = 2147483647.0;
  if (value < -2147483647.0) value = -2147483647.0;
  delay = static_cast<std::int32_t>(value);
  if (delay < 0) delay = 7000;
  if (!failed && delay == 0) delay = 1;
  return arg;
}

bool clsIEBrowser::CheckMessageBoxHandler(const std::string& handlerName, const platform::ElementPtr& element,
                                          const platform::DocumentPtr& document, std::string& code) {
  if (code.empty() || !document) return false;
  auto has = [&](std::initializer_list<const char*> marks) {
    for (const char* m : marks)
      if (text::contains(code, m)) return true;
    return false;
  };
  // The code itself raises a box (or sets the home page), as against only calling a function the
  // script mentions.
  const bool raises = has({"prompt(", "alert(", "confirm(", "MsgBox", "setHomePage("});
  bool suspicious = raises;
  const std::string elementText = element ? element->property("text").value_or("") : std::string();
  const std::string event = element ? element->property("event").value_or("") : std::string();
  if (!suspicious && element) {
    bool scriptRaises = false;
    for (const char* m : {"prompt(", "confirm(", "MsgBox", "setHomePage("})
      if (text::contains(elementText, m)) scriptRaises = true;
    if (scriptRaises || !event.empty()) {
      std::size_t paren = code.find('(', 1);
      if (paren == npos) {
        suspicious = event == code;
      } else {
        // The handler calls a function: it is suspicious when the script mentions that function.
        if (!text::startsWith(code, "function")) {
          code = code.substr(0, paren);
        } else if (auto brace = code.find('{'); brace != npos) {
          std::string part = code.substr(brace + 1);
          std::size_t close = part.find(')');
          std::size_t lineBreak = NextLineBreak(part, 1);
          std::size_t semicolon = part.find(';');
          if (close != npos && (lineBreak == npos || close < lineBreak) && (semicolon == npos || close < semicolon))
            code = part.substr(0, close + 1);
        }
        if (auto lf = code.rfind('\n'); lf != npos) code = code.substr(lf + 1);
        suspicious = code != "function" && text::contains(elementText, code);
      }
    }
  }
  if (!suspicious) return false;
  if (ctx_.Allowed(document->locationHref(), document->domain(), "Block", "5^" + code) == kAllowedByRule) return false;
  ShowActionStatus(state::kMsgBox, m_shvIE);
  // A script bound to an event is the handler itself: when its own text raises the box, counting it
  // and learning the rule while leaving it in the page would report a removal that never happened.
  const bool ownTextRaises = raises && handlerName == elementText;
  if (element && !event.empty() && (event == code || ownTextRaises)) {
    if (element->tagName() == "A") element->setProperty(handlerName, "junk");
    else if (document->readyState() != "loading") element->removeNode(true);
  }
  return true;
}

}  // namespace vornex::browser
