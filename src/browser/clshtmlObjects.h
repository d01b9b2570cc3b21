#pragma once
// The active element classifier: when a page asks for a new window, what did the user (or a
// script) act on? The caller hands it the window's browser object and the type name of the
// element, then calls the method "My" + type name by name; the method reads the element and
// leaves its answer in link: an address, a handler text, "Unknown", or empty.
//
// The set of methods is the set of element types the classifier knows. A name it does not know
// makes CallByName answer false, which the caller takes as no answer. Names compare without
// regard to letter case, as calls by name always did: the page's body reports itself as
// "HTMLBody" and reaches MyHTMLbody.
#include <memory>
#include <string>

#include "platform/IHtml.h"

namespace vornex::browser {

class clshtmlObjects {
 public:
  clshtmlObjects() = default;
  ~clshtmlObjects();
  clshtmlObjects(const clshtmlObjects&) = delete;
  clshtmlObjects& operator=(const clshtmlObjects&) = delete;

  // --- Properties ---
  void SetBrowser(std::shared_ptr<platform::IBrowserObject> browser) { browser_ = std::move(browser); }
  const std::shared_ptr<platform::IBrowserObject>& Browser() const { return browser_; }
  // Setting the type name clears the link.
  void SetTypeName(const std::string& typeName);
  const std::string& TypeName() const { return typeName_; }
  const std::string& Link() const { return link_; }
  // A search of FindEmbeddedSource met at least one element of a tag it looked for.
  bool FoundInside() const { return foundInside_; }

  // Calls the method of that name ("MyHTMLAnchorElement", ...). False when there is none.
  bool CallByName(const std::string& methodName);
  // True when a method of that name exists.
  static bool HasMethod(const std::string& methodName);

  // --- The methods, one per element type (the active element is the browser document's) ---
  void MyHTMLAnchorElement();  // the address the anchor points to
  void MyHTMLSelectElement();  // the selected value
  void MyHTMLEmbed();          // its source address
  void MyHTMLObjectElement();  // its source address; the browser's address when it has no document
  void MyHTMLImg();            // its source address
  void MyHTMLIFrame();         // its source address
  void MyHTMLFrame();          // its source address
  void MyHTMLScriptElement();  // its src
  void MyHTMLInputElement();   // onclick text, else its source address, else its type ("text" gives "")
  void MyHTMLTableCell();      // its background, else what is embedded in it, else in its document
  void MyHTMLFrameSetSite();   // the src of its first frame, else its own src
  void MyHTMLFrameElement();   // what the frame's page has active, else its source
  void MyHTMLbody();           // what the page embeds, else the address of a page without a body
  void MyNothing();            // as MyHTMLbody, then "Unknown"

  // The source of the first script, embed, iframe or object (in that order of tags) found in
  // element, or "".
  std::string FindEmbeddedSource(const platform::ElementPtr& element);
  std::string FindEmbeddedSource(const platform::DocumentPtr& document);
  // The src of the first element with that tag (a non-empty codeBase first for "object") that
  // has one; sets found inside when any element of the tag is there.
  std::string FindTagSource(const platform::ElementPtr& element, const std::string& tag);
  std::string FindTagSource(const platform::DocumentPtr& document, const std::string& tag);

 private:
  platform::DocumentPtr Document() const;
  platform::ElementPtr ActiveElement() const;
  // The active element when its type is typeName; else reports the mismatch under label.
  platform::ElementPtr ActiveElementAs(const char* typeName, const char* label) const;
  // The page's body; the document's own first node when it has none.
  void BodySearch(const char* label);
  std::string TagSource(const platform::ElementList& elements, const std::string& tag);
  void Release();

  std::shared_ptr<platform::IBrowserObject> browser_;
  std::string typeName_;
  std::string link_;
  bool foundInside_ = false;
  // Working references of one method.
  platform::WindowPtr lastFrame_;
  platform::ElementPtr lastChild_;
};

}  // namespace vornex::browser
