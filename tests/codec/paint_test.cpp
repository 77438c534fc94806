/*
 * Drives paint_image from base64 text through to a saved PNG and an opened paint program. The
 * fixture wires Windows-flavoured fakes for the environment, files, clock, processes and opener to
 * the real codec decoder and encoder. The saved name therefore follows from the fixed clock, and
 * writes and launches can be inspected or made to fail. A table of bad inputs checks each error
 * text and that nothing is written or started. The last test checks decode_png_rgb on its own:
 * channel conversion, the memory limit, and broken files.
 */
#include "pc/paint.h"

#include <gtest/gtest.h>

#include "codec/codec_image_decoder.h"
#include "codec/codec_image_encoder.h"
#include "codec/png_decode.h"
#include "codec/png_encode.h"
#include "core/base64.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"

namespace kavren {
namespace {

using namespace kavren::fake;
using nlohmann::json;

// Sample i is i * 7 wrapped to a byte, so values are known by index. The value() call assumes
// encoding succeeds for the sizes used here.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, std::uint32_t channels) {
  Image image{w, h, channels, std::vector<std::uint8_t>(std::size_t{w} * h * channels)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  if (channels == 4) image.pixels[3] = 0;  // first pixel fully transparent
  return encode_png(image.view()).value();
}

// Bitwise PNG chunk CRC-32: 0u - (c & 1) is all ones when the low bit is set, which selects the
// reflected polynomial without a branch.
std::uint32_t crc(const std::uint8_t* data, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
  }
  return ~c;
}

// Appends v as four big-endian bytes, the order PNG uses for lengths, sizes and checksums.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// A file that declares a huge picture and holds a few bytes of data.
std::vector<std::uint8_t> png_bomb(std::uint32_t side) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr = {'I', 'H', 'D', 'R'};
  put32(ihdr, side);
  put32(ihdr, side);
  // Bit depth 8 and colour type 6, then compression, filter and interlace all zero, which brings
  // IHDR's data to 13 bytes.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put32(out, 13);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  // The checksum covers the chunk type and data but not the length, so it is taken over ihdr,
  // which starts with the type.
  put32(out, crc(ihdr.data(), ihdr.size()));
  // Only four data bytes follow the type, far fewer than a picture of side by side RGBA pixels
  // needs.
  std::vector<std::uint8_t> idat = {'I', 'D', 'A', 'T', 0x78, 0x9C, 0x03, 0x00};
  put32(out, 4);
  out.insert(out.end(), idat.begin(), idat.end());
  put32(out, crc(idat.data(), idat.size()));
  return out;
}

// One fixture per test: pc holds references to every fake and to both codecs, so the members must
// be declared before it.
struct Paint : ::testing::Test {
  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  FakeClock clock;
  FakeProcesses processes;
  FakeOpener opener;
  CodecImageDecoder decoder;
  CodecImageEncoder encoder;
  PaintFacilities pc{env, files, clock, processes, opener, decoder, encoder};
  // Gives the profile variable a folder that exists, and fixes the file time so each save gets the
  // same name as kSaved.
  void SetUp() override {
    env.vars["USERPROFILE"] = "C:\\Users\\a";
    files.add_dir("C:\\Users\\a");
    clock.file_time = FakeClock::file_time_of_unix(1706727600);  // 2024-02-01 00:00:00 at UTC+5
  }
  Result<json> paint(const std::string& text) { return paint_image(pc, text); }
};

const std::string kSaved = "C:\\Users\\a\\Pictures\\Kavren\\Kavren-rasm-20240201-000000.png";

TEST_F(Paint, SavesRgbAndOpensPaint) {
  // Blanks and CRLF around the base64 text are accepted.
  std::string text = " \n" + base64_encode(png_of(9, 8, 4)) + "\r\n ";
  Result<json> r = paint(text);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, (json{{"h", 8}, {"saved", kSaved}, {"w", 9}}));
  // The dump has keys in sorted order, which nlohmann::json's default object gives, so the exact
  // text is stable.
  EXPECT_EQ(r->dump(), "{\"h\":8,\"saved\":" + json(kSaved).dump() + ",\"w\":9}");

  std::optional<std::vector<std::uint8_t>> saved = files.contents(kSaved);
  ASSERT_TRUE(saved);
  Result<Image> back = decode_png_rgb(*saved, DECODE_MEMORY_LIMIT);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->channels, 3u);
  EXPECT_EQ(back->width, 9u);
  // Byte 25 is the colour type: 8 signature bytes, a 4-byte length, a 4-byte type, 4 bytes each of
  // width and height, then bit depth at 24.
  EXPECT_EQ((*saved)[25], 2);  // colour type 2 in IHDR: RGB, no alpha
  // The transparent first pixel keeps its colour values.
  EXPECT_EQ(back->pixels[0], 0);
  // Source bytes are i * 7: the first pixel is 0, 7, 14, its alpha at index 3 was zeroed, and the
  // second pixel's first sample, index 4, is 28.
  EXPECT_EQ(back->pixels[1], 7);
  EXPECT_EQ(back->pixels[2], 14);
  EXPECT_EQ(back->pixels[3], 28);  // second pixel starts after the dropped alpha byte

  ASSERT_EQ(processes.started().size(), 1u);
  EXPECT_EQ(processes.started()[0].program, "mspaint");
  EXPECT_EQ(processes.started()[0].args, std::vector<std::string>{kSaved});
  // The program is started without a console window and gets the saved path as its only argument.
  EXPECT_TRUE(processes.started()[0].no_window);

  // Same second: same name, one file.
  ASSERT_TRUE(paint(base64_encode(png_of(8, 10, 3))).ok());
  // A height of 10 shows that the second picture replaced the first under the same name.
  EXPECT_EQ(decode_png_rgb(*files.contents(kSaved), DECODE_MEMORY_LIMIT)->height, 10u);
}

