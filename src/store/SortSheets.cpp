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
struct TransformFree {
  void operator()(xsltTransformContext* c) const {
    if (c != nullptr) xsltFreeTransformContext(c);
  }
};

}  // namespace

XmlDocPtr applySortSheet(const xmlDoc* doc, std::string_view sheet, const std::string& sortorder,
                         const std::string& sortfield) {
  if (doc == nullptr) return nullptr;
  XmlDocPtr sheetDoc = parseXml(clsXMLdom::LoadResourceXSL(sheet));
  if (!sheetDoc) {
    reportError("applySortSheet", "SortSheets", "no sort sheet " + std::string(sheet));
    return nullptr;
  }
  // The compiled sheet owns its document from here on.
  std::unique_ptr<xsltStylesheet, SheetFree> style(xsltParseStylesheetDoc(sheetDoc.get()));
  if (!style) return nullptr;
  sheetDoc.release();

  // Parameters are XPath expressions to the processor; ours are plain values, so each is given as
  // a string literal.
  std::string order = xpathLiteral(sortorder);
  std::string field = xpathLiteral(sortfield);
  const char* params[] = {"sortorder", order.c_str(), "sortfield", field.c_str(), nullptr};

  std::unique_ptr<xsltTransformContext, TransformFree> ctxt(
      xsltNewTransformContext(style.get(), const_cast<xmlDoc*>(doc)));
  if (!ctxt) return nullptr;
  xsltSetTransformErrorFunc(ctxt.get(), nullptr, ignoreTransformError);
  XmlDocPtr result(
      xsltApplyStylesheetUser(style.get(), const_cast<xmlDoc*>(doc), params, nullptr, nullptr, ctxt.get()));
  const bool failed = ctxt->state != XSLT_STATE_OK;
  ctxt.reset();
  if (!result) return nullptr;

  // The result shares the processor's name dictionary; a fresh parse gives a document like all
  // the others, free to be copied into and out of.
  xmlChar* raw = nullptr;
  int size = 0;
  xsltSaveResultToString(&raw, &size, result.get(), style.get());
  XmlCharPtr mem(raw);
  result.reset();
  if (failed || !mem) return nullptr;
  return parseXml(std::string_view(reinterpret_cast<const char*>(mem.get()), static_cast<std::size_t>(size)));
}

}  // namespace vornex::store
