#include "scenario/Registry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/Text.h"

namespace vornex::scenario {
namespace {

// The usage's words at bracket depth 0 ("[at X Y]" is one word here).
std::vector<std::string> topLevelWords(const std::string& usage) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : usage) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (depth < 0) throw std::logic_error("unbalanced ] in usage: " + usage);
    if ((c == ' ' || c == '\t') && depth == 0) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (depth != 0) throw std::logic_error("unbalanced [ in usage: " + usage);
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool isLiteral(const std::string& w) {
  if (w.empty() || w[0] == '[' || w[0] == '<') return false;
  return std::none_of(w.begin(), w.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }) &&
         w.find("...") == std::string::npos;
}

// The most words an optional group can take (of its alternatives, the longest).
std::size_t maxOf(const std::string& inner) {
  std::size_t most = 0, n = 0;
  for (const auto& w : topLevelWords(inner)) {
    if (w.rfind("<<", 0) == 0) break;  // a body, not words
    if (w == "|") {
      most = std::max(most, n);
      n = 0;
      continue;
    }
    if (w.find("...") != std::string::npos) return Registry::kUnbounded;
    std::size_t k = w[0] == '[' ? maxOf(w.substr(1, w.size() - 2)) : 1;
    if (k == Registry::kUnbounded) return k;
    n += k;
  }
  return std::max(most, n);
}

// How many of the form's literals, in order, the statement says; mismatch tells whether one
// it has words for says something else.
std::size_t literalsMatched(const FormInfo& f, const Statement& s, bool& mismatch) {
  std::size_t n = 0;
  mismatch = false;
  for (const auto& [at, words] : f.literals) {
    if (at + 1 >= s.words.size()) return n;  // too few words to say; counts decide
    if (std::find(words.begin(), words.end(), s.words[at + 1]) == words.end()) {
      mismatch = true;
      return n;
    }
    ++n;
  }
  return n;
}

// One word of a usage against one word of a statement: a literal (or one of its alternatives)
// must be said exactly; a placeholder takes any word.
bool wordFits(const std::string& pattern, const std::string& word) {
  if (!isLiteral(pattern)) return true;
  auto alternatives = text::split(pattern, "|");
  return std::find(alternatives.begin(), alternatives.end(), word) != alternatives.end();
}

// The alternatives of an optional group, split at its top-level " | ".
std::vector<std::vector<std::string>> alternativesOf(const std::string& inner) {
  std::vector<std::vector<std::string>> out(1);
  for (const auto& w : topLevelWords(inner)) {
    if (w == "|") out.emplace_back();
    else out.back().push_back(w);
  }
  return out;
}

// Whether the statement's words from wi on say the usage's words from pi on, every one of them:
// optional groups taken or left out, repeated words as many times as there are words for them.
bool wordsFit(const std::vector<std::string>& pattern, std::size_t pi, const std::vector<std::string>& words,
              std::size_t wi) {
  if (pi == pattern.size()) return wi == words.size();
  const std::string& p = pattern[pi];
  if (p.rfind("<<", 0) == 0) return true;  // a body: nothing after it counts as words
  if (p[0] == '[') {
    for (const auto& alternative : alternativesOf(p.substr(1, p.size() - 2))) {
      std::vector<std::string> taken = alternative;
      taken.insert(taken.end(), pattern.begin() + static_cast<std::ptrdiff_t>(pi) + 1, pattern.end());
      if (wordsFit(taken, 0, words, wi)) return true;
    }
    return wordsFit(pattern, pi + 1, words, wi);
  }
  if (std::size_t dots = p.find("..."); dots != std::string::npos) {
    const std::string one = p.substr(0, dots);
    for (std::size_t k = wi; k < words.size() && wordFits(one, words[k]); ++k)
      if (wordsFit(pattern, pi + 1, words, k + 1)) return true;
    return false;
  }
  return wi < words.size() && wordFits(p, words[wi]) && wordsFit(pattern, pi + 1, words, wi + 1);
}