TEST_F(Paint, FallsBackToTheInterpreterThenReportsItsError) {
  // When the direct launch fails, the path goes through cmd's start, where the empty argument is
  // the window title.
  processes.fail("mspaint", "The system cannot find the file specified. (os error 2)");
  ASSERT_TRUE(paint(base64_encode(png_of(8, 8, 3))).ok());
  ASSERT_EQ(processes.started().size(), 1u);
  EXPECT_EQ(processes.started()[0].program, "cmd");
  EXPECT_EQ(processes.started()[0].args,
            (std::vector<std::string>{"/C", "start", "", "mspaint", kSaved}));
  // With the fallback failing too, its OS error text is returned as it is.
  processes.fail("cmd", "Access is denied. (os error 5)");
  Result<json> r = paint(base64_encode(png_of(8, 8, 3)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Access is denied. (os error 5)");
  // The saved picture is not removed when opening fails.
  EXPECT_TRUE(files.contents(kSaved));  // the file stays
}

TEST_F(Paint, BadInputTable) {
  const std::string good = base64_encode(png_of(8, 8, 3));
  std::string url_safe = base64_encode(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0xFB, 0xFF});
  // The chosen bytes must produce '+' or '/', or the swap below would leave valid text and the
  // case would test nothing.
  ASSERT_NE(url_safe.find_first_of("+/"), std::string::npos);
  for (char& c : url_safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  std::vector<std::uint8_t> truncated = png_of(64, 64, 3);
  truncated.resize(truncated.size() / 2);
  std::vector<std::uint8_t> jpeg_like = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
  std::vector<std::uint8_t> too_big(PNG_MAX_BYTES + 1, 0);
  // The PNG-looking start makes the byte limit, not the signature, the reason this input is
  // refused.
  too_big[0] = 0x89, too_big[1] = 'P', too_big[2] = 'N', too_big[3] = 'G';

  const std::string bad = "Rasm noto'g'ri";
  const std::string not_png = "Rasm noto'g'ri (PNG emas)";
  const std::string bad_size = "Rasm o'lchami noto'g'ri";
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // exact text, or a prefix ending in ": "
  };
  // Malformed base64, including an inner line break and a data URL prefix, gives the generic
  // error. Inputs that are empty or too short, have no PNG signature or exceed PNG_MAX_BYTES give
  // the not-PNG error. Sides of 7, 3 and 4001 are refused.
  const Case cases[] = {
      {"line break inside", good.substr(0, 8) + "\n" + good.substr(8), bad},
      {"url-safe letters", url_safe, bad},
      {"missing padding", "iVBORw0KGgo", bad},
      {"extra padding", "iVBORw0KGgo==", bad},
      {"non-zero trailing bits", "iVBORw0KGgp=", bad},
      {"data url", "data:image/png;base64," + good, bad},
      {"empty", "", not_png},
      {"blank", " \t\n", not_png},
      {"three bytes", base64_encode(std::vector<std::uint8_t>{0x89, 'P', 'N'}), not_png},
      {"jpeg", base64_encode(jpeg_like), not_png},
      {"over the byte limit", base64_encode(too_big), not_png},
      {"signature only", base64_encode(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}),
       "Format error decoding Png: "},
      {"truncated", base64_encode(truncated), "Format error decoding Png: "},
      {"bomb", base64_encode(png_bomb(100000)), "Memory limit exceeded"},
      {"7 wide", base64_encode(png_of(7, 100, 3)), bad_size},
      {"4001 wide", base64_encode(png_of(4001, 10, 3)), bad_size},
      {"8 high, 3 wide", base64_encode(png_of(3, 8, 1)), bad_size},
  };
  for (const Case& c : cases) {
    Result<json> r = paint(c.text);
    ASSERT_FALSE(r.ok()) << c.name;
    // A prefix case also needs text after the prefix, so the decoder's own detail has to be passed
    // on.
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(r.error().starts_with(c.error) && r.error().size() > c.error.size())
          << c.name << ": " << r.error();
    } else {
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
  // No input in the table writes a file or starts a process, so every check runs before saving.
  EXPECT_EQ(files.write_calls(), 0);
  EXPECT_TRUE(processes.started().empty());
}

TEST_F(Paint, SideLimitsAndFolders) {
  // A side of 4000 is still accepted; with "4001 wide" above, that places the upper bound.
  ASSERT_TRUE(paint(base64_encode(png_of(4000, 4000, 3))).ok());
  env.vars.erase("USERPROFILE");
  // Without USERPROFILE no pictures folder can be found, and nothing is saved.
  EXPECT_EQ(paint(base64_encode(png_of(8, 8, 3))).error(), "Rasmlar papkasi topilmadi");
  env.vars["USERPROFILE"] = "C:\\Users\\b";  // no profile folder yet: created with Pictures
  ASSERT_TRUE(paint(base64_encode(png_of(8, 8, 3))).ok());
  // The whole Pictures\Kavren chain is created under the new profile.
  EXPECT_EQ(files.kind("C:\\Users\\b\\Pictures\\Kavren"), FileKind::directory);
  files.fail_writes("Access is denied. (os error 5)");
  // A write failure returns the file system's text.
  EXPECT_EQ(paint(base64_encode(png_of(8, 8, 3))).error(), "Access is denied. (os error 5)");
}

TEST_F(Paint, LinuxOpensTheSavedFileWithTheDefaultHandler) {
  FakeEnvironment linux_env{Flavour::linux};
  FakeFiles linux_files{Flavour::linux};
  linux_env.vars["HOME"] = "/home/a";
  // The clock and process fakes are shared, so the name matches the Windows one, and any started
  // process would show up here.
  PaintFacilities lpc{linux_env, linux_files, clock, processes, opener, decoder, encoder};
  Result<json> r = paint_image(lpc, base64_encode(png_of(8, 8, 4)));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["saved"], "/home/a/Pictures/Kavren/Kavren-rasm-20240201-000000.png");
  // On Linux the saved file goes to the opener, and no process is started.
  EXPECT_EQ(opener.opened(),
            std::vector<std::string>{"/home/a/Pictures/Kavren/Kavren-rasm-20240201-000000.png"});
  EXPECT_TRUE(processes.started().empty());
}

