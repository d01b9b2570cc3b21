// Any value put into a filter through the quoting helper: the filter is always valid, and it
// selects exactly the record whose field was stored with that same value, never another.
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/LiveDocument.h"
#include "store/XPathQuote.h"
#include "store/XmlDoc.h"

using namespace vornex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  store::XmlDocPtr doc = store::parseXml(
      "<?xml version=\"1.0\"?><adcontrol><links><link>other</link><site>x</site></links>"
      "<links><link/><site>x</site></links><links><link>'</link><site>x</site></links></adcontrol>");
  if (!doc) __builtin_trap();
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* second = store::firstElementChild(store::firstElementChild(root)->next, "link");
  store::setNodeText(second, value, nullptr);
  const std::string literal = store::xpathLiteral(value);
  for (const std::string& filter :
       {"adcontrol/links[link = " + literal + "]", "adcontrol/links[link = " + literal + " and site = 'x']",
        "adcontrol/links[contains(link, " + literal + ") and link = " + literal + "]"}) {
    auto found = store::selectNodes(doc.get(), filter);
    if (!found) __builtin_trap();  // never "not a valid filter"
    bool second_found = false;
    for (xmlNode* n : *found) {
      if (store::nodeText(store::firstElementChild(n, "link")) != store::nodeText(second)) __builtin_trap();
      if (n == second->parent) second_found = true;
    }
    if (!second_found) __builtin_trap();
  }
  return 0;
}
