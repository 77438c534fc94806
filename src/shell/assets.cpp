/*
 * Serves the built-in pages for the local origin out of an AssetSource. serve_asset removes the
 * query and fragment, keeps the path after LOCAL_ORIGIN, percent-decodes it and repairs its UTF-8.
 * It then tries the exact key, the key with .html, a folder's index.html and finally the start
 * page. The content type comes first from the file's leading bytes and then from its extension,
 * and HTML bodies are repaired to valid UTF-8 before they are sent. asset_key normalises every
 * candidate, so different spellings of a path reach the same key.
 */
#include "shell/assets.h"

#include "shell/origins.h"

namespace kavren {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  // lo and hi narrow the allowed range of the second byte: E0 shuts out overlong forms, ED shuts
  // out encoded surrogates, F0 shuts out overlong four-byte forms, and F4 shuts out values above
  // U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as invalid, and no byte past the end is
  // read.
  if (i + n > text.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  }
  return n;
}

// Invalid sequences become U+FFFD, one per offending byte.
std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_length(text, i);
    if (n == 0) {
      // Only one byte is skipped per replacement. For example, C3 28 becomes U+FFFD followed by
      // "(", because 0x28 is not a valid second byte.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it is, so "%zz" stays "%zz". A decoded
    // "%2F" becomes '/', which asset_key later splits on.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // Decoded bytes can form invalid UTF-8, which is why the caller runs valid_utf8 on the
      // result.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Only the text is lowered to lowercase, so the prefix must already be in lowercase.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<std::string_view> signature_type(const std::vector<std::uint8_t>& bytes) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (data.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (data.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (data.starts_with("GIF87a") || data.starts_with("GIF89a")) return "image/gif";
  std::string_view text = data;
  // A leading three-byte mark and any leading whitespace are skipped before the markup tests.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() &&
         (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) {
    text.remove_prefix(1);
  }
  for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body", "<script", "<!--"}) {
    if (starts_with_nocase(text, tag)) {
      const std::string_view after = text.substr(tag.size());
      // A tag must be followed by the end of the text, whitespace or '>', so "<htmlx" does not
      // count. A comment opener counts whatever follows it.
      if (tag == "<!--" || after.empty() || after[0] == ' ' || after[0] == '>' ||
          after[0] == '\t' || after[0] == '\r' || after[0] == '\n') {
        return "text/html";
      }
    }
  }
  return std::nullopt;
}

std::string_view extension_type(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot that comes before the last slash belongs to a folder name, so "/a.b/c" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string_view ext = key.substr(dot + 1);
  struct Row {
    std::string_view ext, type;
  };
  static constexpr Row TYPES[] = {
      {"html", "text/html"},      {"htm", "text/html"},     {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"css", "text/css"},      {"json", "application/json"},
      {"png", "image/png"},       {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},       {"svg", "image/svg+xml"}, {"ico", "image/x-icon"},
      {"txt", "text/plain"},      {"woff2", "font/woff2"},  {"wasm", "application/wasm"},
  };
  for (const auto& row : TYPES) {
    // Extensions are compared case-sensitively, so "PNG" falls to octet-stream unless the
    // signature check already recognised the file.
    if (row.ext == ext) return row.type;
  }
  return "application/octet-stream";
}

}  // namespace

std::string asset_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // Using <= also handles the segment after the last separator. Both kinds of slash separate
  // segments, and empty and "." segments are dropped: "a//./b\c" gives "/a/b/c", and an empty path
  // gives "/".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string asset_content_type(std::string_view key, const std::vector<std::uint8_t>& bytes) {
  // A recognised signature wins over the extension, so a PNG stored under .txt is still served as
  // image/png.
  if (auto type = signature_type(bytes)) return std::string(*type);
  return std::string(extension_type(key));
}

AssetResponse serve_asset(std::string_view url, const AssetSource& assets) {
  if (const auto cut = url.find_first_of("?#"); cut != std::string_view::npos) {
    url = url.substr(0, cut);
  }
  std::string_view raw;
  const std::string origin = std::string(LOCAL_ORIGIN);
  // An address that is not on LOCAL_ORIGIN, or is the bare origin, leaves raw empty and therefore
  // serves index.html.
  if (url.starts_with(origin) && url.size() > origin.size() && url[origin.size()] == '/') {
    raw = url.substr(origin.size());
  }
  // Only one trailing slash is removed, so "docs/" and "docs" look up the same candidates.
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = valid_utf8(percent_decode(raw));
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  std::string key;
  std::optional<std::vector<std::uint8_t>> bytes;
  // For "docs", the lookups are "/docs", "/docs.html", "/docs/index.html" and then "/index.html".
  // Any unknown path therefore gets the start page.
  for (const std::string& candidate : {asset_key(path), asset_key(path + ".html"),
                                       asset_key(path + "/index.html"), asset_key("index.html")}) {
    bytes = assets.read(candidate);
    if (bytes) {
      key = candidate;
      break;
    }
  }

  AssetResponse response;
  if (!bytes) {
    // Only when the store lacks its start page.
    response.status = 404;
    response.content_type = "text/plain";
  } else {
    if (key.ends_with(".html")) {
      const std::string text =
          valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      bytes->assign(text.begin(), text.end());
    }
    response.content_type = asset_content_type(key, *bytes);
    response.body = std::move(*bytes);
  }
  // Both headers are sent on a 404 as well, whose body is empty.
  response.headers = {{"Access-Control-Allow-Origin", origin},
                      {"Content-Type", response.content_type}};
  return response;
}

}  // namespace kavren
