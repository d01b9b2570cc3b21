#include "store/XmlDoc.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vornex::store {
namespace {

const char* cstr(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* xstr(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

void ignoreXPathError(void*, xmlError*) {}

struct BufferFree {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};
struct XPathContextFree {
  void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};

// Dumps one node (or the top-level nodes of a document) as UTF-8 without a declaration.
std::string dumpUtf8(const xmlNode* node) {
  std::string out;
  std::unique_ptr<xmlBuffer, BufferFree> buf(xmlBufferCreate());
  if (!buf) return out;
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL);
  if (ctxt != nullptr) {
    xmlSaveTree(ctxt, const_cast<xmlNode*>(node));
    xmlSaveClose(ctxt);  // flushes into the buffer and frees the context
    out.assign(cstr(xmlBufferContent(buf.get())), static_cast<std::size_t>(xmlBufferLength(buf.get())));
  }
  return out;
}

struct Markup {
  std::size_t nodes = 0;           // nodes the library would make of the text
  std::size_t mostAttributes = 0;  // attributes of the start tag that has the most
};

// How many nodes the library would make of the text: elements, runs of text, comments,
// processing instructions, and two for each attribute (the attribute and its text); and the
// most attributes one start tag carries. Counted from the markup alone, in one pass, before
// anything is built.
Markup measure(std::string_view s) {
  Markup m;
  std::size_t& nodes = m.nodes;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    std::size_t e = s.find(end, i);
    i = e == std::string_view::npos ? s.size() : e + end.size();
  };
  while (i < s.size()) {
    std::size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) lt = s.size();
    if (lt > i) ++nodes;  // text
    i = lt;
    if (i >= s.size()) break;
    std::string_view rest = s.substr(i);
    ++nodes;
    if (rest.substr(0, 4) == "<!--") {
      skipPast("-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      skipPast("]]>");
    } else if (rest.substr(0, 2) == "<?") {
      skipPast("?>");
    } else if (rest.substr(0, 2) == "<!") {
      std::size_t gt = s.find('>', i), sub = s.find('[', i);
      if (sub < gt) skipPast("]");
      skipPast(">");
    } else if (rest.substr(0, 2) == "</") {
      --nodes;
      skipPast(">");
    } else {
      // A start tag: its attributes, up to the '>' outside any quoted value.
      std::size_t attributes = 0;
      for (++i; i < s.size() && s[i] != '>'; ++i) {
        if (s[i] == '=') ++attributes;
        if (s[i] == '"' || s[i] == '\'') {
          std::size_t q = s.find(s[i], i + 1);
          i = q == std::string_view::npos ? s.size() - 1 : q;
        }
      }
      ++i;
      nodes += 2 * attributes;
      m.mostAttributes = std::max(m.mostAttributes, attributes);
    }
  }
  return m;
}

}  // namespace

void XmlDocFree::operator()(xmlDoc* d) const {
  if (d != nullptr) xmlFreeDoc(d);
}

void XmlNodeFree::operator()(xmlNode* n) const {
  if (n == nullptr) return;
  xmlUnlinkNode(n);
  xmlFreeNode(n);
}

void XmlCharFree::operator()(xmlChar* s) const {
  if (s != nullptr) xmlFree(s);
}

XmlDocPtr parseXml(std::string_view text, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return XmlDocPtr();
  };
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return refuse("too large");
  // Each node of the tree takes 120 bytes (maxXmlNodesFor). Refusing a text denser than our
  // documents before it is built keeps what any document costs in proportion to its size.
  const Markup markup = measure(text);
  if (markup.nodes > maxXmlNodesFor(text.size())) return refuse("holds more elements than a document of its size");
  if (markup.mostAttributes > kMaxXmlAttributes) return refuse("has an element with more attributes than any document");
  std::unique_ptr<xmlParserCtxt, ParserFree> ctxt(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr));
  if (!ctxt) return refuse("out of memory");
  // The document keeps a name dictionary of its own: an element name, and the indentation or a
  // short text repeated on many lines ("-1", "Yes"), is held once, and texts under sixteen bytes
  // sit inside their node. Its strings belong to this document alone: a node goes to another
  // document only as a copy made for that document (xmlDocCopyNode), never moved, since the
  // other document would free strings it does not own.
  // No entity substitution, no external subset: references stay references, and are refused
  // below. Nothing is fetched.
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_COMPACT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Fed in pieces, the parser holds one piece at a time, never a copy of the whole text.
  constexpr std::size_t kPiece = 64 * 1024;
  for (std::size_t at = 0; at < text.size() && ctxt->wellFormed; at += kPiece)
    xmlParseChunk(ctxt.get(), text.data() + at, static_cast<int>(std::min(kPiece, text.size() - at)), 0);
  xmlParseChunk(ctxt.get(), nullptr, 0, 1);
  XmlDocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  if (!doc || !ctxt->wellFormed) return refuse("not well-formed XML");
  ctxt.reset();
  auto declaresEntities = [](const xmlDtd* dtd) {
    return dtd != nullptr && (dtd->entities != nullptr || dtd->pentities != nullptr);
  };
  if (declaresEntities(doc->intSubset) || declaresEntities(doc->extSubset)) return refuse("declares entities");
  // Iterative walk: documents can be deep, the stack can't.
  const xmlNode* n = doc->children;
  while (n != nullptr) {
    if (n->type == XML_ENTITY_REF_NODE || n->type == XML_ENTITY_DECL) return refuse("refers to an entity");
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n->next == nullptr) {
      n = n->parent;
      if (n == nullptr || n->type == XML_DOCUMENT_NODE) n = nullptr;
    }
    if (n != nullptr) n = n->next;
  }
  if (why != nullptr) why->clear();
  return doc;
}

