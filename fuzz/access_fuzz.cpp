// The access check on any page address: a call from a remote page passes only
// from https on the service's two hosts at the default port, and only from
// the main window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/access.h"
#include "shell/origins.h"
#include "shell/url.h"

// Each input is tried as a page address against one shared table, for three windows and four
// commands, and each answer is compared with the rule rebuilt from the parsed URL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  // Built once per process, since the table is the same for every input.
  static const AccessTable table = build_access_table();
  const std::string address(reinterpret_cast<const char*>(data), size);

  // Parsing the normalised text again must succeed and give the same text, so text that is already
  // normalised never changes.
  const std::optional<Url> url = parse_url(address);
  if (url) {
    // Normalising is stable.
    const std::optional<Url> again = parse_url(url->text);
    FUZZ_CHECK(again && again->text == url->text);
  }
  const bool local = url && url->scheme == LOCAL_SCHEME && url->has_host && url->host == LOCAL_HOST;
  const std::string service(SERVICE_DOMAIN);
  const bool service_page = url && url->scheme == "https" && url->port.empty() &&
                            (url->host == service || url->host == "www." + service);

  // stranger stands for any other window name, so each check covers the main window, the panel and
  // an unknown window.
  for (std::string_view window : {"main", "pc-panel", "stranger"}) {
    const bool act = check_access(table, "pc_act", window, window, address).ok();
    const bool stopped = check_access(table, "pc_stopped", window, window, address).ok();
    const bool name = check_access(table, "app:name", window, window, address).ok();
    // No window may call opener:open_url, whatever the address.
    FUZZ_CHECK(!check_access(table, "opener:open_url", window, window, address).ok());
    // In the main window pc_act and pc_stopped follow the same rule; elsewhere pc_act is refused,
    // and pc_stopped passes only for local pages in pc-panel.
    if (window == "main") {
      FUZZ_CHECK(act == (local || service_page));
      FUZZ_CHECK(stopped == act);
    } else {
      FUZZ_CHECK(!act);
      FUZZ_CHECK(stopped == (local && window == "pc-panel"));
    }
    // app:name needs a local page in either known window.
    FUZZ_CHECK(name == (local && window != "stranger"));
  }

  const std::string pattern_text = "https://www." + service + "/*";
  static const UrlPattern pattern = *compile_url_pattern(pattern_text);
  FUZZ_CHECK(url_pattern_matches(pattern, address) ==
             (url && url->scheme == "https" && url->port.empty() && url->host == "www." + service));
  (void)compile_url_pattern(address);
  // Compiling arbitrary text as a pattern only has to return; its result is not checked.
  return 0;
}
