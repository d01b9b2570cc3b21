// The browser-window services on the simulated desktop: finding the window of a browser object,
// and closing a browser.
#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"
#include "shell/basSystem.h"

namespace vornex::shell {
namespace {
using platform::WindowHandle;

// A browser control as a program holds one: it shows the page of a browser window, but does not
// tell its window and can't quit by itself.
class BrowserControl : public platform::IWebBrowser {
 public:
  // Forwards every member to the simulated browser except three. typeName reports "WebBrowser",
  // hwnd returns 0, and quit only counts calls, so the simulated browser stays open.
  explicit BrowserControl(std::shared_ptr<sim::SimBrowser> b) : b_(std::move(b)) {}
  std::string typeName() const override { return "WebBrowser"; }
  platform::DocumentPtr document() const override { return b_->document(); }
  std::string locationURL() const override { return b_->locationURL(); }
  std::string locationName() const override { return b_->locationName(); }
  platform::ReadyState readyState() const override { return b_->readyState(); }
  bool busy() const override { return b_->busy(); }
  // Reporting 0 forces BrowserWindow to find the window some other way than asking the object.
  WindowHandle hwnd() const override { return 0; }
  bool visible() const override { return b_->visible(); }
  void setVisible(bool on) override { b_->setVisible(on); }
  std::string statusText() const override { return b_->statusText(); }
  void setStatusText(const std::string& t) override { b_->setStatusText(t); }
  int height() const override { return b_->height(); }
  int width() const override { return b_->width(); }
  void navigate2(const std::string& url, const std::string& flags, const std::string& target, const std::string& post,
                 const std::string& headers) override {
    b_->navigate2(url, flags, target, post, headers);
  }
  void stop() override { b_->stop(); }
  void quit() override { ++quits; }
  platform::Connection connect(platform::IWebBrowserEvents& sink) override { return b_->connect(sink); }
  int quits = 0;

 private:
  std::shared_ptr<sim::SimBrowser> b_;
};

// Members are built in declaration order. sys needs proc, state and reg, and reg needs state, so
// they must stay declared above it.
class BrowserServicesTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  sim::SimProcess& proc = desk.createProcess("vornex");
  AppState state;
  store::MRegistry reg{desk.registry(), state.settingsRoot};
  basSystem sys{proc.platform(), state, reg};
  // kSite is the text that BrowserWindow puts into the temporary caption, as the transcripts show.
  static constexpr const char* kSite = "advornex.example";

