#include "scenario/TrackerStandIns.h"

#include "platform/sim/Transcript.h"

namespace vornex::scenario {
using sim::Transcript;

std::unique_ptr<browser::IBrowserTracker> ProgramTrackers::Create() {
  say("created");
  return std::make_unique<ProgramTracker>(*this);
}

ProgramTracker::ProgramTracker(ProgramTrackers& f) : f_(f), inner_(f.program.BrowserTrackers().Create()) {
  f_.current = this;
}

ProgramTracker::~ProgramTracker() {
  if (f_.current == this) f_.current = nullptr;
  inner_.reset();
  f_.say("dropped");
}

browser::clsIEcollection* ProgramTracker::Collection() { return dynamic_cast<browser::clsIEcollection*>(inner_.get()); }

bool ProgramTracker::initialize() {
  bool ok = !f_.marks.failNext && inner_ && inner_->initialize();
  f_.marks.failNext = false;
  f_.say(std::string("initialize -> ") + (ok ? "true" : "false"));
  return ok;
}

void ProgramTracker::Start() {
  f_.say("Start");
  if (inner_) inner_->Start();
}

std::string ProgramTracker::ActiveBrowsers() const { return inner_ ? inner_->ActiveBrowsers() : std::string(); }

void ProgramTracker::CloseBrowser(const std::string& key) {
  f_.say("CloseBrowser " + key);
  if (inner_) inner_->CloseBrowser(key);
}

std::unique_ptr<password::ILoginDialog> LoginDialogs::Create(std::function<void(bool)> closedDown) {
  return std::make_unique<LoginDialog>(*this, std::move(closedDown));
}

LoginDialog::LoginDialog(LoginDialogs& owner, std::function<void(bool)> closedDown)
    : owner_(owner), closedDown_(std::move(closedDown)) {}

LoginDialog::~LoginDialog() {
  if (owner_.shown == this) owner_.shown = nullptr;
}

void LoginDialog::Show() {
  shown_ = true;
  owner_.shown = this;
  owner_.say("shown, reason " + Transcript::quote(m_sMenu) + ", address " + Transcript::quote(m_vURL));
}

void LoginDialog::Focus() { owner_.say("focused"); }

void LoginDialog::Unload() {
  if (!shown_) return;
  shown_ = false;
  if (owner_.shown == this) owner_.shown = nullptr;
  owner_.say("unloaded");
}

void LoginDialog::Answer(bool ok) {
  owner_.say(ok ? "answered OK" : "cancelled");
  if (ok) {
    auto& st = owner_.program.State();
    const DateTime now = owner_.program.Platform().clock.now();
    st.loginTime = now;
    st.lastClickTime = now;
  }
  auto closedDown = closedDown_;
  if (closedDown) closedDown(ok);
}

}  // namespace vornex::scenario
