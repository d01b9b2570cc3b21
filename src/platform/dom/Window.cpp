/*
 * Window answers for its document, the document's address and frames through doc_. Script
 * variables are looked up first through the page host and then among the values read from the
 * page's inline scripts, which setDocument reloads on every navigation.
 */
#include "platform/dom/Window.h"

#include "common/Text.h"
#include "platform/dom/Document.h"
#include "platform/dom/PageHost.h"
#include "platform/dom/ScriptVariables.h"

namespace vornex::dom {

platform::DocumentPtr Window::document() const { return doc_; }

std::string Window::locationURL() const { return doc_ ? doc_->URL() : std::string(); }

std::vector<platform::WindowPtr> Window::frames() const {
  return doc_ ? doc_->frames() : std::vector<platform::WindowPtr>{};
}

void Window::setDocument(std::shared_ptr<Document> doc) {
  doc_ = std::move(doc);
  // Clearing here keeps the last page's variables from outliving it.
  vars_.clear();
  if (!doc_) return;
  doc_->setWindow(shared_from_this());
  // Only scripts without a src attribute are read.
  for (const auto& s : doc_->scripts())
    if (!s->getAttribute("src")) readScriptVariables(s->innerText(), vars_);
}

std::optional<double> Window::scriptVariable(const std::string& name) const {
  std::string n = text::trim(name);
  if (doc_)
    if (auto h = doc_->host())
      if (auto v = h->scriptVariable(*doc_, n)) return *v;
  // An exact name wins; otherwise the first name in map order that is equal ignoring case is used.
  if (auto it = vars_.find(n); it != vars_.end()) return it->second;
  for (const auto& [k, v] : vars_)
    if (text::iequals(k, n)) return v;
  return std::nullopt;
}

}  // namespace vornex::dom