  // Defines a page with the given title, opens a browser on it, and pumps the loop. This way the
  // page has loaded and its title is set before the test looks at it.
  std::shared_ptr<sim::SimBrowser> page(const std::string& url, const std::string& title) {
    desk.browsers().pages().define(url, "<html><head><title>" + title + "</title></head><body>x</body></html>");
    auto b = desk.browsers().open(url);
    desk.loop().pumpPending();
    return b;
  }
  // With pid 0, the visible window goes into a new process. Otherwise it joins process pid, so it
  // can share a process with a browser.
  WindowHandle other(const std::string& caption, const std::string& cls, platform::ProcessId pid = 0) {
    sim::SimProcess* p = pid ? desk.process(pid) : &desk.createProcess("other");
    platform::WindowSpec spec;
    spec.className = cls;
    spec.caption = caption;
    spec.visible = true;
    return p->platform().windows.createWindow(spec);
  }
  std::string title(const std::shared_ptr<sim::SimBrowser>& b) { return b->document()->title(); }
  bool said(const std::string& text) { return desk.transcript().text().find(text) != std::string::npos; }
};

// A full browser reports its own window, and a null browser gives 0.
TEST_F(BrowserServicesTest, ABrowserWindowTellsItsOwnWindow) {
  auto b = page("http://news.example/", "News");
  EXPECT_EQ(sys.BrowserWindow(b, kSite), b->hwnd());
  EXPECT_EQ(sys.BrowserWindow(nullptr, kSite), 0);
}

// For a control, BrowserWindow gives the page a temporary title made of the page name, kSite and a
// time. It takes the window whose caption shows that title, then restores the title, so the page
// reads "News" again afterwards.
TEST_F(BrowserServicesTest, AControlsWindowIsFoundByATemporaryTitleOfItsPage) {
  auto b = page("http://news.example/", "News");
  auto control = std::make_shared<BrowserControl>(b);
  EXPECT_EQ(sys.BrowserWindow(control, kSite), b->hwnd());
  EXPECT_TRUE(said("caption \"News - advornex.example - 1/15/2026 9:00:00 AM - Microsoft Internet Explorer\""))
      << desk.transcript().text();
  EXPECT_EQ(title(b), "News");
}

// A 300-character name is too long for the caption, so the temporary title starts with the page
// address instead. The title is restored in the same way.
TEST_F(BrowserServicesTest, ANameTooLongToShowGivesWayToTheAddress) {
  std::string longName(300, 'N');
  auto b = page("http://long.example/", longName);
  auto control = std::make_shared<BrowserControl>(b);
  EXPECT_EQ(sys.BrowserWindow(control, kSite), b->hwnd());
  EXPECT_TRUE(said("caption \"http://long.example/ - advornex.example - 1/15/2026 9:00:00 AM"));
  EXPECT_EQ(title(b), longName);
}

// With neither name nor address usable, BrowserWindow gives 0. Once a window of the class created
// here exists, it returns that window, and the page title is unchanged.
TEST_F(BrowserServicesTest, WhenNoCaptionShowsThePageAnMsnWindowIsTaken) {
  // Name and address both too long for any caption that is looked at.
  std::string longName(300, 'N');
  auto b = page("http://long.example/" + std::string(300, 'a'), longName);
  auto control = std::make_shared<BrowserControl>(b);
  EXPECT_EQ(sys.BrowserWindow(control, kSite), 0);
  WindowHandle msn = other("MSN Explorer", "MSNMain");
  EXPECT_EQ(sys.BrowserWindow(control, kSite), msn);
  EXPECT_EQ(title(b), longName);
}

// CloseBrowser asks a full browser to quit, and the pumped close removes the browser alone. A
// window of the same process survives.
TEST_F(BrowserServicesTest, ABrowserThatQuitsClosesItself) {
  auto b = page("http://news.example/", "News");
  WindowHandle sibling = other("Another window", "Other", b->pid());
  sys.CloseBrowser(b, 0, kSite);
  desk.loop().pumpPending();
  EXPECT_TRUE(b->gone());
  EXPECT_TRUE(desk.windows().find(sibling) != nullptr);
}

// The control's quit is called once but does nothing, so CloseBrowser closes the windows of the
// browser's process instead. The browser and its sibling go, while the window in another process
// stays.
TEST_F(BrowserServicesTest, AControlCantQuitSoItsProgramsWindowsAreClosed) {
  auto b = page("http://news.example/", "News");
  WindowHandle sibling = other("Another window", "Other", b->pid());
  WindowHandle elsewhere = other("Elsewhere", "Other");
  auto control = std::make_shared<BrowserControl>(b);
  sys.CloseBrowser(control, 0, kSite);
  desk.loop().pumpPending();
  EXPECT_EQ(control->quits, 1);
  EXPECT_TRUE(b->gone());
  EXPECT_EQ(desk.windows().find(sibling), nullptr);
  EXPECT_NE(desk.windows().find(elsewhere), nullptr);
}

// When an application window is passed, quit is still called but no windows of that process are
// closed. Both that window and the browser survive.
TEST_F(BrowserServicesTest, AnApplicationsOwnWindowIsNeverClosed) {
  auto b = page("http://news.example/", "News");
  WindowHandle app = other("Mail", "MailApplicationWindow", b->pid());
  auto control = std::make_shared<BrowserControl>(b);
  sys.CloseBrowser(control, app, kSite);
  desk.loop().pumpPending();
  EXPECT_EQ(control->quits, 1);
  EXPECT_FALSE(b->gone());
  EXPECT_NE(desk.windows().find(app), nullptr);
}

// Here the simulated desktop itself provides a control hosted in another window whose caption
// shows the page title. BrowserWindow returns the host and leaves its caption back at "News".
// Closing the control logs the ignored quit and removes the host window with it; the window in
// another process is untouched.
TEST_F(BrowserServicesTest, TheSimulatedBrowserControlIsFoundAndClosedThroughItsProgram) {
  desk.browsers().pages().define("http://news.example/", "<html><head><title>News</title></head><body>x</body></html>");
  WindowHandle host = other("Reader", "ReaderFrame");
  WindowHandle elsewhere = other("Elsewhere", "Other");
  sim::BrowserOpenOptions o;
  o.kind = sim::BrowserKind::Control;
  o.host = host;
  o.captionShowsTitle = true;
  auto control = desk.browsers().open("http://news.example/", o);
  desk.loop().pumpPending();
  ASSERT_EQ(control->typeName(), "WebBrowser");
  EXPECT_EQ(sys.BrowserWindow(control, kSite), host);
  EXPECT_EQ(desk.windows().find(host)->spec.caption, "News");
  sys.CloseBrowser(control, 0, kSite);
  desk.loop().pumpPending();
  EXPECT_TRUE(said("quit ignored by a browser control"));
  EXPECT_EQ(desk.windows().find(host), nullptr);
  EXPECT_TRUE(control->gone());
  EXPECT_NE(desk.windows().find(elsewhere), nullptr);
}

}  // namespace
}  // namespace vornex::shell
