/*
 * Parses an absolute address into normalised parts. The six special schemes are handled more
 * strictly. Backslashes count as slashes, and a host is required except for file. The host is
 * lower-cased and must pass valid_host, the default port is dropped, and the path is at least "/".
 * Other schemes keep the host's case. The text is rebuilt from the parts and keeps any user part.
 */
#include "shell/url.h"

#include <array>

namespace kavren {
namespace {

struct SpecialScheme {
  std::string_view name;
  std::string_view default_port;  // empty: none
};

constexpr std::array<SpecialScheme, 6> SPECIAL_SCHEMES = {{
    {"http", "80"},
    {"https", "443"},
    {"ws", "80"},
    {"wss", "443"},
    {"ftp", "21"},
    {"file", ""},
}};

const SpecialScheme* special(std::string_view scheme) {
  for (const auto& s : SPECIAL_SCHEMES) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A host holds none of the characters that end or split an address, and
// brackets only around a whole IPv6 literal; a special scheme's host also no
// control character or percent sign. Without this, "https://a:b$:" would keep
// "a:b$" as a host and read differently once written back.
bool valid_host(std::string_view host, bool special_scheme) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    for (char c : host.substr(1, host.size() - 2)) {
      const bool hex = is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::string_view(" #/:<>?@[\\]^|\t\n\r").find(c) != std::string_view::npos || byte == 0) {
      return false;
    }
    if (special_scheme && (byte < 0x20 || byte == 0x7f || c == '%')) return false;
  }
  return true;
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  const auto colon = text.find(':');
  // The scheme must be non-empty, start with a letter and end at the first ":".
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  Url url;
  url.scheme = lower(text.substr(0, colon));
  const SpecialScheme* sp = special(url.scheme);
  std::string_view rest = text.substr(colon + 1);
  std::string userinfo;

  // A special scheme takes "\\" for "/" here too, in any mix ("/\\" included).
  const auto separator = [&](char c) { return c == '/' || (sp && c == '\\'); };
  // Only two leading separators start an authority. "http:/x" has one, so it is refused below as a
  // special address without a host.
  const bool slashes = rest.size() >= 2 && separator(rest[0]) && separator(rest[1]);
  if (slashes) {
    rest.remove_prefix(2);
    const std::string_view ends = sp ? std::string_view("/\\?#") : std::string_view("/?#");
    const auto end = rest.find_first_of(ends);
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // The last "@" ends the user part, so "a@b@h" keeps "a@b@". That goes back into text but never
    // into host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      userinfo = std::string(authority.substr(0, at + 1));
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const auto close = authority.rfind(']');
    const auto port_colon = authority.rfind(':');
    // A colon separates the port only after any "]". So "[::1]" keeps its colons in the host,
    // while "[::1]:8080" gives port 8080.
    if (port_colon != std::string_view::npos &&
        (close == std::string_view::npos || port_colon > close)) {
      host = authority.substr(0, port_colon);
      port = authority.substr(port_colon + 1);
    }
    for (char c : port) {
      if (!is_digit(c)) return std::nullopt;
    }
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    // Allowing at most five digits keeps stoul in range for the 65535 check.
    if (port.size() > 5 || (!port.empty() && std::stoul(std::string(port)) > 65535)) {
      return std::nullopt;
    }
    if (sp && port == sp->default_port) port = {};
    if (sp && host.empty() && url.scheme != "file") return std::nullopt;
    if (!valid_host(host, sp != nullptr)) return std::nullopt;
    url.has_host = true;
    url.host = sp ? lower(host) : std::string(host);
    // A file address on "localhost" means this machine, as one without a host.
    if (url.scheme == "file" && url.host == "localhost") url.host.clear();
    url.port = std::string(port);
  } else if (sp && url.scheme != "file") {
    return std::nullopt;  // "https:foo" has no host
  }

  // The fragment is split off first, so a "?" inside it stays in the fragment.
  const auto hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const auto question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = std::string(rest);
  if (sp) {
    for (char& c : url.path) {
      if (c == '\\') c = '/';
    }
    if (url.path.empty()) url.path.push_back('/');
  }

  // Without a host no "//" is written, so "mailto:x" stays "mailto:x".
  url.text = url.scheme + ":";
  if (url.has_host) {
    url.text += "//" + userinfo + url.host;
    if (!url.port.empty()) url.text += ":" + url.port;
  }
  url.text += url.path;
  if (url.query) url.text += "?" + *url.query;
  if (url.fragment) url.text += "#" + *url.fragment;
  return url;
}

}  // namespace kavren
