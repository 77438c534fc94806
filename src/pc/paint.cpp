#include "pc/paint.h"

#include <mutex>

#include "core/base64.h"
#include "core/text.h"
#include "core/utf8.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

bool has_png_signature(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
         bytes[3] == 'G';
}

bool side_ok(std::uint32_t side) { return side >= PAINT_MIN_SIDE && side <= PAINT_MAX_SIDE; }

// Two calls in the same second share one file name: writing one at a time
// leaves one complete picture whichever comes last.
std::mutex& save_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

Result<void> open_in_paint(const PaintFacilities& pc, const std::string& path) {
  if (pc.env.flavour() == Flavour::linux) return pc.opener.open(path);
  if (pc.processes.start("mspaint", {path}, true)) return {};
  return pc.processes.start("cmd", {"/C", "start", "", "mspaint", path}, true);
}

Result<nlohmann::json> paint_image(const PaintFacilities& pc, std::string base64) {
  std::optional<std::vector<std::uint8_t>> bytes = base64_decode(trim_white_space(base64));
  if (!bytes) return error("Rasm noto'g'ri");
  if (bytes->size() > PNG_MAX_BYTES || !has_png_signature(*bytes)) {
    return error("Rasm noto'g'ri (PNG emas)");
  }
  Result<Image> picture = pc.decoder.png_rgb(*bytes);
  bytes.reset();
  if (!picture) return error(picture.error());
  if (!side_ok(picture->width) || !side_ok(picture->height))
    return error("Rasm o'lchami noto'g'ri");

  std::optional<std::string> pictures = known_folder(pc.env, pc.files, "pictures");
  if (!pictures) return error("Rasmlar papkasi topilmadi");
  const Flavour flavour = pc.env.flavour();
  const std::string folder = join_path(flavour, *pictures, "Kavren");
  if (Result<void> made = pc.files.create_dirs(folder); !made) return error(made.error());

  Result<std::vector<std::uint8_t>> png = pc.encoder.png(picture->view());
  if (!png) return error(png.error());
  std::string saved;
  {
    std::lock_guard lock(save_mutex());
    saved = join_path(flavour, folder, "Kavren-rasm-" + local_timestamp(pc.clock) + ".png");
    if (Result<void> written = pc.files.write_file(saved, *png); !written)
      return error(written.error());
  }
  if (Result<void> opened = open_in_paint(pc, saved); !opened) return error(opened.error());
  return nlohmann::json{
      {"h", picture->height}, {"saved", replace_invalid_utf8(saved)}, {"w", picture->width}};
}

}  // namespace kavren
