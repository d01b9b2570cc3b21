#pragma once
// A window's handler over a real page of the simulated browser, for the page walk and the script
// scan: the program's ad-control rules in a sandbox, every annoyance kind on, and doubles for the
// parts around the handler that record what they were asked (the content check, the program's
// quick-disable key). The handler serves the window but is not connected to its events, so a test
// drives exactly the step it is about.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/clsIEBrowser.h"
#include "doubles/BrowserHost.h"
#include "doubles/NavigationGuard.h"
#include "platform/dom/Document.h"
#include "platform/dom/Node.h"
#include "platform/sim/SimDesktop.h"
#include "store/AppData.h"
#include "store/XPathQuote.h"
#include "store/clsXMLCol.h"
#include "store/clsXMLrecordset.h"

namespace vornex::testing {

class PageWalkTest : public ::testing::Test {
 protected:
  sim::SimDesktop desk;
  sim::SimProcess& process = desk.createProcess("vornex");
  state::AppState appState;
  doubles::BrowserHost host;
  doubles::NavigationGuard guard;  // keeps the documents the content filter was asked to check
  browser::NullCookieHooks cookies;
  password::NoLoginDialogFactory logins;
  std::unique_ptr<store::clsXMLCol> col;
  std::unique_ptr<store::clsXMLrecordset> rules;
  std::shared_ptr<browser::BrowserContext> context;
  std::shared_ptr<browser::clsIEBrowser> handler;
  std::shared_ptr<sim::SimBrowser> window;

  void SetUp() override {
    state::fillAnnoyanceTable(appState);
    for (auto& row : appState.annoyances) row.enabled = true;
    appState.ie6OrLater = true;
    appState.enabled = true;
    appState.adControlActive = true;
    col = std::make_unique<store::clsXMLCol>(store::StoreContext{desk.files(), desk.folders(), 2, "jo"});
    col->OpenAll(false);
    rules = std::make_unique<store::clsXMLrecordset>(*col);
    rules->Source("adcontrol");
    rules->Filter("");
    host.rules = rules.get();
    context = std::make_shared<browser::BrowserContext>(process.platform(), appState, host, guard, cookies, logins);
    handler = std::make_shared<browser::clsIEBrowser>(context);
  }

  // Opens a window on url (a page put on the simulated web first) and lets the handler serve it.
  std::shared_ptr<sim::SimBrowser> open(const std::string& url, const std::string& html) {
    desk.browsers().pages().define(url, html);
    window = desk.browsers().open(url);
    desk.loop().pumpPending();
    handler->m_shvIE = window;
    return window;
  }
  browser::PopupState& popup() { return context->popup; }
  platform::DocumentPtr page() const { return window->document(); }
  std::string markup() const { return window->topDocument()->root()->outerHTML(); }
  std::int32_t counter(int kind) const { return appState.annoyances[static_cast<std::size_t>(kind)].counter; }
  bool present(const std::string& id) const { return page()->getElementById(id) != nullptr; }

  // A user rule of the ad-control document, as the configuration pages write it.
  void userRule(const std::string& link, const std::string& site, const std::string& type, const std::string& annoyance,
                const std::string& action) {
    rules->Filter("");
    rules->AddNew("link", link);
    rules->SetField("site", site);
    rules->SetField("type", type);
    rules->SetField("annoyance", annoyance);
    rules->SetField("action", action);
    rules->SetField("auto_added", "");
    rules->Filter("");
  }
  // The learned rules for a type, newest first, as "link|annoyance|action|count".
  std::vector<std::string> learned(const std::string& type) {
    std::vector<std::string> out;
    rules->Filter("auto_added='Yes' and type=" + store::xpathLiteral(type));
    for (rules->MoveFirst(); !rules->Eof(); rules->MoveNext())
      out.push_back(rules->GetField("link") + "|" + rules->GetField("annoyance") + "|" + rules->GetField("action") +
                    "|" + rules->GetField("count"));
    return out;
  }
};

}  // namespace vornex::testing