bool fits(const FormInfo& f, const Statement& s) {
  std::vector<std::string> words(s.words.begin() + 1, s.words.end());
  return wordsFit(topLevelWords(f.usage), 0, words, 0);
}

}  // namespace

std::string CommandInfo::usage() const {
  std::vector<std::string> u;
  for (const auto& f : forms) u.push_back(f.usage);
  return text::join(u, " | ");
}

std::vector<std::string> Registry::splitForms(const std::string& usage) {
  std::vector<std::string> forms;
  std::string cur;
  for (const auto& w : topLevelWords(usage)) {
    if (w == "|") {
      forms.push_back(cur);
      cur.clear();
    } else {
      cur += (cur.empty() ? "" : " ") + w;
    }
  }
  forms.push_back(cur);
  return forms;
}

FormInfo Registry::parseForm(const std::string& usage) {
  FormInfo f;
  f.usage = usage;
  bool fixed = true;  // every word so far sat at one place
  for (const auto& w : topLevelWords(usage)) {
    if (w.rfind("<<", 0) == 0) {
      f.body = true;
      break;
    }
    if (w[0] == '[') {
      std::size_t k = maxOf(w.substr(1, w.size() - 2));
      f.maxWords = (k == kUnbounded || f.maxWords == kUnbounded) ? kUnbounded : f.maxWords + k;
      fixed = false;
      continue;
    }
    if (w.find("...") != std::string::npos) {
      ++f.minWords;
      f.maxWords = kUnbounded;
      fixed = false;
      continue;
    }
    if (fixed && isLiteral(w)) f.literals.push_back({f.minWords, text::split(w, "|")});
    ++f.minWords;
    if (f.maxWords != kUnbounded) ++f.maxWords;
  }
  return f;
}

void Registry::add(std::string name, std::string help, std::vector<Form> forms) {
  if (find(name)) throw std::logic_error("scenario command registered twice: " + name);
  if (forms.empty()) throw std::logic_error("scenario command without a form: " + name);
  CommandInfo c{std::move(name), std::move(help), {}};
  for (auto& form : forms) {
    FormInfo f = parseForm(form.usage);
    f.run = std::move(form.run);
    c.forms.push_back(std::move(f));
  }
  commands_.push_back(std::move(c));
}

void Registry::add(std::string name, std::string usage, std::string help, Handler run) {
  std::vector<Form> forms;
  for (auto& u : splitForms(usage)) forms.push_back({std::move(u), run});
  add(std::move(name), std::move(help), std::move(forms));
}

const CommandInfo* Registry::find(const std::string& name) const {
  for (const auto& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

const FormInfo& Registry::match(const CommandInfo& command, const Statement& s) {
  // The forms whose literals all say what the statement says, most specific (most literals) first:
  // the first of that tier whose word count fits runs. A statement that says a form's literals but
  // has too few or too many words is that form's usage error, even when a vaguer form would take it.
  std::size_t best = 0, leading = 0;
  std::vector<const FormInfo*> tier, near;
  for (const auto& f : command.forms) {
    bool mismatch = false;
    std::size_t m = literalsMatched(f, s, mismatch);
    if (!mismatch) {
      if (tier.empty() || m > best) {
        tier.clear();
        best = m;
      }
      if (m == best) tier.push_back(&f);
    }
    // For the error: the forms the statement came closest to (most leading literals said).
    if (near.empty() || m > leading) {
      near.clear();
      leading = m;
    }
    if (m == leading) near.push_back(&f);
  }
  for (const FormInfo* f : tier)
    if (fits(*f, s)) return *f;
  const auto& shown = !tier.empty() && best > 0 ? tier : near;
  std::vector<std::string> u;
  if (leading > 0 || (!tier.empty() && best > 0))
    for (const FormInfo* f : shown) u.push_back(f->usage);
  else u.push_back(command.usage());
  throw ScenarioError("usage: " + command.name + " " + text::join(u, " | "));
}

}  // namespace vornex::scenario
