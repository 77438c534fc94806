// The Windows build's built-in files: gzip streams undone with zlib, served
// byte for byte as the source files (the start page with this build's
// service domain), as the Linux build serves them from Brotli.
#include "platform/windows/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/built_in_assets.h"
#include "shell/origins.h"

namespace kavren::zlib {
namespace {

// Reads in binary mode so CR LF is kept; a missing file yields an empty vector.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The source start page with its service address moved to this build's domain.
std::vector<std::uint8_t> start_page_of_this_build(std::vector<std::uint8_t> source) {
  // Replaces the text between the head marker and the next "/app/";CR LF with SERVICE_DOMAIN. If
  // either marker is missing, the result is empty so the comparison fails. The marker requires CR
  // LF, so a page saved with LF only would not match.
  std::string page(source.begin(), source.end());
  const std::string head = "var APP = \"https://www.";
  const auto start = page.find(head);
  const auto end = page.find("/app/\";\r\n", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  page.replace(start + head.size(), end - start - head.size(), SERVICE_DOMAIN);
  return {page.begin(), page.end()};
}

TEST(BuiltInAssets, EveryOfflineFileServedAsItsExactBytes) {
  const std::filesystem::path offline = KAVREN_OFFLINE_DIR;
  std::size_t files = 0;
  // Each regular file in the offline folder must exist in the built-in set under "/" plus its file
  // name.
  for (const auto& entry : std::filesystem::directory_iterator(offline)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + entry.path().filename().string();
    const auto decoded = BuiltInAssetSet(gzip_decode).read(key);
    ASSERT_TRUE(decoded) << key;
    const std::vector<std::uint8_t> source = read_file(entry.path());
    ASSERT_FALSE(source.empty()) << key;
    EXPECT_EQ(*decoded, key == "/index.html" ? start_page_of_this_build(source) : source) << key;
  }
  // Exactly four files, and the set holds no keys beyond them.
  EXPECT_EQ(files, 4u);
  EXPECT_EQ(BuiltInAssetSet(gzip_decode).keys().size(), files);
  // Keys are case-sensitive and need the leading slash.
  EXPECT_FALSE(BuiltInAssetSet(gzip_decode).read("/INDEX.HTML"));
  EXPECT_FALSE(BuiltInAssetSet(gzip_decode).read("index.html"));

  // The query string does not change which file is served.
  const auto logo =
      serve_asset(std::string(LOCAL_ORIGIN) + "/logo.png?v=2", BuiltInAssetSet(gzip_decode));
  EXPECT_EQ(logo.content_type, "image/png");
  EXPECT_EQ(logo.body, read_file(offline / "logo.png"));
}

// Compresses in one shot: 16+MAX_WBITS asks zlib for a gzip wrapper, and deflateBound sizes the
// buffer so a single Z_FINISH call completes. The output is then trimmed to total_out.
std::vector<std::uint8_t> gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(GzipDecode, RefusesBrokenStreams) {
  std::string text;
  // Builds at least 100000 bytes so decoding must span several output buffers.
  for (int i = 0; text.size() < 100000; ++i) text += std::to_string(i * 7919) + "k";
  const std::vector<std::uint8_t> stream = gzip(text);
  const auto whole = gzip_decode(stream);
  ASSERT_TRUE(whole);
  EXPECT_EQ(std::string(whole->begin(), whole->end()), text);  // many 4096-byte buffers

  // A gzip stream ends in an 8-byte trailer, CRC-32 then size, after a header of at least 10
  // bytes, so size-8 below is the first CRC byte.
  ASSERT_GT(stream.size(), 18u);
  const std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 1);  // size field cut
  std::vector<std::uint8_t> trailing = stream;
  // Even one extra byte after the end of the stream must be refused.
  trailing.insert(trailing.end(), 0);
  auto bad_check = stream;
  bad_check[bad_check.size() - 8] ^= 1;  // the CRC-32 of the data
  const std::vector<std::uint8_t> junk = {0xFF, 0xFF, 0xFF, 0xFF};
  // Uses zlib's wrapper instead of gzip's, which must not be accepted.
  const std::vector<std::uint8_t> raw_zlib = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  for (const auto& broken : {truncated, trailing, bad_check, junk, raw_zlib}) {
    EXPECT_FALSE(gzip_decode(broken)) << broken.size();
  }
  // Empty input decodes to nothing.
  EXPECT_FALSE(gzip_decode({}));
  const BuiltInAsset files[] = {{"/index.html", junk}};
  // When the stored bytes cannot be decoded, read returns nothing rather than the raw bytes.
  EXPECT_FALSE(BuiltInAssetSet(gzip_decode, files).read("/index.html"));
}

}  // namespace
}  // namespace kavren::zlib
