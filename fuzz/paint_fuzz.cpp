// pc_paint_image's text: strict Base64, then the PNG decoder, then the
// checks and the save. The first byte picks whether the rest is the page's
// text as is or the bytes of a PNG file sent as Base64.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/codec_image_encoder.h"
#include "codec/png_decode.h"
#include "core/base64.h"
#include "fuzz_check.h"
#include "pc/paint.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_opener.h"
#include "platform/fake/fake_processes.h"

namespace {

using namespace kavren;
using namespace kavren::fake;

// The program's decoder with a smaller limit, so that declared giants fail
// fast here; the limit check itself is the same code.
struct SmallDecoder : ImageDecoder {
  Result<Image> png_rgb(std::span<const std::uint8_t> bytes) const override {
    return decode_png_rgb(bytes, 64u << 20);
  }
};

void check_base64(const std::string& text) {
  std::optional<std::vector<std::uint8_t>> bytes = base64_decode(text);
  // Only the canonical text decodes, so it encodes back to itself.
  if (bytes) FUZZ_CHECK(base64_encode(*bytes) == text);
  const std::vector<std::uint8_t> raw(text.begin(), text.end());
  std::optional<std::vector<std::uint8_t>> back = base64_decode(base64_encode(raw));
  FUZZ_CHECK(back && *back == raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool as_png = data[0] & 1;
  const std::vector<std::uint8_t> rest(data + 1, data + size);
  const std::string text = as_png ? base64_encode(rest) : std::string(rest.begin(), rest.end());
  if (!as_png) check_base64(text);

  FakeEnvironment env{Flavour::windows};
  FakeFiles files{Flavour::windows};
  FakeClock clock;
  FakeProcesses processes;
  FakeOpener opener;
  SmallDecoder decoder;
  CodecImageEncoder encoder;
  env.vars["USERPROFILE"] = "C:\\Users\\a";
  files.add_dir("C:\\Users\\a");
  const PaintFacilities pc{env, files, clock, processes, opener, decoder, encoder};

  Result<nlohmann::json> painted = paint_image(pc, text);
  if (painted) {
    const auto w = (*painted)["w"].get<std::uint32_t>();
    const auto h = (*painted)["h"].get<std::uint32_t>();
    FUZZ_CHECK(w >= PAINT_MIN_SIDE && w <= PAINT_MAX_SIDE);
    FUZZ_CHECK(h >= PAINT_MIN_SIDE && h <= PAINT_MAX_SIDE);
    // What was saved is a PNG of the same size.
    auto saved = files.contents((*painted)["saved"].get<std::string>());
    FUZZ_CHECK(saved);
    Result<Image> back = decode_png_rgb(*saved, 64u << 20);
    FUZZ_CHECK(back && back->width == w && back->height == h);
  } else {
    FUZZ_CHECK(!painted.error().empty());
  }
  return 0;
}
