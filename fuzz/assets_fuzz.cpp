// Built-in page requests: any address yields one of the four files, and the
// key is always a clean rooted path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/asset_store.h"
#include "fuzz_check.h"
#include "shell/assets.h"
#include "shell/origins.h"

// The key derived from any text must be rooted and must have no trailing slash unless it is the
// root itself, no empty or dot segments and no backslashes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  // Built once per process, with brotli_decode as the decoder for its stored streams.
  static const BuiltInAssetSet store(brotli_decode);
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string key = asset_key(text);
  FUZZ_CHECK(key.starts_with('/'));
  FUZZ_CHECK(key == "/" || !key.ends_with('/'));
  FUZZ_CHECK(key.find("//") == std::string::npos);
  FUZZ_CHECK(key.find('\\') == std::string::npos);
  FUZZ_CHECK(key.find("/./") == std::string::npos && !key.ends_with("/."));

  // Both with the local origin in front and as raw text, every request gets a 200 with a non-empty
  // HTML or PNG body, so even an unknown path is answered with a file.
  for (const std::string& url : {std::string(LOCAL_ORIGIN) + "/" + text, text}) {
    const AssetResponse response = serve_asset(url, store);
    FUZZ_CHECK(response.status == 200);
    FUZZ_CHECK(!response.body.empty());
    FUZZ_CHECK(response.content_type == "text/html" || response.content_type == "image/png");
  }
  return 0;
}
