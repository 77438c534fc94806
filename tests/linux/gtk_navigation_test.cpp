// The navigation filter's rules say what the scope says. WebKit's
// content-blocker expressions are a subset of ECMAScript's, so std::regex
// reads them the same; the filter's effect in WebKit itself is tested end to
// end (tests/e2e/refused_navigation.js).
#include "platform/linux/gtk_navigation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "main/main_window.h"
#include "shell/origins.h"

namespace kavren::gtk {
namespace {

class NoOpener final : public Opener {
 public:
  Result<void> open(const std::string&) const override { return {}; }
};

// Whether the rules let a top-level document at this address load: blocked
// by a matching block rule unless a later ignore rule matches too.
bool loads(const nlohmann::json& rules, const std::string& address) {
  bool blocked = false;
  for (const auto& rule : rules) {
    const auto& trigger = rule.at("trigger");
    EXPECT_EQ(trigger.at("resource-type"), nlohmann::json({"document"}));
    EXPECT_EQ(trigger.at("load-context"), nlohmann::json({"top-frame"}));
    EXPECT_EQ(trigger.at("url-filter-is-case-sensitive"), true);
    const std::regex pattern(trigger.at("url-filter").get<std::string>(), std::regex::ECMAScript);
    if (!std::regex_search(address, pattern)) continue;
    const std::string action = rule.at("action").at("type");
    if (action == "block") blocked = true;
    if (action == "ignore-previous-rules") blocked = false;
  }
  return !blocked;
}

TEST(NavigationFilter, RulesLetThroughExactlyWhatTheScopeAdmits) {
  NoOpener opener;
  const NavigationScope scope = *main_window_settings(opener).navigation_scope;
  const auto rules = nlohmann::json::parse(navigation_filter_rules(scope));
  // Block first, then one rule per scheme and two per host.
  ASSERT_EQ(rules.size(), 1 + scope.schemes.size() + 2 * scope.hosts.size());
  EXPECT_EQ(rules[0].at("action").at("type"), "block");

  const std::string service(SERVICE_DOMAIN);
  const std::string addresses[] = {
      "kavren://localhost/index.html",
      "kavren:whatever",
      "https://www." + service + "/app/",
      "https://" + service + ":8443/x?y#z",
      "https://user:pw@www." + service + "/",
      "https://www." + service + "@evil.example/",
      "https://www." + service + ".evil.example/",
      "https://api." + service + "/",
      "https://www." + service + "./",
      "https://www" + service + "/",  // the dot is no wild card
      "http://localhost:5173/",
      "http://localhost",
      "ws://localhost/socket",
      "foo://localhost",
      "foo://LOCALHOST/",
      "http://127.0.0.1/",
      "http://x.localhost/",
      "http://localhostx/",
      "about:blank",
      "data:text/html,<p>localhost</p>",
      "blob:https://example.com/1",
      "https://example.com/?to=https://localhost/",
      "https://example.com/#localhost/",
      "mailto:someone@localhost",
      "file:///etc/passwd",
  };
  for (const std::string& address : addresses) {
    const auto url = parse_url(address);
    ASSERT_TRUE(url) << address;
    EXPECT_EQ(loads(rules, url->text), scope_admits(scope, *url)) << url->text;
  }
}

TEST(NavigationFilter, PatternsEscapeWhatTheyName) {
  const auto rules =
      nlohmann::json::parse(navigation_filter_rules(NavigationScope{{"a+b.c"}, {"x.y-z"}}));
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[1]["trigger"]["url-filter"], "^a\\+b\\.c:");
  EXPECT_EQ(rules[2]["trigger"]["url-filter"],
            "^[a-z][-+.a-z0-9]*://([^/?#]*@)?x\\.y-z(:[0-9]*)?[/?#]");
  EXPECT_EQ(rules[3]["trigger"]["url-filter"],
            "^[a-z][-+.a-z0-9]*://([^/?#]*@)?x\\.y-z(:[0-9]*)?$");
  EXPECT_TRUE(loads(rules, "a+b.c:1"));
  EXPECT_FALSE(loads(rules, "aab.c:1"));
  EXPECT_FALSE(loads(rules, "http://xay-z/"));
}

}  // namespace
}  // namespace kavren::gtk
