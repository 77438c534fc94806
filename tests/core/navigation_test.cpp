/*
 * Fixes which addresses the main window loads itself, which it hands to the opener, and how
 * parse_url normalises text before either decision. navigation_policy returns whether a parsed URL
 * may load; a refused allowed link goes to the opener, and other refusals go nowhere.
 * scope_admits, given the scope from main_window_settings, must agree row for row, so the up-front
 * scope and the callback never differ. The fixed window settings are checked field by field,
 * including a start script that turns window.open into navigation of the same window.
 */
#include "main/navigation.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "main/main_window.h"

namespace kavren {
namespace {

// Opener that records every target and can be told to fail; opened is mutable because open is
// const.
class RecordingOpener final : public Opener {
 public:
  Result<void> open(const std::string& target) const override {
    opened.push_back(target);
    return fail ? Result<void>(error("no handler")) : Result<void>();
  }
  mutable std::vector<std::string> opened;
  bool fail = false;
};

// Expected outcome for one address: whether it loads in the window and whether it is handed to the
// opener.
struct Case {
  const char* address;
  bool loads;
  bool handed_to_opener;
};

TEST(NavigationPolicy, DecidesEachTargetAndHandsAllowedLinksOut) {
  const std::string www = "www." + std::string(SERVICE_DOMAIN);
  const std::string domain(SERVICE_DOMAIN);
  const std::vector<std::pair<std::string, Case>> cases = {
      {"kavren://localhost/index.html", {"", true, false}},
      {"https://" + www + "/app/", {"", true, false}},
      {"https://" + domain + "/app/?x=1#y", {"", true, false}},
      {"https://" + domain + ":8443/anything", {"", true, false}},
      {"HTTPS://WWW." + domain + "/App/", {"", true, false}},  // host arrives lower-cased
      {"https://api." + domain + "/", {"", false, true}},
      {"https://" + domain + ".evil.example/", {"", false, true}},
      {"http://localhost:5173/", {"", true, false}},
      {"ws://localhost/socket", {"", true, false}},
      {"http://127.0.0.1/", {"", false, true}},
      {"about:blank", {"", true, false}},
      {"data:text/html,<p>x</p>", {"", true, false}},
      {"blob:kavren://localhost/1234", {"", true, false}},
      {"mailto:someone@example.com", {"", false, true}},
      {"tel:+998901234567", {"", false, true}},
      {"ms-settings:display", {"", false, true}},
      {"file:///etc/passwd", {"", false, false}},
      {"file://localhost/etc/passwd", {"", false, false}},  // a file address, not the host
      {"javascript:alert(1)", {"", false, false}},
      {"https://example.com/a b", {"", false, false}},  // a space is no link
      {"https://user@" + www + "/app/", {"", true, false}},
      {"https://" + www + "@example.com/", {"", false, true}},
      {"https://" + www + ".", {"", false, true}},
      {"foo://LOCALHOST/", {"", false, false}},  // only special schemes' hosts are lower-cased
      {"foo://localhost", {"", true, false}},
  };
  RecordingOpener unused;
  // Scope from the window's own settings, so the test checks the scope the window really uses.
  const NavigationScope scope = *main_window_settings(unused).navigation_scope;
  for (const auto& [address, expected] : cases) {
    // A fresh opener for each address, so each row's hand-out count starts at zero.
    RecordingOpener opener;
    const auto url = parse_url(address);
    ASSERT_TRUE(url) << address;
    EXPECT_EQ(navigation_policy(opener, *url), expected.loads) << address;
    // The main window's scope, which its web view applies before any request,
    // lets exactly the same targets load.
    EXPECT_EQ(scope_admits(scope, *url), expected.loads) << address;
    if (expected.handed_to_opener) {
      ASSERT_EQ(opener.opened.size(), 1u) << address;
      // The opener gets the normalised text, not the raw address.
      EXPECT_EQ(opener.opened[0], url->text);
    } else {
      EXPECT_TRUE(opener.opened.empty()) << address;
    }
  }
}

// A failed hand-out still refuses the load, and the failure is not passed on.
TEST(NavigationPolicy, OpenerFailureStillRefusesQuietly) {
  RecordingOpener opener;
  opener.fail = true;
  EXPECT_FALSE(navigation_policy(opener, *parse_url("https://example.com/")));
  EXPECT_EQ(opener.opened.size(), 1u);
}

// Size, colour and flags are fixed. The start script replaces window.open so a page can only
// navigate its own window and always gets null back.
TEST(MainWindow, SettingsAreTheFixedOnes) {
  RecordingOpener opener;
  const WindowSettings s = main_window_settings(opener);
  EXPECT_EQ(s.label, "main");
  EXPECT_EQ(s.page, "index.html");
  EXPECT_EQ(s.title, "Kavren AI");
  ASSERT_TRUE(s.inner_size && s.min_inner_size && s.background);
  EXPECT_EQ(s.inner_size->width, 1180);
  EXPECT_EQ(s.inner_size->height, 800);
  EXPECT_EQ(s.min_inner_size->width, 380);
  EXPECT_EQ(s.min_inner_size->height, 560);
  EXPECT_TRUE(s.centred);
  EXPECT_EQ(s.background->red, 0x0b);
  EXPECT_EQ(s.background->green, 0x0d);
  EXPECT_EQ(s.background->blue, 0x10);
  EXPECT_EQ(s.background->alpha, 0xff);
  EXPECT_TRUE(s.resizable && s.decorations && s.visible && s.focused);
  EXPECT_FALSE(s.always_on_top || s.skip_taskbar || s.transparent);
  ASSERT_EQ(s.start_scripts.size(), 1u);
  EXPECT_EQ(s.start_scripts[0].size(), 109u);
  EXPECT_EQ(s.start_scripts[0],
            "window.open = function (url) {\n  if (url) location.href = new URL(url, "
            "location.href).href;\n  return null;\n};");
  // The callback is the navigation policy with this window's opener.
  ASSERT_TRUE(s.on_navigation);
  // An outside link is refused and handed to this window's opener, while the app page loads and is
  // not handed out.
  EXPECT_FALSE(s.on_navigation(*parse_url("https://example.com/")));
  EXPECT_TRUE(s.on_navigation(*parse_url("kavren://localhost/index.html")));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/"});
}

// Scheme and host are lower-cased, and default ports vanish, even written with a leading zero. An
// empty path becomes /, backslashes act as slashes in special schemes, and a file URL drops
// localhost in any case. about:blank has no host and the path blank.
TEST(Url, NormalisesLikeTheWebView) {
  struct Row {
    const char* in;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
    const char* text;
  };
  const Row rows[] = {
      {"HTTPS://WWW.Example.COM:443/A?b#c", "https", "www.example.com", "", "/A",
       "https://www.example.com/A?b#c"},
      {"https://example.com:0443", "https", "example.com", "", "/", "https://example.com/"},
      {"http://example.com:80/", "http", "example.com", "", "/", "http://example.com/"},
      {"https://example.com:8443/x", "https", "example.com", "8443", "/x",
       "https://example.com:8443/x"},
      {"https://user:pw@example.com/", "https", "example.com", "", "/",
       "https://user:pw@example.com/"},
      {"kavren://localhost/index.html", "kavren", "localhost", "", "/index.html",
       "kavren://localhost/index.html"},
      {"about:blank", "about", "", "", "blank", "about:blank"},
      // Found by fuzzing: "/\\" opens an authority like "//" and reads back the same.
      {"file:/\\3", "file", "3", "", "/", "file://3/"},
      // A file address's "localhost" is no host at all, in any letter case.
      {"file://localhost/etc/passwd", "file", "", "", "/etc/passwd", "file:///etc/passwd"},
      {"FILE://LocalHost/tmp", "file", "", "", "/tmp", "file:///tmp"},
      {"file://localhost", "file", "", "", "/", "file:///"},
      {"http://localhost/", "http", "localhost", "", "/", "http://localhost/"},
      {"https:\\/example.com\\a", "https", "example.com", "", "/a", "https://example.com/a"},
      {"http://[::1]:8080/", "http", "[::1]", "8080", "/", "http://[::1]:8080/"},
  };
  for (const auto& row : rows) {
    const auto url = parse_url(row.in);
    ASSERT_TRUE(url) << row.in;
    EXPECT_EQ(url->scheme, row.scheme) << row.in;
    EXPECT_EQ(url->host, row.host) << row.in;
    EXPECT_EQ(url->port, row.port) << row.in;
    EXPECT_EQ(url->path, row.path) << row.in;
    EXPECT_EQ(url->text, row.text) << row.in;
  }
  // Refused: no scheme, a scheme starting with a digit, no host, ports out of range or not
  // numeric, forbidden host characters including an encoded slash, and broken IPv6 brackets.
  for (const char* bad : {"", "no-scheme", "://x", "https:example.com", "https://", "1http://x/",
                          "https://example.com:99999/", "https://example.com:4a3/",
                          "https://a:b$:/", "https://a b/", "https://a%2fb/", "https://a|b/",
                          "https://[::1/", "http://[::g]/", "kavren://local^host/", "https:/\\"}) {
    EXPECT_FALSE(parse_url(bad)) << bad;
  }
  // Found by fuzzing: a host that held a colon and a NUL read back as none.
  const std::string fuzzed("https://kavre:n.\xc3\xc3llt\0$://kavre", 31);
  EXPECT_FALSE(parse_url(fuzzed));
}

}  // namespace
}  // namespace kavren
