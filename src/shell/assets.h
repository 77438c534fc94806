// Serving the built-in pages: request address to key, key to file, file to
// response.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavren {

// The built-in files by key ("/index.html"). Every read hands out a fresh copy.
// Any thread.
struct AssetSource {
  virtual ~AssetSource() = default;
  virtual std::optional<std::vector<std::uint8_t>> read(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
};

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::vector<std::uint8_t> body;
};

// The store key of a request path: "/" and "\" separate, empty and "."
// components vanish, ".." stays; always rooted.
std::string asset_key(std::string_view path);

// Content type by the bytes' signature, else by the key's extension.
std::string asset_content_type(std::string_view key, const std::vector<std::uint8_t>& bytes);

// The response for a web view's request of a built-in address. A path that
// names nothing yields the start page.
AssetResponse serve_asset(std::string_view url, const AssetSource& assets);

}  // namespace kavren
