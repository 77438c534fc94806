// Saving a picture the page sent as Base64 PNG and opening it in Paint.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/image_decoder.h"
#include "pc/image_encoder.h"
#include "pc/opener.h"
#include "pc/processes.h"

namespace kavren {

inline constexpr std::size_t PNG_MAX_BYTES = 12000000;
inline constexpr std::uint32_t PAINT_MIN_SIDE = 8;
inline constexpr std::uint32_t PAINT_MAX_SIDE = 4000;

struct PaintFacilities {
  const Environment& env;
  const Files& files;
  const Clock& clock;
  const Processes& processes;
  const Opener& opener;
  const ImageDecoder& decoder;
  const ImageEncoder& encoder;
};

// {"h","saved","w"} or the first failing step's text. Blocking.
Result<nlohmann::json> paint_image(const PaintFacilities& pc, std::string base64);

// Windows: mspaint with the path, else "cmd /C start "" mspaint path", both
// without a window. Linux: the default handler for the file.
Result<void> open_in_paint(const PaintFacilities& pc, const std::string& path);

}  // namespace kavren
