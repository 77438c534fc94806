/*
 * Checks the built-in asset set against the files of the offline folder. Each file is read through
 * BuiltInAssetSet with brotli_decode and must match its bytes exactly. The one exception is the
 * start page, whose service address is first moved to SERVICE_DOMAIN. Further tests cover lookup
 * keys, a new buffer on each read, serving through serve_asset, and brotli_decode refusing streams
 * that are cut short, padded, junk or empty.
 */
#include "codec/asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/origins.h"

namespace kavren {
namespace {

// Reads the whole file as raw bytes, with no newline translation, so it can be compared with
// decoded assets.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The source start page with its service address moved to this build's domain.
std::vector<std::uint8_t> start_page_of_this_build(std::vector<std::uint8_t> source) {
  std::string page(source.begin(), source.end());
  const std::string head = "var APP = \"https://www.";
  const auto start = page.find(head);
  const auto end = page.find("/app/\";\r\n", start);
  // When start is npos the second find also starts at npos and fails, so one check covers both. An
  // empty result then makes the comparison in the test fail.
  if (start == std::string::npos || end == std::string::npos) return {};
  page.replace(start + head.size(), end - start - head.size(), SERVICE_DOMAIN);
  return {page.begin(), page.end()};
}

TEST(BuiltInAssets, EveryOfflineFileDecodesToItsExactBytes) {
  const std::filesystem::path offline = KAVREN_OFFLINE_DIR;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(offline)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Keys are the file name with one leading slash, and they must match exactly: case and the
    // slash both count.
    const std::string key = "/" + entry.path().filename().string();
    const auto decoded = BuiltInAssetSet(brotli_decode).read(key);
    ASSERT_TRUE(decoded) << key;
    if (key == "/index.html") {
      EXPECT_EQ(*decoded, start_page_of_this_build(read_file(entry.path())));
    } else {
      EXPECT_EQ(*decoded, read_file(entry.path())) << key;
    }
  }
  // A key count equal to the file count means the set holds no asset beyond the folder's regular
  // files.
  EXPECT_EQ(BuiltInAssetSet(brotli_decode).keys().size(), files);
  EXPECT_TRUE(BuiltInAssetSet(brotli_decode).read("/index.html"));
  EXPECT_FALSE(BuiltInAssetSet(brotli_decode).read("/INDEX.HTML"));
  EXPECT_FALSE(BuiltInAssetSet(brotli_decode).read("index.html"));
  EXPECT_FALSE(BuiltInAssetSet(brotli_decode).read(""));
}

TEST(BuiltInAssets, StartPageLeavesForTheServiceOfThisBuild) {
  const auto page = BuiltInAssetSet(brotli_decode).read("/index.html");
  ASSERT_TRUE(page);
  const std::string text(page->begin(), page->end());
  const std::string line =
      "\r\nvar APP = \"https://www." + std::string(SERVICE_DOMAIN) + "/app/\";\r\n";
  const auto at = text.find(line);
  EXPECT_NE(at, std::string::npos) << text;
  // The leading CRLF in line ties the match to the start of a line. No second assignment may
  // follow it.
  EXPECT_EQ(text.find("var APP", at + line.size()), std::string::npos);
}

TEST(BuiltInAssets, EachReadIsAFreshCopy) {
  BuiltInAssetSet store(brotli_decode);
  auto first = store.read("/logo.png");
  auto second = store.read("/logo.png");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Equal contents at different addresses show that each read returns its own buffer.
  EXPECT_NE(first->data(), second->data());
}

TEST(BuiltInAssets, ServesThroughTheRealStore) {
  BuiltInAssetSet store(brotli_decode);
  // A path without an extension is served from the ".html" asset. In the next request the query
  // string is dropped before the lookup.
  const auto page = serve_asset("kavren://localhost/pc-panel", store);
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_EQ(page.body, *store.read("/pc-panel.html"));
  const auto logo = serve_asset("kavren://localhost/logo.png?v=2", store);
  EXPECT_EQ(logo.content_type, "image/png");
  EXPECT_EQ(logo.body, *store.read("/logo.png"));
}

TEST(BrotliDecode, RefusesBrokenStreams) {
  const std::string text(100000, 'k');
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = stream.size();
  // Quality 11 with a 22-bit window is the strongest setting.
  ASSERT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    stream.data()));
  stream.resize(size);
  const auto whole = brotli_decode(stream);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), text.size());  // larger than one 4096-byte buffer

  auto truncated = stream;
  truncated.pop_back();
  // One byte short, one byte extra, junk and an empty input must each fail, not return partial
  // output.
  EXPECT_FALSE(brotli_decode(truncated));
  auto trailing = stream;
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decode(trailing));
  const std::vector<std::uint8_t> junk = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(brotli_decode(junk));
  EXPECT_FALSE(brotli_decode({}));
  const BuiltInAsset broken[] = {{"/index.html", junk}};
  // A set built over a given asset list with undecodable data returns nothing for that key, not
  // the raw bytes.
  EXPECT_FALSE(BuiltInAssetSet(brotli_decode, broken).read("/index.html"));
}

}  // namespace
}  // namespace kavren
