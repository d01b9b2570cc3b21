#include "store/SortSheets.h"

#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "common/ErrorLog.h"
#include "store/XPathQuote.h"
#include "store/clsXMLdom.h"

namespace vornex::store {
namespace {

void ignoreTransformError(void*, const char*, ...) {}

struct SheetFree {
  void operator()(xsltStylesheet* s) const {
    if (s != nullptr) xsltFreeStylesheet(s);
  }
};

}  // namespace

XmlDocPtr ApplySortSheet(const xmlDoc* doc, std::string_view sheet, const std::string& sortorder,
                         const std::string& sortfield) {
  if (doc == nullptr) return nullptr;
  XmlDocPtr sheetDoc = ParseXml(clsXMLdom::LoadResourceXSL(sheet));
  if (!sheetDoc) {
    reportError("ApplySortSheet", "SortSheets", "no sort sheet " + std::string(sheet));
    return nullptr;
  }
  // The compiled sheet owns its document from here on.
  std::unique_ptr<xsltStylesheet, SheetFree> style(xsltParseStylesheetDoc(sheetDoc.get()));
  if (!style) return nullptr;
  sheetDoc.release();

  // Parameters are XPath expressions to the processor; ours are plain values, so each is given as
  // a string literal.
  std::string order = XPathLiteral(sortorder);
  std::string field = XPathLiteral(sortfield);
  const char* params[] = {"sortorder", order.c_str(), "sortfield", field.c_str(), nullptr};

  xsltTransformContextPtr ctxt = xsltNewTransformContext(style.get(), const_cast<xmlDoc*>(doc));
  if (ctxt == nullptr) return nullptr;
  xsltSetTransformErrorFunc(ctxt, nullptr, ignoreTransformError);
  xmlDoc* result = xsltApplyStylesheetUser(style.get(), const_cast<xmlDoc*>(doc), params, nullptr, nullptr, ctxt);
  bool failed = ctxt->state != XSLT_STATE_OK;
  xsltFreeTransformContext(ctxt);
  if (result == nullptr) return nullptr;

  // The result shares the processor's name dictionary; a fresh parse gives a document like all
  // the others, free to be copied into and out of.
  xmlChar* mem = nullptr;
  int size = 0;
  xsltSaveResultToString(&mem, &size, result, style.get());
  xmlFreeDoc(result);
  if (failed || mem == nullptr) {
    if (mem != nullptr) xmlFree(mem);
    return nullptr;
  }
  XmlDocPtr out = ParseXml(std::string_view(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size)));
  xmlFree(mem);
  return out;
}

}  // namespace vornex::store
