#pragma once
// The web browser and its shell automation: the list of open browser and file-manager windows
// (the shell-windows collection), the web-browser object of each window with its events,
// properties and methods, and the notice that the browser's settings changed.
//
// Events are delivered to sink objects. connect() hands back a Connection; dropping the
// Connection disconnects the sink, so a sink never outlives its subscription by accident. A
// sink may connect or disconnect anything, itself included, from inside an event.
#include <memory>
#include <string>
#include <vector>

#include "platform/IHtml.h"
#include "platform/IInternet.h"
#include "platform/Types.h"

namespace vornex::platform {

// Holding it keeps a sink connected.
class IConnection {
 public:
  virtual ~IConnection() = default;
};
using Connection = std::unique_ptr<IConnection>;

// BeforeNavigate2: the first event of every navigation. Setting cancel stops it.
struct BeforeNavigate2Args {
  std::shared_ptr<IBrowserObject> pDisp;  // the window's browser, or the frame navigating
  std::string url;
  std::string flags;
  std::string targetFrameName;
  std::string postData;
  std::string headers;
  bool cancel = false;
};

// NewWindow2: the page asks for a new window. Setting cancel stops it.
struct NewWindow2Args {
  bool cancel = false;
};

// A sink overrides the events it wants; the others do nothing.
class IWebBrowserEvents {
 public:
  virtual ~IWebBrowserEvents() = default;
  virtual void BeforeNavigate2(BeforeNavigate2Args& /*args*/) {}
  virtual void NavigateComplete2(const std::shared_ptr<IBrowserObject>& /*pDisp*/, const std::string& /*url*/) {}
  virtual void DownloadComplete() {}
  // Once per frame and once for the top page, pDisp naming which.
  virtual void DocumentComplete(const std::shared_ptr<IBrowserObject>& /*pDisp*/, const std::string& /*url*/) {}
  virtual void NewWindow2(NewWindow2Args& /*args*/) {}
  virtual void OnQuit() {}
  virtual void OnMenuBar(bool /*menuBar*/) {}
};

// The web-browser object of one browser or file-manager window. Once its window is gone every
// property answers empty or 0 and every method does nothing.
class IWebBrowser : public IBrowserObject {
 public:
  // typeName(): "IWebBrowser2" for a browser or file-manager window, "WebBrowser" for a
  // browser control inside a program's own window.
  // document(): the top page's document; null when none or when the page is not HTML.
  // locationURL(): the top page's address; empty when none.
  virtual std::string locationName() const = 0;
  virtual ReadyState readyState() const = 0;
  virtual bool busy() const = 0;
  virtual WindowHandle hwnd() const = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool on) = 0;
  virtual std::string statusText() const = 0;
  virtual void setStatusText(const std::string& text) = 0;
  virtual int height() const = 0;
  virtual int width() const = 0;

  virtual void navigate2(const std::string& url, const std::string& flags = {}, const std::string& targetFrameName = {},
                         const std::string& postData = {}, const std::string& headers = {}) = 0;
  virtual void stop() = 0;
  virtual void quit() = 0;

  virtual Connection connect(IWebBrowserEvents& sink) = 0;
};

class IShellWindowsEvents {
 public:
  virtual ~IShellWindowsEvents() = default;
  // A window opened or closed; the cookie identifies nothing useful.
  virtual void WindowRegistered(long /*cookie*/) {}
  virtual void WindowRevoked(long /*cookie*/) {}
};

// The open browser and file-manager windows, in the order they opened.
class IShellWindows {
 public:
  virtual ~IShellWindows() = default;
  virtual long count() const = 0;
  virtual std::shared_ptr<IWebBrowser> item(long index) const = 0;  // null out of range
  virtual std::vector<std::shared_ptr<IWebBrowser>> items() const = 0;
  virtual Connection connect(IShellWindowsEvents& sink) = 0;
};

class IBrowsers {
 public:
  virtual ~IBrowsers() = default;
  // A new shell-windows object; null when the desktop has none.
  virtual std::shared_ptr<IShellWindows> shellWindows() = 0;
  // Tells the window that the browser's settings changed and waits for it at most timeoutMs;
  // gives up at once on a window that does not respond. False when the window did not take it.
  virtual bool notifySettingsChanged(WindowHandle window, int timeoutMs) = 0;
  // The browser's cookies, cache and history.
  virtual IInternet& internet() = 0;
};

}  // namespace vornex::platform
