/*
 * Keeps the list of open simulated browser windows, file-manager windows and embedded browser
 * controls, and tells every live shell-windows collection when a registered one appears or goes.
 * open builds the window's spec, starting a browser process when none is given, and creates the
 * window. It then posts the registration event and the first navigation to the loop, so both
 * happen on its next run. revoked drops a window, posts the revoke event, and posts a check that
 * ends the browser's process once it owns no windows. Caption titles and the start page come from
 * the current-user settings store when one is set.
 */
#include "platform/sim/SimBrowsers.h"

#include <algorithm>

#include "common/Text.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimShellWindows.h"

namespace vornex::sim {
namespace {

// kKey is where install looks for and writes the version value; kMainKey holds the per-user
// settings that settingText reads.
constexpr const char* kKey = "Software\\Microsoft\\Internet Explorer";
constexpr const char* kMainKey = "Software\\Microsoft\\Internet Explorer\\Main";
// The process id under which the desktop itself queues what no program owns.
constexpr platform::ProcessId kDesktop = 0;

}  // namespace

// internet_ is handed a function that asks the desk's system for the login name on each call, not
// a name read once here.
SimBrowsers::SimBrowsers(SimDesktop& desk)
    : desk_(desk), internet_(desk.clock(), [&desk] { return desk.system().loginName(); }) {
  // Whatever path destroys a window reaches its browser object here, but only when one owns that
  // handle; other windows are ignored.
  desk_.windows().addDestroyListener([this](platform::WindowHandle h) {
    if (auto b = find(h)) b->windowDestroyed();
  });
}

std::shared_ptr<platform::IShellWindows> SimBrowsers::shellWindows() {
  // Expired collections are pruned before adding, so the weak list does not grow with every call;
  // each call returns a new collection rather than a shared one.
  std::erase_if(collections_, [](const std::weak_ptr<SimShellWindows>& w) { return w.expired(); });
  auto c = std::make_shared<SimShellWindows>(*this);
  collections_.push_back(c);
  return c;
}

// The timeout is not used because the simulated reply is immediate. The result is true for a
// browser after it rereads its settings, true for any other existing window, and false for an
// unknown handle.
bool SimBrowsers::notifySettingsChanged(platform::WindowHandle window, int /*timeoutMs*/) {
  if (auto b = find(window)) {
    b->rereadSettings();
    return true;
  }
  // Any other window takes the notice and ignores it.
  return desk_.windows().find(window) != nullptr;
}

std::shared_ptr<SimBrowser> SimBrowsers::open(const std::string& url, const BrowserOpenOptions& o) {
  bool control = o.kind == BrowserKind::Control;
  platform::ProcessId pid = o.pid;
  platform::WindowSpec spec;
  if (control) {
    // A control takes its process, visibility and, unless a rect is given, its rectangle from the
    // host; with no such host it returns null before creating anything.
    const auto* host = desk_.windows().find(o.host);
    if (!host) return nullptr;
    pid = host->pid;
    spec.className = "Shell Embedding";
    spec.parent = o.host;
    spec.visible = host->visible;
    spec.rect = o.rect.value_or(host->spec.rect);
  } else {
    // A pid of 0, an unknown pid or an ended process starts a new one: the default browser program
    // for Browser windows, explorer for the file managers, with the url as its argument.
    SimProcess* p = pid ? desk_.process(pid) : nullptr;
    if (!p || p->ended()) {
      std::string cmd = o.kind == BrowserKind::Browser ? desk_.defaultBrowser : std::string("explorer");
      if (!url.empty()) {
        cmd += ' ';
        cmd += showPaths(url);
      }
      pid = desk_.createProcess(cmd).currentProcessId();
    }
    spec.className = o.kind == BrowserKind::Browser    ? "IEFrame"
                     : o.kind == BrowserKind::Explorer ? "CabinetWClass"
                                                       : "ExploreWClass";
    // Browser windows take the settings title or the built-in one, and file managers a fixed
    // caption; a nonempty caption option overrides either.
    spec.caption = o.kind == BrowserKind::Browser ? windowTitle() : std::string("My Computer");
    if (!o.caption.empty()) spec.caption = o.caption;
    spec.visible = o.visible;
    // Every non-control window advances the counter, even one given its own rect, and the step
    // wraps after ten. For example, the third window (counter 2) gets step 40 and origin (80, 70);
    // the eleventh is back at (40, 30).
    int step = (cascade_++ % 10) * 20;
    spec.rect = o.rect.value_or(platform::Rect{40 + step, 30 + step, 800, 600});
  }
  // The close handler needs the browser, which exists only after the window is created with that
  // handler. So it captures a slot that is filled once the browser exists, and a weak pointer
  // keeps the window from holding the browser alive.
  auto holder = std::make_shared<std::weak_ptr<SimBrowser>>();
  if (!control)
    spec.onCloseRequest = [holder] {
      if (auto b = holder->lock()) b->close();
    };
  platform::WindowHandle h = desk_.windows().create(pid, spec);
  auto b = std::make_shared<SimBrowser>(*this, h, pid, o.kind);
  *holder = b;
  b->topWindow()->setName(o.name);
  // Only controls take registered and captionShowsTitle from the options; other kinds keep
  // SimBrowser's own values.
  if (control) {
    b->setRegistered(o.registered);
    b->setCaptionShowsTitle(o.captionShowsTitle);
  }
  // The browser joins open_ before any event is posted, so find and registeredWindows already see
  // it when those events run.
  open_.push_back(b);
  if (o.busy) b->setBusy(true);
  if (o.visible && !control) desk_.windows().setForeground(h);
  // Registration goes on the desktop's own queue (pid 0), so listeners hear of it on the loop's
  // next run, never inside open.
  if (b->registered()) desk_.loop().post(kDesktop, [this] { fire(true); });
  if (!o.navigate) return b;
  std::string target = url;
  // Only windows that show pages get a default target. A browser with no url falls back to the
  // start page, and a target still empty becomes about:blank; a control never takes the start
  // page.
  if (b->showsPages()) {
    if (target.empty() && !control) target = startPage();
    if (target.empty()) target = "about:blank";
  }
  // The navigation is posted under the window's process and holds only a weak pointer, so a
  // browser released before the loop runs is skipped.
  std::weak_ptr<SimBrowser> weak = b;
  StopAt stop = o.stop;
  desk_.loop().post(pid, [weak, target, stop] {
    if (auto s = weak.lock()) s->navigate(target, "", stop);
  });
  return b;
}

// The result keeps open order.
std::vector<std::shared_ptr<SimBrowser>> SimBrowsers::registeredWindows() const {
  std::vector<std::shared_ptr<SimBrowser>> out;
  for (const auto& b : open_)
    if (b->registered()) out.push_back(b);
  return out;
}

// Does nothing when the version value exists, and writes it only if the key can be created, so
// repeated installs leave the store unchanged.
void SimBrowsers::install(platform::IRegistry& store) {
  if (store.readValue(platform::RegRoot::LocalMachine, kKey, "Version")) return;
  if (store.createKey(platform::RegRoot::LocalMachine, kKey))
    store.writeValue(platform::RegRoot::LocalMachine, kKey, "Version", {platform::RegType::String, kVersion, 0});
}

// Linear search in open order; returns null for any handle with no browser, such as a control's
// host window.
std::shared_ptr<SimBrowser> SimBrowsers::find(platform::WindowHandle h) const {
  for (const auto& b : open_)
    if (b->handle() == h) return b;
  return nullptr;
}

// Only the default browser program is handled. Its first argument, if any, becomes the url, and
// because o.pid is that running process, open starts no new process.
void SimBrowsers::processStarted(platform::ProcessId pid, const std::string& program,
                                 const std::vector<std::string>& args) {
  if (program != desk_.defaultBrowser) return;
  BrowserOpenOptions o;
  o.pid = pid;
  open(args.empty() ? std::string() : args.front(), o);
}

void SimBrowsers::revoked(SimBrowser& b) {
  // keep holds a reference so b stays alive while it is erased from open_ and through the rest of
  // this call, since open_ may hold the last one.
  auto keep = find(b.handle());
  std::erase_if(open_, [&](const std::shared_ptr<SimBrowser>& x) { return x.get() == &b; });
  if (b.registered()) desk_.loop().post(kDesktop, [this] { fire(false); });
  // A control belongs to the program that holds it; the browser program ends with its last window.
  if (b.kind() == BrowserKind::Control) return;
  platform::ProcessId pid = b.pid();
  // The check runs later on the loop and ends the process with code 0 only if it still runs and
  // owns no window at all, so another window of the same process keeps it alive.
  desk_.loop().post(kDesktop, [this, pid] {
    SimProcess* p = desk_.process(pid);
    if (!p || p->ended()) return;
    for (auto h : desk_.windows().all())
      if (desk_.windows().find(h)->pid == pid) return;
    desk_.endProcess(pid, 0);
  });
}

void SimBrowsers::fire(bool registered) {
  // Each event takes the next cookie, starting at 1.
  long cookie = ++cookie_;
  if (traceEvents)
    desk_.transcript().line("browser-event",
                            std::string("shell ") + (registered ? "WindowRegistered" : "WindowRevoked"));
  // A copy is walked because a collection's handler may call shellWindows, which erases from and
  // appends to collections_; expired entries are skipped.
  auto live = collections_;
  for (const auto& w : live)
    if (auto c = w.lock()) c->fire(registered, cookie);
}

std::string SimBrowsers::settingText(const std::string& name) const {
  // Empty when there is no store, the value is missing or it is not a string; callers treat empty
  // as unset.
  if (!settings_) return {};
  auto v = settings_->readValue(platform::RegRoot::CurrentUser, kMainKey, name);
  return v && v->type == platform::RegType::String ? v->text : std::string();
}

std::string SimBrowsers::windowTitle() const {
  std::string t = settingText("Window Title");
  return t.empty() ? std::string("Microsoft Internet Explorer") : t;
}

std::string SimBrowsers::startPage() const { return settingText("Start Page"); }

void SimBrowsers::say(platform::WindowHandle h, const std::string& text) {
  desk_.transcript().line("browser", std::to_string(h) + " " + showPaths(text));
}

std::string SimBrowsers::showPaths(const std::string& text) const {
  // Sandbox folders are shown by their variables, so that transcripts do not depend on where the
  // sandbox is.
  std::string out = text;
  // Folders are replaced in the order variables() lists them, each pass working on the previous
  // pass's result.
  for (const auto& [var, folder] : desk_.sandbox().variables()) out = text::replaceAll(out, folder, var);
  return out;
}

}  // namespace vornex::sim
