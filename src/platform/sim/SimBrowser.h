#pragma once
// One window of the simulated web browser (or of the file manager that shares its window list,
// or a browser control inside another program's window): a window in the desktop's window
// table, the web-browser object the program watches, and the page it shows, loaded from the
// simulated web through the event sequence of a real load.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IBrowser.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomObserver.h"
#include "platform/dom/EventSource.h"
#include "platform/dom/Window.h"

namespace vornex::sim {

class SimBrowsers;

// Control: a browser control held in a window of another program. It has no top-level window
// of its own (its HWND reads 0), cannot quit by itself, and its type name is "WebBrowser".
enum class BrowserKind { Browser, Explorer, ExplorerTree, Control };
// How far a load runs before it waits for the scenario: to the end, or to "interactive".
enum class StopAt { Complete, Interactive };

// What a scenario makes the page's window be handling when the page acts.
struct PageEvent {
  std::string type;                   // "click", "load", "unload", "beforeunload", ... ; empty: no event
  std::string elementId;              // the source element, by id; empty: none
  std::optional<platform::Point> at;  // client coordinates; default: the element's middle
  int frame = -1;                     // index into the top page's frames; -1: the top page
};

class SimBrowser : public platform::IWebBrowser,
                   public dom::DomObserver,
                   public std::enable_shared_from_this<SimBrowser> {
 public:
  SimBrowser(SimBrowsers& owner, platform::WindowHandle hwnd, platform::ProcessId pid, BrowserKind kind);

  // --- the web-browser object ---
  std::string typeName() const override { return kind_ == BrowserKind::Control ? "WebBrowser" : "IWebBrowser2"; }
  platform::DocumentPtr document() const override;
  std::string locationURL() const override { return gone_ ? std::string() : location_; }
  std::string locationName() const override;
  platform::ReadyState readyState() const override { return gone_ ? platform::kUninitialized : readyState_; }
  bool busy() const override { return !gone_ && busy_; }
  platform::WindowHandle hwnd() const override { return gone_ || kind_ == BrowserKind::Control ? 0 : hwnd_; }
  bool visible() const override;
  void setVisible(bool on) override;
  std::string statusText() const override { return gone_ ? std::string() : status_; }
  void setStatusText(const std::string& text) override;
  int height() const override;
  int width() const override;
  void navigate2(const std::string& url, const std::string& flags, const std::string& targetFrameName,
                 const std::string& postData, const std::string& headers) override;
  void stop() override;
  void quit() override;
  platform::Connection connect(platform::IWebBrowserEvents& sink) override { return events_.connect(sink); }

  // --- what the scenario does to the window ---
  // A navigation as the user or the page starts it: BeforeNavigate2 at once, the load when the
  // loop next runs, up to stop. The target is a frame by name, "_self", "_top" or "_parent"
  // (this window), another window's name, or else ("_blank", an unknown name) a new window,
  // asked for with NewWindow2. A file-manager window takes a folder with or without "file://".
  void navigate(const std::string& url, const std::string& targetFrameName, StopAt stop);
  // Goes on with a load that waits at "interactive". False when none waits.
  bool completeLoad();
  bool loadWaiting() const { return load_ && load_->waiting; }
  // The user closes the window: OnQuit, then the window goes.
  void close();
  // The first half of a close: OnQuit now; the window stays until its window is destroyed.
  void quitNotice();
  // The browser reports itself busy (or not) while nothing loads.
  void setBusy(bool on);
  // The page's unload handler asks for a new window on url when the window closes (after
  // OnQuit, while the page unloads); empty: it asks for none.
  void setUnloadPopup(std::string url) { unloadPopup_ = std::move(url); }
  // The page asks for a new window: NewWindow2, then, unless cancelled, a window opens on url
  // in the same process (a browser control's in a browser process of its own), named name.
  void requestNewWindow(const std::string& url, const std::string& name = {});
  // Makes the top page (or a frame) handle an event from now on; a click also clicks the mouse
  // at that place, focuses the element and brings the window to the front. False when the
  // element or frame is not there.
  bool setEvent(const PageEvent& e);
  void clearEvent(int frame = -1);
  void showMenuBar(bool on);
  // The browser's settings changed: it reads them again.
  void rereadSettings();
  // Where the window is on the screen.
  void setGeometry(const platform::Rect& r);
  // A browser control: its host window's caption shows the page's title (or its address).
  void setCaptionShowsTitle(bool on) { hostCaption_ = on; }
  // In the shell-windows list (every window; a control when registered as a browser).
  void setRegistered(bool on) { registered_ = on; }
  bool registered() const { return registered_; }
  // The window the user sees: the browser's own, or a control's host window.
  platform::WindowHandle topLevelHandle() const;
  // The window table has destroyed the window.
  void windowDestroyed();

  bool gone() const { return gone_; }
  BrowserKind kind() const { return kind_; }
  // A browser window or control shows pages; a file-manager window shows folders.
  bool showsPages() const { return kind_ == BrowserKind::Browser || kind_ == BrowserKind::Control; }
  platform::ProcessId pid() const { return pid_; }
  platform::WindowHandle handle() const { return hwnd_; }
  const std::shared_ptr<dom::Window>& topWindow() const { return top_; }
  std::shared_ptr<dom::Document> topDocument() const { return top_->doc(); }
  int settingsReads() const { return settingsReads_; }
  // The window's caption for its current page.
  std::string captionText() const;

  // --- the page's edits, as the tree reports them ---
  void nodeInserted(dom::Node& parent, dom::Node& node, std::size_t index) override;
  void nodeRemoved(dom::Node& parent, dom::Node& node, std::size_t index) override;
  void attributeChanged(dom::Node& element, const std::string& name, const std::optional<std::string>& value) override;
  void textChanged(dom::Node& node) override;
  void methodCalled(dom::Node& element, const std::string& method) override;
  void titleChanged(dom::Document& document) override;

 private:
  struct Load {
    std::uint64_t generation = 0;
    std::string url;
    std::shared_ptr<dom::Window> target;  // the top window or a frame's
    bool top = true;
    StopAt stop = StopAt::Complete;
    bool waiting = false;                              // stopped at interactive
    bool shown = false;                                // the new page (or folder) is shown
    bool downloaded = false;                           // DownloadComplete has been fired
    std::vector<std::shared_ptr<dom::Window>> frames;  // loaded frames, innermost first
  };

  // BeforeNavigate2 on target; false when cancelled (or the window went meanwhile).
  void go(const std::string& url, const std::string& flags, const std::string& targetFrameName,
          const std::string& postData, const std::string& headers, StopAt stop);
  // Where a navigation aimed at name goes: this window or one of its frames (window set),
  // another browser window (other set), or a new window (neither).
  struct Target {
    std::shared_ptr<dom::Window> window;
    bool top = true;
    std::shared_ptr<SimBrowser> other;
  };
  Target resolveTarget(const std::string& name);
  std::string addressFor(const std::string& url) const;
  bool beforeNavigate(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url,
                      const std::string& flags, const std::string& frameName, const std::string& postData,
                      const std::string& headers);
  void startLoad(const std::shared_ptr<dom::Window>& target, bool isTop, const std::string& url, StopAt stop);
  void runLoad(std::uint64_t generation);
  void finishLoad(std::uint64_t generation);
  bool current(std::uint64_t generation) const { return !gone_ && load_ && load_->generation == generation; }
  // Makes the page of one window from the simulated web and loads its frames.
  std::shared_ptr<dom::Document> makeDocument(const std::string& url);
  void showDocument(const std::shared_ptr<dom::Window>& w, const std::shared_ptr<dom::Document>& doc);
  // Frames of doc: each navigates (BeforeNavigate2, NavigateComplete2) and gets its page.
  bool loadFrames(const std::shared_ptr<dom::Window>& parent, std::uint64_t generation, int depth);
  void attachFrame(const std::shared_ptr<dom::Node>& element, const std::shared_ptr<dom::Window>& fw,
                   const std::shared_ptr<dom::Document>& doc);
  void setReadyStateOfTree(const std::shared_ptr<dom::Window>& w, platform::ReadyState state);
  // A load given up (stopped or superseded): no page of the window is left "loading"; the
  // window's ready state becomes that of its least loaded page.
  void abandonLoad();
  platform::ReadyState treeReadyState() const;
  std::shared_ptr<dom::Window> frameByName(const std::shared_ptr<dom::Window>& w, const std::string& name) const;
  std::shared_ptr<dom::Window> frameAt(int index) const;
  std::shared_ptr<platform::IBrowserObject> dispFor(const std::shared_ptr<dom::Window>& w, bool isTop);
  void placeWindows();
  void updateCaption();
  bool scriptMethod(dom::Node& element, const std::string& method);
  void say(const std::string& text) const;
  void trace(const std::string& text) const;
  std::string describe(dom::Node& node) const;
  std::string frameNote(const std::shared_ptr<dom::Window>& w, bool isTop) const;

  SimBrowsers& owner_;
  platform::WindowHandle hwnd_;
  platform::ProcessId pid_;
  BrowserKind kind_;
  std::shared_ptr<dom::Window> top_ = std::make_shared<dom::Window>();
  std::string location_;
  platform::ReadyState readyState_ = platform::kUninitialized;
  bool busy_ = false;
  std::string status_;
  bool gone_ = false;
  bool closing_ = false;
  bool menuBar_ = true;
  bool hostCaption_ = false;
  bool registered_ = true;
  std::string unloadPopup_;
  int settingsReads_ = 0;
  std::uint64_t generation_ = 0;
  std::optional<Load> load_;
  dom::EventSource<platform::IWebBrowserEvents> events_;
};

}  // namespace vornex::sim
