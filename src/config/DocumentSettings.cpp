/*
 * Applies settings documents through the shared flag code alone, so no guarded command runs and no
 * password is asked. It saves when asked and then lets the mode follow.
 */
#include "config/DocumentSettings.h"

namespace vornex::config {

bool DocumentSettings::ApplyAll(bool, const std::string& name, bool save) {
  for (const auto& [docName, doc] : documents_.cXML()) {
    if (docName == "stats" || (!name.empty() && name != docName) || !doc) continue;
    ApplyDocumentFlags(state_, docName, xmlDocGetRootElement(doc), hooks_);
    if (save)
      if (store::clsXMLdom* d = documents_.GetXMLDoc(docName)) d->Save();
  }
  return true;
}

void DocumentSettings::SaveSettings(const std::string& name, bool save) {
  ApplyAll(true, name, save);
  // While busy, the documents are still applied and saved, but the mode label and the mode hook
  // are left as they are.
  if (state_.busy) return;
  // The mode is applied afresh, whatever it was.
  state_.appliedModeLabel.clear();
  if (hooks_.vornMode) hooks_.vornMode();
}

}  // namespace vornex::config
