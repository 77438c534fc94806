#include "shell/assets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kavren {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Begins with the PNG file signature, so the content is recognised as PNG whatever the file is
// named.
const std::string PNG = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";

class MapSource final : public AssetSource {
 public:
  // bad.html holds bytes that are not valid UTF-8, for checking how HTML bodies with bad text are
  // served.
  std::map<std::string, std::string, std::less<>> files = {
      {"/index.html", "<!DOCTYPE html><p>start"}, {"/pc-panel.html", "<!doctype html><p>panel"},
      {"/pc-overlay.html", "<html><p>overlay"},   {"/logo.png", PNG},
      {"/docs/index.html", "<html>docs"},         {"/data.json", "{\"a\":1}"},
      {"/bad.html", "<html>\xC3(\xFF"},
  };
  // Mutable because read is const; the tests inspect it to see which keys were tried and in what
  // order.
  mutable std::vector<std::string> asked;
  std::optional<std::vector<std::uint8_t>> read(std::string_view key) const override {
    asked.emplace_back(key);
    const auto it = files.find(key);
    if (it == files.end()) return std::nullopt;
    return bytes_of(it->second);
  }
  std::vector<std::string> keys() const override { return {}; }
};

std::string body(const AssetResponse& r) { return {r.body.begin(), r.body.end()}; }

TEST(AssetKey, ReadsPathsTheWindowsWay) {
  // Backslashes become slashes, and dot segments and repeated or trailing slashes are dropped. A
  // leading slash is added, and the empty path gives /. A .. segment is kept as it stands, so it
  // names no stored key.
  const std::pair<const char*, const char*> rows[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"//logo.png", "/logo.png"},
      {"a\\b.html", "/a/b.html"},
      {"a/./b", "/a/b"},
      {"./a", "/a"},
      {"a/../b", "/a/../b"},
      {"", "/"},
      {"/", "/"},
      {"a//b///c", "/a/b/c"},
      {"a/b/", "/a/b"},
  };
  for (const auto& [path, key] : rows) EXPECT_EQ(asset_key(path), key) << path;
}

TEST(ServeAsset, PathRulesAndTheFourTries) {
  MapSource source;
  struct Row {
    std::string url;
    std::string body;
    std::string type;
  };
  const std::string o = "kavren://localhost";
  // Query and fragment are cut off, percent escapes are decoded, and one trailing slash is
  // ignored. Anything not found falls back to the start page with status 200. That includes a
  // wrong letter case, plain or encoded .. paths, undecodable escapes, another host, and text
  // glued onto the origin. In bad.html each bad byte sequence becomes the Unicode replacement
  // character.
  const Row rows[] = {
      {o, "<!DOCTYPE html><p>start", "text/html"},
      {o + "/", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/index.html", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/pc-panel", "<!doctype html><p>panel", "text/html"},
      {o + "/pc-panel.html/", "<!doctype html><p>panel", "text/html"},
      {o + "/logo.png?v=2", PNG, "image/png"},
      {o + "/logo.png#top", PNG, "image/png"},
      {o + "/%70c-overlay.html", "<html><p>overlay", "text/html"},
      {o + "//logo.png", PNG, "image/png"},
      {o + "/docs", "<html>docs", "text/html"},
      {o + "/docs/", "<html>docs", "text/html"},
      {o + "/data.json", "{\"a\":1}", "application/json"},
      {o + "/nothing", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/LOGO.PNG", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/../../etc/passwd", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/%2e%2e/%2e%2e/etc/passwd", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/%ff%fe", "<!DOCTYPE html><p>start", "text/html"},
      {o + "\\logo.png", "<!DOCTYPE html><p>start", "text/html"},  // not this origin's path
      {"https://elsewhere.example/logo.png", "<!DOCTYPE html><p>start", "text/html"},
      {o + "evil/logo.png", "<!DOCTYPE html><p>start", "text/html"},
      {o + "/bad.html", "<html>\xEF\xBF\xBD(\xEF\xBF\xBD", "text/html"},
  };
  for (const auto& row : rows) {
    const AssetResponse r = serve_asset(row.url, source);
    EXPECT_EQ(r.status, 200) << row.url;
    EXPECT_EQ(body(r), row.body) << row.url;
    EXPECT_EQ(r.content_type, row.type) << row.url;
    const decltype(r.headers) expected = {{"Access-Control-Allow-Origin", "kavren://localhost"},
                                          {"Content-Type", row.type}};
    EXPECT_EQ(r.headers, expected) << row.url;
  }
}

TEST(ServeAsset, TriesInOrderAndStopsAtTheFirstFound) {
  MapSource source;
  (void)serve_asset("kavren://localhost/missing", source);
  EXPECT_EQ(source.asked, (std::vector<std::string>{"/missing", "/missing.html",
                                                    "/missing/index.html", "/index.html"}));
  source.asked.clear();
  (void)serve_asset("kavren://localhost/pc-panel", source);
  EXPECT_EQ(source.asked, (std::vector<std::string>{"/pc-panel", "/pc-panel.html"}));
}

TEST(AssetContentType, SignatureBeforeExtension) {
  // HTML is recognised from a doctype or html tag in either case, even after a byte-order mark and
  // spaces, but <htmlx is not. A missing extension gives octet-stream, and a dot in a folder name
  // does not count as one.
  EXPECT_EQ(asset_content_type("/a.txt", bytes_of(PNG)), "image/png");
  EXPECT_EQ(asset_content_type("/a.png", bytes_of("<!DOCTYPE html>")), "text/html");
  EXPECT_EQ(asset_content_type("/a.js", bytes_of("\xEF\xBB\xBF  <html>")), "text/html");
  EXPECT_EQ(asset_content_type("/a.js", bytes_of("let x = 1;")), "text/javascript");
  EXPECT_EQ(asset_content_type("/a.css", bytes_of("body{}")), "text/css");
  EXPECT_EQ(asset_content_type("/a.html", bytes_of("plain")), "text/html");
  EXPECT_EQ(asset_content_type("/noext", bytes_of("plain")), "application/octet-stream");
  EXPECT_EQ(asset_content_type("/dir.d/file", bytes_of("plain")), "application/octet-stream");
  EXPECT_EQ(asset_content_type("/a.js", bytes_of("<htmlx")), "text/javascript");
}

}  // namespace
}  // namespace kavren