TEST(PngDecode, FormatsBecomeRgbAndBombsFailFast) {
  for (std::uint32_t channels : {1u, 3u, 4u}) {
    // Grey, RGB and RGBA sources all come out as three samples per pixel.
    Result<Image> r = decode_png_rgb(png_of(10, 9, channels), DECODE_MEMORY_LIMIT);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->channels, 3u);
    EXPECT_EQ(r->pixels.size(), 10u * 9u * 3u);
  }
  // Grey stays grey in all three samples.
  Result<Image> grey = decode_png_rgb(png_of(8, 8, 1), DECODE_MEMORY_LIMIT);
  // Pixel 1 of the grey source is 1 * 7 = 7, copied into samples 3, 4 and 5.
  EXPECT_EQ(grey->pixels[3], 7);
  EXPECT_EQ(grey->pixels[4], 7);
  EXPECT_EQ(grey->pixels[5], 7);
  // A limit just below the picture's own size refuses it.
  EXPECT_EQ(decode_png_rgb(png_of(16, 16, 4), 16 * 16 * 4 - 1).error(), "Memory limit exceeded");
  EXPECT_TRUE(decode_png_rgb(png_of(16, 16, 4), 16 * 16 * 4).ok());
  // A 100000-pixel square is refused by the memory limit, although its data holds only a few
  // bytes.
  EXPECT_EQ(decode_png_rgb(png_bomb(100000), DECODE_MEMORY_LIMIT).error(), "Memory limit exceeded");
  // Within the limit but no data: a format error, not a crash.
  EXPECT_TRUE(decode_png_rgb(png_bomb(64), DECODE_MEMORY_LIMIT)
                  .error()
                  .starts_with("Format error decoding Png: "));
  std::vector<std::uint8_t> bad_crc = png_of(8, 8, 3);
  // IHDR data runs from byte 16 to 28, so byte 29 is the first byte of its checksum.
  bad_crc[29] ^= 0xFF;  // inside the IHDR checksum
  EXPECT_TRUE(decode_png_rgb(bad_crc, DECODE_MEMORY_LIMIT)
                  .error()
                  .starts_with("Format error decoding Png: "));
}

}  // namespace
}  // namespace kavren