XmlDocPtr copyXml(const xmlDoc* doc) {
  if (doc == nullptr) return nullptr;
  return XmlDocPtr(xmlCopyDoc(const_cast<xmlDoc*>(doc), 1));
}

std::string xmlText(const xmlDoc* doc) {
  if (doc == nullptr) return {};
  if (doc->encoding != nullptr) {
    xmlChar* raw = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(const_cast<xmlDoc*>(doc), &raw, &size, cstr(doc->encoding), 0);
    XmlCharPtr mem(raw);
    if (mem) return std::string(cstr(mem.get()), static_cast<std::size_t>(size));
    // An encoding the library can't write: fall through to UTF-8 (declared as such).
    std::string version = doc->version ? cstr(doc->version) : "1.0";
    return "<?xml version=\"" + version + "\" encoding=\"UTF-8\"?>\n" + dumpUtf8(reinterpret_cast<const xmlNode*>(doc));
  }
  // A document that names no encoding is UTF-8: written as such, with the declaration unchanged.
  std::string version = doc->version ? cstr(doc->version) : "1.0";
  return "<?xml version=\"" + version + "\"?>\n" + dumpUtf8(reinterpret_cast<const xmlNode*>(doc));
}

std::string nodeXml(const xmlNode* node) {
  if (node == nullptr) return {};
  return dumpUtf8(node);
}

std::string nodeText(const xmlNode* node) {
  if (node == nullptr) return {};
  XmlCharPtr c(xmlNodeGetContent(node));
  if (!c) return {};
  return std::string(cstr(c.get()));
}

bool hasAnyText(const xmlNode* node) {
  if (node == nullptr) return false;
  auto holdsText = [](const xmlNode* k) {
    return (k->type == XML_TEXT_NODE || k->type == XML_CDATA_SECTION_NODE) && k->content != nullptr &&
           k->content[0] != 0;
  };
  if (holdsText(node)) return true;
  // Only elements (and the document) are entered; an entity reference is never followed.
  auto enters = [](const xmlNode* k) {
    return k->type == XML_ELEMENT_NODE || k->type == XML_DOCUMENT_NODE || k->type == XML_DOCUMENT_FRAG_NODE;
  };
  if (!enters(node)) return false;
  const xmlNode* n = node->children;
  while (n != nullptr) {
    if (holdsText(n)) return true;
    if (enters(n) && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n->next == nullptr) {
      n = n->parent;
      if (n == node) n = nullptr;
    }
    if (n != nullptr) n = n->next;
  }
  return false;
}

xmlNode* firstElementChild(const xmlNode* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  for (xmlNode* c = parent->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (name == nullptr || xmlStrEqual(c->name, xstr(name)))) return c;
  return nullptr;
}

xmlNode* findFirstElement(const xmlDoc* doc, std::string_view name) {
  if (doc == nullptr) return nullptr;
  // Iterative pre-order walk: documents can be deep, the stack can't.
  const xmlNode* n = doc->children;
  while (n != nullptr) {
    if (n->type == XML_ELEMENT_NODE) {
      if (n->name != nullptr && std::strlen(cstr(n->name)) == name.size() &&
          std::memcmp(n->name, name.data(), name.size()) == 0)
        return const_cast<xmlNode*>(n);
      if (n->children != nullptr) {
        n = n->children;
        continue;
      }
    }
    while (n != nullptr && n->next == nullptr) {
      n = n->parent;
      if (n == nullptr || n->type == XML_DOCUMENT_NODE) return nullptr;
    }
    if (n != nullptr) n = n->next;
  }
  return nullptr;
}

std::optional<std::vector<xmlNode*>> selectNodes(xmlDoc* doc, const std::string& expression) {
  // The library reads the expression up to its first NUL: whatever follows would silently drop out.
  if (doc == nullptr || expression.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<xmlXPathContext, XPathContextFree> ctxt(xmlXPathNewContext(doc));
  if (!ctxt) return std::nullopt;
  ctxt->error = ignoreXPathError;  // a bad filter is the caller's to see, not the console's
  ctxt->node = reinterpret_cast<xmlNode*>(doc);
  std::optional<std::vector<xmlNode*>> result;
  std::unique_ptr<xmlXPathObject, XPathObjectFree> obj(xmlXPathEvalExpression(xstr(expression.c_str()), ctxt.get()));
  if (obj && obj->type == XPATH_NODESET) {
    result.emplace();
    if (obj->nodesetval != nullptr) {
      result->reserve(static_cast<std::size_t>(obj->nodesetval->nodeNr));
      for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
        xmlNode* n = obj->nodesetval->nodeTab[i];
        if (n != nullptr && n->type != XML_NAMESPACE_DECL) result->push_back(n);
      }
    }
  }
  return result;
}

std::string nodeName(const xmlNode* node) {
  if (node == nullptr || node->name == nullptr) return {};
  return cstr(node->name);
}

}  // namespace vornex::store
