// Links and navigations: is_allowed_link against its rule written out afresh,
// and navigation_policy, which may only ever hand an allowed link to the opener.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "fuzz_check.h"
#include "main/links.h"
#include "main/navigation.h"
#include "platform/fake/fake_opener.h"
#include "shell/url.h"

namespace {

using namespace kavren;

// Reference rule for is_allowed_link: trim outer white space, cap the length at LINK_MAX_BYTES,
// refuse quotes, angle brackets and inner white space, then require an allowed prefix compared in
// lower case.
bool link_rule(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t.size() > LINK_MAX_BYTES) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"' || t[i] == '<' || t[i] == '>') return false;
    // If trimming the tail from i shortens it, the character at i is white space inside the link.
    // For "a b", at i = 1 the tail " b" trims to "b", length 1 against 2.
    if (trim_white_space(t.substr(i)).size() != t.size() - i) return false;  // white space inside
  }
  // Lower-cased so the prefixes match in any letter case.
  const std::string lower = to_lower_ascii(t);
  return std::any_of(ALLOWED_LINK_PREFIXES.begin(), ALLOWED_LINK_PREFIXES.end(),
                     [&](std::string_view prefix) { return lower.starts_with(prefix); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(is_allowed_link(text) == link_rule(text));

  // Only addresses that parse reach navigation_policy.
  if (std::optional<Url> url = parse_url(text)) {
    fake::FakeOpener opener;
    const bool loads = navigation_policy(opener, *url);
    const auto opened = opener.opened();
    // A navigation the view loads itself must not also go to the opener; at most one link is
    // opened, and it must be an allowed one.
    if (loads) FUZZ_CHECK(opened.empty());
    FUZZ_CHECK(opened.size() <= 1);
    if (!opened.empty()) FUZZ_CHECK(is_allowed_link(opened[0]));
    const bool listed =
        std::find(NAVIGATION_SCHEMES.begin(), NAVIGATION_SCHEMES.end(), url->scheme) !=
            NAVIGATION_SCHEMES.end() ||
        (url->has_host && std::find(NAVIGATION_HOSTS.begin(), NAVIGATION_HOSTS.end(), url->host) !=
                              NAVIGATION_HOSTS.end());
    // The view loads the address exactly when its scheme or its host is in the listed sets.
    FUZZ_CHECK(loads == listed);
  }
  return 0;
}
