// A web address split into the parts the navigation and access rules read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren {

// Normalised the way the web view reports addresses: scheme lower-case, the
// host of http/https/ws/wss/ftp/file lower-case, a scheme's default port
// dropped (an explicit :443 on https leaves `port` empty).
struct Url {
  std::string scheme;
  bool has_host = false;
  std::string host;
  std::string port;                     // decimal without leading zeros; empty for the default
  std::string path;                     // "/" at least for the special schemes
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  std::string text;                     // the whole normalised address
};

// None for text that is not an absolute address (no scheme, a bad port, a
// special scheme without a host).
std::optional<Url> parse_url(std::string_view text);

}  // namespace kavren
