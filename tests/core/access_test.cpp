/*
 * Checks the access table built by build_access_table and the check_access decision made from it.
 * The decision depends on window label, page address and command. A table of rows covers the start
 * page, the service's pages and the agent windows. It also covers near-miss origins and labels,
 * each refused with the same text. Separate tests fix how compile_url_pattern and
 * url_pattern_matches treat paths, ports and schemes, and how glob_match treats labels.
 */
#include "shell/access.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/glob.h"
#include "shell/origins.h"

namespace kavren {
namespace {

// Built once on first use and shared by every test.
const AccessTable& table() {
  static const AccessTable t = build_access_table();
  return t;
}

std::string refusal(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

TEST(AccessTable, HasTheResolvedShape) {
  const AccessTable& t = table();
  // Every command of both lists has its own entry, with no others.
  EXPECT_EQ(t.size(), APP_COMMANDS.size() + FRAMEWORK_DEFAULT_COMMANDS.size());
  EXPECT_EQ(APP_COMMANDS.size(), 16u);
  for (auto command : APP_COMMANDS) {
    const auto& rules = t.at(std::string(command));
    // pc_stop and pc_stopped get one extra first rule: locally, from the main window and both
    // agent windows.
    const bool stop = command == "pc_stop" || command == "pc_stopped";
    ASSERT_EQ(rules.size(), stop ? 4u : 3u) << command;
    std::size_t i = 0;
    if (stop) {
      EXPECT_TRUE(rules[0].origin.local);
      EXPECT_EQ(rules[0].windows, (std::vector<std::string>{"main", "pc-overlay", "pc-panel"}));
      i = 1;
    }
    // Every app command then allows the local origin in the main window, followed by the www and
    // bare service patterns.
    EXPECT_TRUE(rules[i].origin.local);
    EXPECT_EQ(rules[i].windows, std::vector<std::string>{"main"});
    ASSERT_FALSE(rules[i + 1].origin.local);
    EXPECT_EQ(rules[i + 1].origin.remote->text,
              "https://www." + std::string(SERVICE_DOMAIN) + "/*");
    EXPECT_EQ(rules[i + 2].origin.remote->text, "https://" + std::string(SERVICE_DOMAIN) + "/*");
    // No rule limits webviews.
    for (const auto& rule : rules) EXPECT_TRUE(rule.webviews.empty());
  }
  for (auto command : FRAMEWORK_DEFAULT_COMMANDS) {
    const auto& rules = t.at(std::string(command));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_TRUE(rules[0].origin.local);
    // Framework commands have a single local rule covering three windows.
    EXPECT_EQ(rules[0].windows.size(), 3u);
  }
}

TEST(AccessCheck, WindowOriginAndCommand) {
  const std::string www = "https://www." + std::string(SERVICE_DOMAIN);
  const std::string bare = "https://" + std::string(SERVICE_DOMAIN);
  const std::string local = std::string(LOCAL_ORIGIN) + "/index.html";
  struct Row {
    std::string window, address, command;
    bool allowed;
  };
  // Scheme and host match case-insensitively, and an explicit :443 equals the default port.
  // Another port, an http scheme, another subdomain, a domain suffix or the domain placed in a
  // path are all refused. Framework commands are refused to service pages.
  const Row rows[] = {
      // The start page in the main window: everything of the table.
      {"main", local, "pc_act", true},
      {"main", local, "pc_screenshot", true},
      {"main", std::string(LOCAL_ORIGIN), "app:version", true},
      {"main", local, "app:name", true},
      // The service's pages: the sixteen, nothing of the framework's.
      {"main", www + "/app/", "pc_act", true},
      {"main", bare + "/", "pc_open_path", true},
      {"main", bare, "pc_find", true},
      {"main", www + "/app/chat?id=5#end", "pc_stopped", true},
      {"main", www + ":443/app/", "pc_act", true},
      {"main", "HTTPS://WWW." + std::string(SERVICE_DOMAIN) + "/app/", "pc_act", true},
      {"main", www + "/app/", "app:name", false},
      {"main", www + "/app/", "app:identifier", false},
      // Not the service: other scheme, port, host.
      {"main", "http://www." + std::string(SERVICE_DOMAIN) + "/app/", "pc_act", false},
      {"main", www + ":8443/app/", "pc_act", false},
      {"main", "https://api." + std::string(SERVICE_DOMAIN) + "/", "pc_stopped", false},
      {"main", "https://www." + std::string(SERVICE_DOMAIN) + ".evil.example/", "pc_act", false},
      {"main", "https://evil.example/" + std::string(SERVICE_DOMAIN), "pc_act", false},
      {"main", "kavren://evil/index.html", "pc_act", false},
      {"main", "about:blank", "pc_stopped", false},
      {"main", "", "pc_stopped", false},
      // The agent windows: only pc_stop and pc_stopped of the sixteen, locally.
      {"pc-panel", local, "pc_stop", true},
      {"pc-panel", local, "pc_stopped", true},
      {"pc-panel", local, "pc_act", false},
      {"pc-panel", local, "pc_say", false},
      {"pc-overlay", local, "pc_stopped", true},
      {"pc-overlay", local, "pc_begin", false},
      {"pc-overlay", local, "app:version", true},
      {"pc-panel", www + "/app/", "pc_stop", false},
      // Labels and names are exact, case included.
      {"Main", local, "pc_act", false},
      {"main ", local, "pc_act", false},
      {"pc-panel2", local, "pc_stop", false},
      {"other", local, "app:name", false},
      {"main", local, "PC_ACT", false},
      {"main", local, "pc_act ", false},
      {"main", local, "nonexistent", false},
      {"main", local, "opener:open_url", false},
      {"main", local, "", false},
  };
  for (const auto& row : rows) {
    // The window label is passed in both label positions.
    const auto result = check_access(table(), row.command, row.window, row.window, row.address);
    EXPECT_EQ(result.ok(), row.allowed) << row.window << " " << row.address << " " << row.command;
    if (!row.allowed) {
      // Every refusal has the same text, whatever the reason.
      EXPECT_EQ(result.error(), refusal(row.command));
    }
  }
}

TEST(UrlPattern, PathQueryAndFragmentRules) {
  const auto any = compile_url_pattern("https://example.com/*");
  ASSERT_TRUE(any);
  EXPECT_TRUE(url_pattern_matches(*any, "https://example.com"));
  EXPECT_TRUE(url_pattern_matches(*any, "https://example.com/"));
  EXPECT_TRUE(url_pattern_matches(*any, "https://example.com/a/b?c=d#e"));
  EXPECT_FALSE(url_pattern_matches(*any, "https://example.com:444/"));
  EXPECT_FALSE(url_pattern_matches(*any, "wss://example.com/"));
  const auto app = compile_url_pattern("https://example.com/app/*");
  ASSERT_TRUE(app);
  EXPECT_TRUE(url_pattern_matches(*app, "https://example.com/app/x"));
  EXPECT_FALSE(url_pattern_matches(*app, "https://example.com/other"));
  // Text that does not parse as a URL gives no pattern.
  EXPECT_FALSE(compile_url_pattern("not a pattern"));
}

// Labels must match as a whole, with case counted. The pattern supports *, ? and character
// classes, negated with !, and * also matches an empty label.
TEST(Glob, WholeLabelCaseCounted) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_FALSE(glob_match("main", "MAIN"));
  EXPECT_TRUE(glob_match("pc-*", "pc-panel"));
  EXPECT_TRUE(glob_match("pc-?anel", "pc-panel"));
  EXPECT_TRUE(glob_match("w[0-9]", "w7"));
  EXPECT_FALSE(glob_match("w[!0-9]", "w7"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_FALSE(glob_match("?", ""));
  EXPECT_TRUE(glob_match("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(glob_match("a*b*c", "aXXbYY"));
}

}  // namespace
}  // namespace kavren
